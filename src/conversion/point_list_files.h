#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "common/file_descriptor.h"
#include "common/replacement_file.h"
#include "conversion/padded_line.h"
#include "platform/file_identity.h"

namespace speedvane::gpi {
class GpiFile;
}

namespace speedvane {

// The files of one conversion, kept safe from a second copy of the program and from changes
// made underneath it: the point list, its GPX file and the name the list is renamed to.
//
// - The list is opened once and holds an advisory lock for the whole conversion, so that a
//   second conversion of the same list fails at once and changes nothing. The list is known
//   by its device and file number (inode, file index) from then on, not by its path.
// - Before anything is written, what can be checked is: the GPX path is not the list itself
//   (compared as files, so that a link or a second name of the list is found too), not a
//   folder and not read-only; the ".old" path is free or a regular file other than the list.
// - The new GPX file replaces the earlier one only while the path still names the list as it
//   was opened, unchanged; the list then becomes its ".old" file in one rename, which replaces
//   an earlier ".old" file. Nothing is ever deleted that the rename does not replace.
//
// Every failure is thrown as a Failure whose description names the file and says what is
// left; until replace_gpx() succeeds, nothing on disk has changed.
//
// With a GPI file beside the GPX file, its path is checked like the GPX path, and both files
// are written completely before either replaces its earlier file.
class PointListFiles {
  public:
    // Opens and locks the list fname and checks the other paths (gpi_path: empty for no GPI
    // file); creates the temporary GPX file. The list's own name (fname's file name) names it
    // in descriptions.
    PointListFiles(const std::string& fname, const std::string& gpx_path,
                   const std::string& gpi_path = {});
    PointListFiles(const PointListFiles&) = delete;
    PointListFiles& operator=(const PointListFiles&) = delete;

    PaddedLineReader& reader() { return m_reader; }
    ReplacementFile& gpx() { return *m_gpx; }

    // The GPX file is complete: finishes its writing (and the GPI file's, when given) and,
    // when the list is unchanged, moves it (then the GPI file) into place. On failure the new
    // files are discarded and the earlier ones stay.
    void replace_gpx(gpi::GpiFile* gpi = nullptr);

    // Renames the list to fname + ".old", replacing an earlier file of that name.
    void rename_list_to_old();

  private:
    // An output path is not the list, not a folder, not read-only; kind says "GPX" or "GPI".
    void check_output_path(const std::filesystem::path& path, const std::string& name,
                           const char* kind) const;
    void check_old_path() const;
    // The path still names the list as it was opened, unchanged.
    void check_list_unchanged(const char* when) const;

    std::filesystem::path m_fname;
    std::filesystem::path m_gpx_path;
    std::filesystem::path m_old_path;
    std::string m_list_name;
    std::string m_gpx_name;
    std::filesystem::path m_gpi_path;
    std::string m_old_name;
    // Members go in reverse order: an unfinished GPX file, then the reader, then the lock.
    FileDescriptor m_list;  // closing it lets the lock go
    platform::FileIdentity m_opened;
    PaddedLineReader m_reader;
    std::optional<ReplacementFile> m_gpx;
};

}  // namespace speedvane
