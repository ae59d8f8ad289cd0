#pragma once

#include <string>

#include "common/number_notation.h"

namespace speedvane {

// General number form: at most 15 significant digits, no trailing zeros, in the given
// notation; an exponent form ("1E+15", "1E-05") for very large and very small values.
std::string general_number_form(double value, const NumberNotation& notation);

// Pattern writing with a fixed number of decimals: pattern "0" is decimals == 0, "0.00" is
// decimals == 2. At least one digit before the separator, no group separators, rounded to
// that many decimals with an exact half rounding away from zero (judged on the exact binary
// value, so 2.5 gives 3 but 0.285, stored as 0.28499..., gives 0.28). A minus sign only when
// the rounded value is not zero. decimals must be 0 to 9.
std::string write_pattern(double value, int decimals, const NumberNotation& notation);

}  // namespace speedvane
