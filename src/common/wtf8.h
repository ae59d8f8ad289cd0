#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace speedvane {

// WTF-8 ("wobbly" UTF-8): UTF-8 that may also hold a lone surrogate (U+D800 to U+DFFF) in the
// three-byte form UTF-8 would give that code point (ED A0 80 to ED BF BF). It holds every
// string of 16-bit units, as Windows' file names are (NTFS takes any but NUL and the
// separators), and it is plain UTF-8 wherever those units are valid UTF-16. A surrogate pair
// is always the one four-byte character it stands for: two three-byte surrogates in a row,
// high then low, are no WTF-8, so that every string of units has exactly one form.
std::string wtf8_from_utf16(std::u16string_view units);

// The units that text stands for; nullopt when it is no WTF-8 (a byte that is no part of a
// character, an overlong form, a character cut off at the end, anything above U+10FFFF, a pair
// of surrogates each in its three-byte form).
std::optional<std::u16string> utf16_from_wtf8(std::string_view text);

}  // namespace speedvane
