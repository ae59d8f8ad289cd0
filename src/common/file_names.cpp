/*
 * Turns the bytes of a file name into text fit to show, one UTF-8 character at a time. Each round
 * decodes at the front of the name, appends the character or its escape, and drops the bytes it
 * used, so the loop ends when the name is empty.
 */
#include "common/file_names.h"

#include <cstdint>

#include "common/utf8_character.h"

namespace speedvane {
namespace {

// Takes the byte as unsigned so that the shifts give digits 0 to 3, 0 to 7 and 0 to 7: 0xE9 gives
// 3, 5, 1.
void append_octal_escape(std::string& out, unsigned char byte) {
    out += '\\';
    out += static_cast<char>('0' + (byte >> 6));
    out += static_cast<char>('0' + ((byte >> 3) & 7));
    out += static_cast<char>('0' + (byte & 7));
}

}  // namespace

std::string readable_file_name(std::string_view name) {
    std::string shown;
    shown.reserve(name.size());
    while (!name.empty()) {
        std::uint32_t code = 0;
        const std::size_t length = utf8_character_at(name, code);
        const auto first = static_cast<unsigned char>(name[0]);
        // Only one byte is dropped, so a valid character right after a stray byte is still
        // recognised.
        if (length == 0) {
            append_octal_escape(shown, first);
            name.remove_prefix(1);
            continue;
        }
        // The backslash is escaped too, so that one in the name cannot be taken for the start of
        // an escape.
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
                        // U+0085 is stored as C2 85 and comes out as "\302\205".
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
