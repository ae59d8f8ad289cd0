/*
 * Walks the line once, stepping eight bytes at a time over words that hold neither controls nor
 * high bytes and one character at a time elsewhere. A control byte is recorded at once, while
 * U+FFFE and U+FFFF are held back until the whole line has proved to be UTF-8. The earlier of the
 * two finds is reported.
 */
#include "conversion/line_check.h"

#include <cstdint>

#include "common/byte_scan.h"
#include "common/utf8_character.h"

namespace speedvane {

LineCheck check_line(std::string_view line) {
    LineCheck check;
    std::size_t noncharacter_at = std::string_view::npos;
    unsigned noncharacter_code = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
    const std::size_t size = line.size();
    std::size_t i = 0;
    while (i < size) {
        if (i + byte_scan::kWord <= size &&
            !byte_scan::has_control_or_high(byte_scan::load(line.data() + i))) {
            i += byte_scan::kWord;  // eight printable ASCII characters
            continue;
        }
        unsigned char b = bytes[i];
        if (b < 0x80) {
            if (b < 0x20 && b != '\t' && check.forbidden_at == std::string_view::npos) {
                check.forbidden_at = i;
                check.forbidden_code = b;
            }
            ++i;
            continue;
        }
        if (!check.valid_utf8) {
            ++i;  // only control bytes matter once the line reads as Windows-1252
            continue;
        }
        std::uint32_t code = 0;
        const std::size_t length = utf8_character_at({line.data() + i, size - i}, code);
        if (length == 0) {
            check.valid_utf8 = false;
            ++i;
            continue;
        }
        if ((code == 0xFFFE || code == 0xFFFF) && noncharacter_at == std::string_view::npos) {
            noncharacter_at = i;
            noncharacter_code = code;
        }
        i += length;
    }
    // With no find an offset is npos, the largest size_t, so this one comparison also covers a
    // missing side: a noncharacter at 3 and a control at 7 give 3.
    if (check.valid_utf8 && noncharacter_at < check.forbidden_at) {
        check.forbidden_at = noncharacter_at;
        check.forbidden_code = noncharacter_code;
    }
    return check;
}

}  // namespace speedvane
