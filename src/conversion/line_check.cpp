#include "conversion/line_check.h"

#include <cstdint>

#include "common/byte_scan.h"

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
        // The same rules as utf8_character_at (common/utf8_character.h), written out here:
        // calling the shared decoder cost the conversion instructions (measured with callgrind
        // on the benchmark's million-line list, with and without UTF-8 text), and a test holds
        // the two to the same answers.
        std::size_t length = 0;
        std::uint32_t code = 0;
        std::uint32_t minimum = 0;
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
            code = b & 0x1Fu;
            minimum = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            code = b & 0x0Fu;
            minimum = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            code = b & 0x07u;
            minimum = 0x10000;
        }
        bool ok = length != 0 && i + length <= size;
        for (std::size_t k = 1; ok && k < length; ++k) {
            unsigned char next = bytes[i + k];
            ok = (next & 0xC0u) == 0x80u;
            code = (code << 6) | (next & 0x3Fu);
        }
        ok = ok && code >= minimum && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        if (!ok) {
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
    if (check.valid_utf8 && noncharacter_at < check.forbidden_at) {
        check.forbidden_at = noncharacter_at;
        check.forbidden_code = noncharacter_code;
    }
    return check;
}

}  // namespace speedvane
