#pragma once

#include <compare>
#include <cstddef>
#include <optional>
#include <string_view>

#include "common/number_notation.h"

namespace speedvane {

// Strict reading: the whole text must be one number in the given notation, with blanks
// (spaces and tabs) allowed around it: optional sign, digits, optional decimal separator and
// digits, optional exponent ("1e5"). No group separators. Empty text, anything else, and a
// number beyond the range of a double give nothing.
std::optional<double> parse_number_strict(std::string_view text, const NumberNotation& notation);

// As parse_number_strict, but a text that is not a number throws a TypeMismatch Failure.
double read_number_strict(std::string_view text, const NumberNotation& notation);

// Lenient reading: the number at the start of the text, always with a period as decimal
// separator: optional sign, digits, optional fraction, optional exponent. Spaces, tabs and
// line feeds are skipped wherever they stand ("1 2" reads as 12); reading stops at the first
// character that does not fit, and a text without a number reads as 0. Never fails; a number
// beyond the range of a double reads as an infinity of its sign.
double read_number_lenient(std::string_view text);

// A plain decimal number as GPX writes coordinates and distances: optional sign, digits with
// an optional fraction (".5" and "5." included), a period as separator, spaces or tabs
// around it. No exponent. The value when it is one, nothing otherwise.
std::optional<double> parse_plain_decimal(std::string_view text);

// How a plain decimal number (as parse_plain_decimal takes it) compares with a whole-number
// limit below 10^9, exactly, on its digits: no rounding to a double takes part.
struct DecimalMagnitude {
    bool valid = false;     // the text is a plain decimal number
    bool negative = false;  // it has a minus sign
    std::strong_ordering against_limit = std::strong_ordering::equal;  // its magnitude's
};
DecimalMagnitude compare_decimal_magnitude(std::string_view text, unsigned limit);

}  // namespace speedvane
