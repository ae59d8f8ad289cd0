#include "common/number_writing.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace speedvane {
namespace {

std::string non_finite_text(double value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    return value < 0 ? "-Infinity" : "Infinity";
}

// value * 10^decimals rounded to a whole number, an exact half away from zero. The product
// is formed in double precision; fma gives its exact remainder, which settles the case where
// the rounded product lands on a half that the exact product is not.
double round_scaled(double value, double scale) {
    double scaled = value * scale;
    double rounded = std::round(scaled);
    double remainder = std::fma(value, scale, -scaled);
    if (remainder != 0.0 && std::fabs(scaled - std::trunc(scaled)) == 0.5 &&
        (remainder > 0.0) != (scaled > 0.0)) {
        rounded = std::trunc(scaled);
    }
    return rounded;
}

}  // namespace

std::string general_number_form(double value, const NumberNotation& notation) {
    if (!std::isfinite(value)) {
        return non_finite_text(value);
    }
    if (value == 0.0) {
        return "0";  // never "-0"
    }
    char buffer[40];
    int length = std::snprintf(buffer, sizeof buffer, "%.15G", value);
    std::string text(buffer, static_cast<std::size_t>(length));
    for (char& c : text) {
        if (c == '.') {
            c = notation.decimal_separator;
        }
    }
    return text;
}

std::string write_pattern(double value, int decimals, const NumberNotation& notation) {
    if (!std::isfinite(value)) {
        return non_finite_text(value);
    }
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    if (decimals < 0) {
        decimals = 0;
    } else if (decimals > 9) {
        decimals = 9;
    }
    if (std::fabs(value) >= 4503599627370496.0) {
        // From 2^52 on every double is a whole number: nothing to round, only zeros to add.
        char buffer[400];
        int length = std::snprintf(buffer, sizeof buffer, "%.0f", value);
        std::string text(buffer, static_cast<std::size_t>(length));
        if (decimals > 0) {
            text.push_back(notation.decimal_separator);
            text.append(static_cast<std::size_t>(decimals), '0');
        }
        return text;
    }
    const double rounded = round_scaled(value, kPowers[decimals]);
    bool negative = rounded < 0.0;
    double magnitude = std::fabs(rounded);

    // Below 2^52 x 10^9, so the scaled value fits a 64-bit whole number.
    std::string digits = std::to_string(static_cast<std::uint64_t>(magnitude));
    auto needed = static_cast<std::size_t>(decimals) + 1;
    if (digits.size() < needed) {
        digits.insert(0, needed - digits.size(), '0');
    }
    std::string text;
    text.reserve(digits.size() + 2);
    if (negative && magnitude != 0.0) {
        text.push_back('-');
    }
    text.append(digits, 0, digits.size() - static_cast<std::size_t>(decimals));
    if (decimals > 0) {
        text.push_back(notation.decimal_separator);
        text.append(digits, digits.size() - static_cast<std::size_t>(decimals));
    }
    return text;
}

}  // namespace speedvane
