/*
 * Prepares input text for XML output: it checks a line, converts Windows-1252 bytes to UTF-8 and
 * escapes the reserved characters. check_line() only reports; its valid_utf8 tells whether the
 * line can be taken as UTF-8 or needs the Windows-1252 reading. Both escaping functions share one
 * template, which copies a text in one piece when a scan finds nothing to escape.
 */
#include "common/xml_text.h"

#include <algorithm>
#include <cstdint>

#include "common/byte_scan.h"

namespace speedvane {

namespace {

bool is_reserved(char c) {
    return c == '&' || c == '<' || c == '>';
}

// Whether text holds a character that must be escaped; most texts hold none, and are tested a
// word at a time, the last word overlapping the one before it.
bool holds_reserved(std::string_view text) {
    const std::size_t size = text.size();
    if (size < byte_scan::kWord) {
        for (char c : text) {
            if (is_reserved(c)) {
                return true;
            }
        }
        return false;
    }
    for (std::size_t i = 0;; i += byte_scan::kWord) {
        // Pulls the last step back so that it ends exactly at the text's end. With 11 bytes and
        // 8-byte words, i is 0, then 8 cut to 3, and 3 + 8 == 11 ends the loop; the size test
        // above keeps the subtraction from wrapping.
        i = std::min(i, size - byte_scan::kWord);
        const std::uint64_t word = byte_scan::load(text.data() + i);
        if (byte_scan::has_byte(word, '&') || byte_scan::has_byte(word, '<') ||
            byte_scan::has_byte(word, '>')) {
            return true;
        }
        if (i + byte_scan::kWord == size) {
            return false;
        }
    }
}

// Appends text with the reserved characters escaped, to a string or a text block.
template <typename Text>
void append_escaped(Text& out, std::string_view text) {
    if (!holds_reserved(text)) {
        out.append(text);
        return;
    }
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char* entity = nullptr;
        switch (text[i]) {
            case '&':
                entity = "&amp;";
                break;
            case '<':
                entity = "&lt;";
                break;
            case '>':
                entity = "&gt;";
                break;
            default:
                continue;
        }
        // Copies the run of plain bytes since the last entity. For "a&b" this appends "a", the
        // entity follows, and the append after the loop adds "b".
        out.append(text.substr(start, i - start));
        out.append(std::string_view(entity));
        start = i + 1;
    }
    out.append(text.substr(start));
}

}  // namespace

void append_xml_escaped(std::string& out, std::string_view text) {
    append_escaped(out, text);
}

void append_xml_escaped(TextBlock& out, std::string_view text) {
    append_escaped(out, text);
}

LineCheck check_line(std::string_view line) {
    LineCheck check;
    // Kept apart from check.forbidden_at, because a noncharacter counts only if the whole line
    // proves to be UTF-8.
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
        // A lead byte that matched no range (0x80 to 0xC1, 0xF5 and up) has length 0 and fails, as
        // does a sequence cut off by the line's end.
        bool ok = length != 0 && i + length <= size;
        for (std::size_t k = 1; ok && k < length; ++k) {
            unsigned char next = bytes[i + k];
            ok = (next & 0xC0u) == 0x80u;
            code = (code << 6) | (next & 0x3Fu);
        }
        // The minimum refuses overlong forms: E0 80 AF decodes to 0x2F, below 0x800. ED A0 80
        // decodes to 0xD800 and fails as a surrogate.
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
    // npos is the largest value, so an offset that was never set loses the comparison, and of two
    // that were set the earlier one is reported.
    if (check.valid_utf8 && noncharacter_at < check.forbidden_at) {
        check.forbidden_at = noncharacter_at;
        check.forbidden_code = noncharacter_code;
    }
    return check;
}

void append_windows1252_as_utf8(std::string& out, std::string_view text) {
    // Code points of the bytes 0x80 to 0x9F; the rest of the code page equals Latin-1.
    static constexpr std::uint16_t kHigh[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    for (char c : text) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out.push_back(c);
            continue;
        }
        // The byte 0x80 becomes 0x20AC and is written as E2 82 AC; 0xE9 keeps its value and
        // becomes C3 A9. No code here passes 0xFFFF, so three bytes are enough.
        std::uint32_t code = (b < 0xA0) ? kHigh[b - 0x80] : b;
        if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
}

}  // namespace speedvane
