#pragma once

#include <string>
#include <string_view>

namespace speedvane {

// Letter case is changed for the ASCII letters only; every other byte, UTF-8 sequences
// included, passes through unchanged, so a text never stops being valid UTF-8.

inline char ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}
inline char ascii_upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

std::string lower_case(std::string_view text);
bool equal_ignoring_case(std::string_view a, std::string_view b);
std::string upper_case(std::string_view text);

// Proper case: the first character and every character after a word separator in upper case,
// all others in lower case. Word separators are space, tab, LF, VT, FF, CR and NUL;
// punctuation separates nothing ("speed-CAMERA" gives "Speed-camera").
std::string proper_case(std::string_view text);

}  // namespace speedvane
