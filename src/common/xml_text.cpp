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

}  // namespace speedvane
