#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/text_block.h"

namespace speedvane {

// Appends text to out with "&", "<" and ">" written as entity references; every other byte
// passes unchanged. Fit for element content and for attribute values in double quotes
// (the point list reader removes every double quote before anything is written).
void append_xml_escaped(std::string& out, std::string_view text);
void append_xml_escaped(TextBlock& out, std::string_view text);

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

// Appends the Windows-1252 text as UTF-8. The five bytes that code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of the same number, as Windows does.
void append_windows1252_as_utf8(std::string& out, std::string_view text);

}  // namespace speedvane
