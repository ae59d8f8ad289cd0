#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "gpi/gpi_writer.h"

namespace speedvane {
class ReplacementFile;
}

namespace speedvane::gpi {

// The GPI file of one point list, beside its GPX file: it receives the same waypoints, as the
// GPX file has them, and is written when the list has been read. Like the GPX file it is
// written to a temporary file that replaces the target only on commit(), so that a failure
// leaves an earlier file as it was.
class GpiFile {
  public:
    // title: the list's file title without its extension (the category); created: the time
    // the file records, in Garmin seconds (see creation_time.h).
    GpiFile(std::filesystem::path target, std::string display_name, std::string_view title,
            std::uint32_t created);
    ~GpiFile();
    GpiFile(const GpiFile&) = delete;
    GpiFile& operator=(const GpiFile&) = delete;

    // Room for about this many points, made at once rather than grown step by step.
    void expect_points(std::size_t count) { m_writer.expect_points(count); }

    void add_waypoint(const GpiPoint& point) { m_writer.add(point); }

    // Writes the whole file into its temporary file and closes it. Throws a Failure
    // (AccessDenied, WriteError); the temporary file is then removed.
    void finish();
    // Puts the written file in place of the target by a rename. Throws a Failure as
    // ReplacementFile does.
    void commit();

  private:
    std::filesystem::path m_target;
    std::string m_display_name;
    GpiWriter m_writer;
    std::unique_ptr<ReplacementFile> m_file;
};

}  // namespace speedvane::gpi
