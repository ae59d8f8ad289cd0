#include "gpi/western_text.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace speedvane::gpi {
namespace {

// The code points of the bytes 0x80 to 0x9F; the rest of the code page equals Latin-1.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The byte of a code point, or -1 when the code page has none.
int byte_of(char32_t code) {
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
        return static_cast<int>(code);
    }
    for (std::size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] == code) {
            return static_cast<int>(0x80 + i);
        }
    }
    return -1;
}

// Decodes the character at text[at] and moves at past it; valid turns false for bytes that are
// not well-formed UTF-8 (overlong forms and surrogates included), which have no byte here.
char32_t next_code(std::string_view text, std::size_t& at, bool& valid) {
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80   ? 1
                               : lead < 0xC0 ? 0
                               : lead < 0xE0 ? 2
                               : lead < 0xF0 ? 3
                               : lead < 0xF8 ? 4
                                             : 0;
    if (length == 0 || at + length > text.size()) {
        valid = false;
        return 0;
    }
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            valid = false;
            return 0;
        }
        code = (code << 6) | (next & 0x3F);
    }
    if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) {
        valid = false;
        return 0;
    }
    at += length;
    return code;
}

}  // namespace

std::optional<std::size_t> windows1252_length(std::string_view utf8) {
    // Most texts are plain ASCII, the same bytes in both forms: eight bytes are tested at once
    // for a set top bit (SWAR), and only a text with one is decoded.
    constexpr std::uint64_t kTopBits = 0x8080808080808080u;
    std::size_t at = 0;
    for (; at + 8 <= utf8.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, utf8.data() + at, sizeof word);
        if ((word & kTopBits) != 0) {
            break;
        }
    }
    if (utf8.size() - at < 8) {
        std::uint64_t rest = 0;
        if (at < utf8.size()) {
            std::memcpy(&rest, utf8.data() + at, utf8.size() - at);
        }
        if ((rest & kTopBits) == 0) {
            return utf8.size();
        }
    }
    std::size_t length = at;
    while (at < utf8.size()) {
        // Plain ASCII, the common case, a byte at a time without decoding.
        if (static_cast<unsigned char>(utf8[at]) < 0x80) {
            ++at;
            ++length;
            continue;
        }
        bool valid = true;
        const char32_t code = next_code(utf8, at, valid);
        if (!valid || byte_of(code) < 0) {
            return std::nullopt;
        }
        ++length;
    }
    return length;
}

char* write_windows1252(std::string_view utf8, char* out) {
    std::size_t at = 0;
    while (at < utf8.size()) {
        if (static_cast<unsigned char>(utf8[at]) < 0x80) {
            *out++ = utf8[at++];
            continue;
        }
        bool valid = true;
        const int byte = byte_of(next_code(utf8, at, valid));
        *out++ = static_cast<char>(valid && byte >= 0 ? byte : '?');
        if (!valid) {
            ++at;  // never reached for an accepted text; keeps the loop finite for any other
        }
    }
    return out;
}

}  // namespace speedvane::gpi
