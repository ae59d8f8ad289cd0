#pragma once

#include <compare>
#include <string_view>

namespace speedvane {

// How a plain decimal number (as parse_plain_decimal takes it) compares with a whole-number
// limit below 10^9, exactly, on its digits: no rounding to a double takes part.
struct DecimalMagnitude {
    bool valid = false;     // the text is a plain decimal number
    bool negative = false;  // it has a minus sign
    std::strong_ordering against_limit = std::strong_ordering::equal;  // its magnitude's
};
DecimalMagnitude compare_decimal_magnitude(std::string_view text, unsigned limit);

}  // namespace speedvane
