#pragma once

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

}  // namespace speedvane
