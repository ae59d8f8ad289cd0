#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace speedvane::gpi {

// The creation time a GPI file's Header1 records, in seconds since 1989-12-31 00:00 UTC (the
// epoch of Garmin's clocks).
//
// Units are known to drop or repeat POIs when two files in their POI folder carry the same
// creation time (GPSBabel's documentation of its "sleep" option), so every file gets a time
// of its own: the clock's, but later than every GPI file already in the folder it goes to
// and later than the one written before it.

// time in Garmin seconds: 0 before the epoch, the largest value after 2126.
std::uint32_t garmin_time(std::chrono::system_clock::time_point time);

// Where Header1 keeps the time: a little-endian u32 after the record head and "GRMREC00".
inline constexpr std::size_t kCreationTimeOffset = 16;

// The creation time of the GPI file at path; none when it cannot be read or does not begin
// as a GPI file does.
std::optional<std::uint32_t> creation_time_of(const std::filesystem::path& path);

// The newest creation time of the GPI files (names ending in ".gpi" in any letter case)
// directly in folder; none when it holds none that can be read.
std::optional<std::uint32_t> newest_creation_time(const std::filesystem::path& folder);

// The creation time for a new GPI file in folder: the clock's time now, but at least one
// second after every GPI file in the folder and after previous (the last time given out, for
// files of one run that go to different folders). Reads the first bytes of each GPI file in
// the folder; a folder that cannot be listed counts as empty.
std::uint32_t creation_time_for(const std::filesystem::path& folder,
                                std::chrono::system_clock::time_point now,
                                std::optional<std::uint32_t> previous = std::nullopt);

}  // namespace speedvane::gpi
