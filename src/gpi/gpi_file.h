#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "gpi/gpi_writer.h"

namespace speedvane {
class ReplacementFile;
class TemporarySweep;
}  // namespace speedvane

namespace speedvane::gpi {

// The GPI file of one point list, beside its GPX file: it receives the same waypoints, as the
// GPX file has them, and is written when the list has been read. It has the life cycle of
// every output of a list: begin() creates its temporary file, add_waypoint() keeps each
// point, finish() writes the whole file into the temporary file and closes it, and the owner
// of the list's outputs then commits it (by file(), together with the GPX file) or abandons
// it, which removes the temporary file and leaves an earlier file as it was.
class GpiFile {
  public:
    // title: the list's file title without its extension (the category); created: the time
    // the file records, in Garmin seconds (see creation_time.h); icon: the POIs' bitmap.
    GpiFile(std::filesystem::path target, std::string display_name, std::string_view title,
            std::uint32_t created, std::optional<Icon> icon);
    ~GpiFile();
    GpiFile(const GpiFile&) = delete;
    GpiFile& operator=(const GpiFile&) = delete;

    // Creates the temporary file, with room for about expected_points points made at once
    // rather than grown step by step. Throws an AccessDenied Failure. sweep: see
    // ReplacementFile.
    void begin(std::size_t expected_points, TemporarySweep* sweep = nullptr);

    void add_waypoint(const GpiPoint& point) { m_writer.add(point); }

    // Writes the whole file into its temporary file and closes it. Throws a WriteError
    // Failure; the temporary file is then removed.
    void finish();
    // The written file, for its commit. Only after begin().
    ReplacementFile& file() { return *m_file; }
    // Removes the temporary file; the target stays as it was.
    void abandon() noexcept;

  private:
    std::filesystem::path m_target;
    std::string m_display_name;
    GpiWriter m_writer;
    std::unique_ptr<ReplacementFile> m_file;
};

}  // namespace speedvane::gpi
