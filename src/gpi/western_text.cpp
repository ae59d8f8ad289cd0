#include "gpi/western_text.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "common/utf8_character.h"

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
        std::uint32_t code = 0;
        const std::size_t character = utf8_character_at({utf8.data() + at, utf8.size() - at}, code);
        if (character == 0 || byte_of(code) < 0) {
            return std::nullopt;
        }
        at += character;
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
        std::uint32_t code = 0;
        const std::size_t character = utf8_character_at({utf8.data() + at, utf8.size() - at}, code);
        const int byte = character != 0 ? byte_of(code) : -1;
        *out++ = static_cast<char>(byte >= 0 ? byte : '?');
        // A byte that is no character is never met in an accepted text; passing it keeps the
        // loop finite for any other.
        at += character != 0 ? character : 1;
    }
    return out;
}

}  // namespace speedvane::gpi
