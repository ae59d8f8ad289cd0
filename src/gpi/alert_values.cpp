#include "gpi/alert_values.h"

#include "gpi/nearest_integer.h"

namespace speedvane::gpi {
namespace {

std::uint16_t rounded_to_u16(double value) {
    if (!(value > 0)) {
        return 0;
    }
    if (value >= 65535.0) {
        return 65535;
    }
    return static_cast<std::uint16_t>(nearest_integer(value));
}

constexpr double kMetresPerSecondPerMph = 0.44704;  // 1609.344 m / 3600 s, exactly
constexpr double kMetresPerSecondPerKph = 1.0 / 3.6;

}  // namespace

std::uint16_t proximity_in_metres(std::optional<double> metres) {
    return metres ? rounded_to_u16(*metres) : 0;
}

std::uint16_t speed_in_centimetres_per_second(std::optional<double> metres_per_second) {
    return metres_per_second ? rounded_to_u16(*metres_per_second * 100.0) : 0;
}

std::optional<double> metres_per_second(std::optional<double> speed, bool miles_per_hour) {
    if (!speed) {
        return std::nullopt;
    }
    return *speed * (miles_per_hour ? kMetresPerSecondPerMph : kMetresPerSecondPerKph);
}

}  // namespace speedvane::gpi
