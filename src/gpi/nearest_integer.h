#pragma once

#include <cstdint>

namespace speedvane::gpi {

// value rounded to the nearest integer, halves away from zero: what std::llround gives, for
// every value whose integer part fits 63 bits, without its call into the maths library, which
// x86-64 does not inline. The part after the point, value minus its integer part, is exact in
// a double (Sterbenz's lemma for magnitudes of 1 and more, the value itself below), so the
// comparison with one half decides as llround does.
inline std::int64_t nearest_integer(double value) {
    const auto whole = static_cast<std::int64_t>(value);  // toward zero
    const double rest = value - static_cast<double>(whole);
    return whole + (rest >= 0.5 ? 1 : 0) - (rest <= -0.5 ? 1 : 0);
}

}  // namespace speedvane::gpi
