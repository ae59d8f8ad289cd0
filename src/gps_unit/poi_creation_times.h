#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace speedvane::gps_unit {

// The creation time a GPI file's Header1 record holds (seconds since 1989-12-31 00:00 UTC),
// read from the file's first bytes: the record's type 0, flags and length (8 bytes), the
// signature "GRMREC00", then the time, little-endian. None when the bytes are not that.
std::optional<std::uint32_t> gpi_creation_time(std::string_view head);
// Puts time into a whole GPI file's Header1 record; false when bytes holds none.
bool set_gpi_creation_time(std::string& bytes, std::uint32_t time);

// The newest creation time of the GPI files in folder (those whose name ends with
// "." extension, in any case), reading no more than each file's first bytes. None when
// there are none.
std::optional<std::uint32_t> newest_gpi_creation_time(const std::filesystem::path& folder,
                                                      std::string_view extension);

}  // namespace speedvane::gps_unit
