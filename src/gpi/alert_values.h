#pragma once

#include <cstdint>
#include <optional>

namespace speedvane::gpi {

// A proximity alert's distance in whole metres, as an Alert record holds it: rounded to the
// nearest metre (a half away from zero), at most 65,535. None (0) for no distance, and for a
// distance that rounds to 0 or is negative, at which no unit could warn.
std::uint16_t proximity_in_metres(std::optional<double> metres);

// A speed alert's speed in hundredths of a metre per second, rounded, at most 65,535 (about
// 1,466 mph); 0 for none and for a speed that is not above 0.
std::uint16_t speed_in_centimetres_per_second(std::optional<double> metres_per_second);

// A speed in miles per hour or kilometres per hour, as the list's units are, in metres per
// second; none stays none.
std::optional<double> metres_per_second(std::optional<double> speed, bool miles_per_hour);

}  // namespace speedvane::gpi
