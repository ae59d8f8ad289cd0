#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace speedvane {

// What a point list's file title says beyond the types it names (which the alert table's
// lookup matches).

// The speed a title ends in, before its extension: "FR_SPEED_CAMERA@50.csv" gives "50", as the
// loaders of car units read such a list ("every point in it is a 50 camera"). Only digits
// count; a title without "@" and digits at the end of its stem gives nothing.
std::optional<std::string> speed_in_title(std::string_view ftitle);

// The unit system a title names when it is not the one in use: "mph" while the units are
// km/h; "kph", "kmh" or "km/h" while they are mph. A name counts only as a word of its own, with
// no letter right before or after it ("UK-mph.csv" and "cameras_50kph.csv" name one,
// "Triumph.csv" none); letter case does not matter.
std::optional<std::string> other_units_in_title(std::string_view ftitle, bool miles_per_hour);

}  // namespace speedvane
