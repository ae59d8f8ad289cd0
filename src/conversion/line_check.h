#pragma once

#include <cstddef>
#include <string_view>

namespace speedvane {

// What a scan of one input line found.
struct LineCheck {
    bool valid_utf8 = true;
    // Byte offset of the first character that XML 1.0 cannot hold (controls below U+0020
    // other than tab, and U+FFFE / U+FFFF), or npos.
    std::size_t forbidden_at = std::string_view::npos;
    // The code of that character (the byte, or the code point for U+FFFE / U+FFFF).
    unsigned forbidden_code = 0;
};

// Checks a line for UTF-8 validity (shortest forms only, no surrogates, nothing above
// U+10FFFF) and for characters that XML 1.0 cannot hold. Control bytes are judged as bytes,
// so the result holds for the UTF-8 reading and the Windows-1252 reading of the line alike.
LineCheck check_line(std::string_view line);

}  // namespace speedvane
