#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "common/temporary_file_transaction.h"

namespace speedvane {

// The output files that the lists of one batch run have written so far, each with the list it
// was written from. The GPX name keeps the list's name but for its last four characters, so
// "Fixed.csv" and "Fixed.txt" both give "Fixed.gpx": the later list of a run must not replace
// what the earlier one wrote and still report both converted. Files are known by device and
// inode, so that a second spelling of the same path ("./Fixed.gpx", a linked folder) is the
// same file.
class OutputsOfRun {
  public:
    // The shown name of the list whose output the file at path is, when a list of this run
    // wrote it and it is still there; nullptr otherwise.
    const std::string* list_that_wrote(const std::filesystem::path& path) const;
    // The file at path (just committed) was written from the list shown as list_name.
    void record(const std::filesystem::path& path, const std::string& list_name);

    // The leftovers of earlier runs in the run's folders, each folder looked at once.
    TemporarySweep& sweep() { return m_sweep; }

    // True the first time the run asks for folder: its GPI files' creation times are then to
    // be looked at; later GPI files of the run in that folder follow the run's own last one.
    bool first_gpi_in(const std::filesystem::path& folder) {
        return m_gpi_folders.insert(folder).second;
    }

  private:
    TemporarySweep m_sweep;
    std::set<std::filesystem::path> m_gpi_folders;
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::string> m_written;
};

}  // namespace speedvane
