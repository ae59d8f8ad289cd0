/*
 * Turns a point's alert data into 16-bit whole numbers. A speed is first read from the name into
 * metres per second, then scaled to hundredths and rounded; a distance is rounded as it stands.
 * Both end in the same rounding helper, and a missing value becomes 0.
 */
#include "gpi/alert_values.h"

#include <cmath>

#include "common/number_reading.h"

namespace speedvane::gpi {
namespace {

std::uint16_t rounded_to_u16(double value) {
    // Written as a negation so that NaN, which fails every comparison, also gives 0.
    if (!(value > 0)) {
        return 0;
    }
    const double rounded = std::round(value);
    // The limit is tested before the cast, since converting an out-of-range double is undefined.
    return rounded >= 65535.0 ? 65535 : static_cast<std::uint16_t>(rounded);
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

std::optional<double> speed_in_name(std::string_view name, bool miles_per_hour) {
    const std::size_t at = name.rfind('@');
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view number = name.substr(at + 1);
    // Digits with an optional fraction only: no sign, no blanks. Whole numbers, the usual
    // speeds, are read on the way.
    if (number.empty() || number.size() > 15) {
        return std::nullopt;
    }
    std::uint64_t whole = 0;
    bool fraction = false;
    for (const char c : number) {
        // Characters below '0' wrap to large unsigned values, so one comparison rejects both
        // sides.
        const auto digit = static_cast<unsigned>(static_cast<unsigned char>(c) - '0');
        if (digit < 10) {
            whole = whole * 10 + digit;
        } else if (c == '.') {
            fraction = true;
        } else {
            return std::nullopt;
        }
    }
    // "30.5" leaves 305 in whole, so a fraction is read again from the text.
    const std::optional<double> speed =
        fraction ? parse_plain_decimal(number) : std::optional<double>(static_cast<double>(whole));
    if (!speed || !(*speed > 0)) {
        return std::nullopt;
    }
    // "Camera@30" in miles per hour gives 13.4112, later stored as 1341.
    return *speed * (miles_per_hour ? kMetresPerSecondPerMph : kMetresPerSecondPerKph);
}

}  // namespace speedvane::gpi
