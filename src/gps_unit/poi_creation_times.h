#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace speedvane::gps_unit {

// The creation time that the Header1 record at the start of a GPI file's bytes holds (see
// gpi/creation_time.h), for a copy that must be later than the files already on a unit. None
// when the bytes do not begin as a GPI file does.
std::optional<std::uint32_t> gpi_creation_time(std::string_view head);
// Puts time into a whole GPI file's Header1 record; false when bytes holds none.
bool set_gpi_creation_time(std::string& bytes, std::uint32_t time);

}  // namespace speedvane::gps_unit
