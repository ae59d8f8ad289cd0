#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace speedvane {

// The length of the well-formed UTF-8 character at the start of text (not empty), 0 when it
// is none (RFC 3629: no overlong forms, no surrogates, nothing above U+10FFFF; a character cut
// off by the end of text is none either); code is then its code point. The one decoder of
// point list lines, file names and GPI texts; inline, since the check of a line that is not
// plain ASCII calls it for every character from 0x80 up.
inline std::size_t utf8_character_at(std::string_view text, std::uint32_t& code) {
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    std::size_t length = 0;
    std::uint32_t lowest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
        lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
        lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
        lowest = 0x10000;
    }
    bool well_formed = length != 0 && length <= text.size();
    for (std::size_t i = 1; well_formed && i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        well_formed = (next & 0xC0u) == 0x80u;
        code = (code << 6) | (next & 0x3Fu);
    }
    well_formed =
        well_formed && code >= lowest && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
    return well_formed ? length : 0;
}

}  // namespace speedvane
