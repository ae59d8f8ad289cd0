#pragma once

namespace speedvane {

// The user's regional number notation, as far as the program reads and writes numbers.
// Passed in everywhere a number is read or written, never taken from a global.
struct NumberNotation {
    char decimal_separator = '.';

    static constexpr NumberNotation period() { return NumberNotation{'.'}; }
    static constexpr NumberNotation comma() { return NumberNotation{','}; }
};

}  // namespace speedvane
