#pragma once

#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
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
    // title: the list's file title without its extension (the category); miles_per_hour: the
    // units of the speeds in names; created: the time the file records.
    GpiFile(std::filesystem::path target, std::string display_name, std::string_view title,
            bool miles_per_hour, std::chrono::system_clock::time_point created);
    ~GpiFile();
    GpiFile(const GpiFile&) = delete;
    GpiFile& operator=(const GpiFile&) = delete;

    // Room for about this many points, made at once rather than grown step by step.
    void expect_points(std::size_t count) { m_writer.expect_points(count); }

    // One waypoint: its coordinates as checked decimal texts, its name and comment as the GPX
    // file holds them before XML escaping, and its Proximity text in metres (empty: none).
    void add_waypoint(std::string_view latitude, std::string_view longitude, std::string_view name,
                      std::string_view comment, std::string_view proximity);

    // Writes the whole file into its temporary file and closes it. Throws a Failure
    // (AccessDenied, WriteError); the temporary file is then removed.
    void finish();
    // Puts the written file in place of the target by a rename. Throws a Failure as
    // ReplacementFile does.
    void commit();

  private:
    std::filesystem::path m_target;
    std::string m_display_name;
    bool m_miles_per_hour;
    GpiWriter m_writer;
    std::unique_ptr<ReplacementFile> m_file;
    // A list uses a few distances, one for each speed: each is read once, and found again by
    // its text among the last few read.
    struct KnownDistance {
        std::string text = "\x01";  // no Proximity text is this
        std::optional<double> metres;
    };
    std::optional<double> proximity_of(std::string_view text);
    std::array<KnownDistance, 8> m_known_distances;
    std::size_t m_next_known = 0;
};

}  // namespace speedvane::gpi
