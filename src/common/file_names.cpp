#include "common/file_names.h"

#include <cstdint>

namespace speedvane {
namespace {

void append_octal_escape(std::string& out, unsigned char byte) {
    out += '\\';
    out += static_cast<char>('0' + (byte >> 6));
    out += static_cast<char>('0' + ((byte >> 3) & 7));
    out += static_cast<char>('0' + (byte & 7));
}

// The length of the well-formed UTF-8 character at the start of text (RFC 3629: no overlong
// forms, no surrogates, nothing above U+10FFFF), 0 when it is none; code is its code point.
std::size_t utf8_character_at(std::string_view text, std::uint32_t& code) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    std::uint32_t lowest = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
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
    } else {
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0u) != 0x80u) {
            return 0;
        }
        code = (code << 6) | (byte(i) & 0x3Fu);
    }
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    return length;
}

}  // namespace

std::string readable_file_name(std::string_view name) {
    std::string shown;
    shown.reserve(name.size());
    while (!name.empty()) {
        std::uint32_t code = 0;
        const std::size_t length = utf8_character_at(name, code);
        const auto first = static_cast<unsigned char>(name[0]);
        if (length == 0) {
            append_octal_escape(shown, first);
            name.remove_prefix(1);
            continue;
        }
        if (code < 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0) || code == '\\') {
            switch (code) {
                case '\a':
                    shown += "\\a";
                    break;
                case '\b':
                    shown += "\\b";
                    break;
                case '\t':
                    shown += "\\t";
                    break;
                case '\n':
                    shown += "\\n";
                    break;
                case '\v':
                    shown += "\\v";
                    break;
                case '\f':
                    shown += "\\f";
                    break;
                case '\r':
                    shown += "\\r";
                    break;
                case '\\':
                    shown += "\\\\";
                    break;
                default:
                    // C1 controls are escaped byte by byte, as their UTF-8 form stands.
                    for (std::size_t i = 0; i < length; ++i) {
                        append_octal_escape(shown, static_cast<unsigned char>(name[i]));
                    }
            }
        } else {
            shown.append(name.substr(0, length));
        }
        name.remove_prefix(length);
    }
    return shown;
}

}  // namespace speedvane
