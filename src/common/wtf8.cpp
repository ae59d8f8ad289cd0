/*
 * Converts between 16-bit units and WTF-8 in both directions. Towards bytes, a surrogate pair is
 * joined into one code point before append_utf8 encodes it, and a lone surrogate goes through the
 * same encoder. Back from bytes, utf8_character_at decodes first, and surrogate_at is asked only
 * about what it refuses.
 */
#include "common/wtf8.h"

#include <cstdint>

#include "common/utf8_character.h"

namespace speedvane {
namespace {

constexpr std::uint32_t kFirstHigh = 0xD800;
constexpr std::uint32_t kFirstLow = 0xDC00;
constexpr std::uint32_t kLastLow = 0xDFFF;

bool is_high(std::uint32_t unit) {
    return unit >= kFirstHigh && unit < kFirstLow;
}
bool is_low(std::uint32_t unit) {
    return unit >= kFirstLow && unit <= kLastLow;
}

// Does not refuse surrogates: they fall into the three-byte branch, so 0xD800 becomes ED A0 80.
void append_utf8(std::string& out, std::uint32_t code) {
    const auto byte = [&out](std::uint32_t value) { out += static_cast<char>(value); };
    if (code < 0x80) {
        byte(code);
    } else if (code < 0x800) {
        byte(0xC0 | (code >> 6));
        byte(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        byte(0xE0 | (code >> 12));
        byte(0x80 | ((code >> 6) & 0x3F));
        byte(0x80 | (code & 0x3F));
    } else {
        byte(0xF0 | (code >> 18));
        byte(0x80 | ((code >> 12) & 0x3F));
        byte(0x80 | ((code >> 6) & 0x3F));
        byte(0x80 | (code & 0x3F));
    }
}

// The surrogate at the start of text in its three-byte form (ED A0..BF 80..BF), or 0. UTF-8
// refuses these bytes, so utf8_character_at does not read them.
std::uint32_t surrogate_at(std::string_view text) {
    if (text.size() < 3 || static_cast<unsigned char>(text[0]) != 0xED) {
        return 0;
    }
    const auto second = static_cast<unsigned char>(text[1]);
    const auto third = static_cast<unsigned char>(text[2]);
    if (second < 0xA0 || second > 0xBF || (third & 0xC0u) != 0x80u) {
        return 0;
    }
    // The lead byte is known to be ED, so the top bits are constant: ED B0 80 gives 0xD000 | 0xC00
    // = 0xDC00.
    return 0xD000u | ((second & 0x3Fu) << 6) | (third & 0x3Fu);
}

}  // namespace

std::string wtf8_from_utf16(std::u16string_view units) {
    std::string text;
    text.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const std::uint32_t unit = units[i];
        if (is_high(unit) && i + 1 < units.size() && is_low(units[i + 1])) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            append_utf8(text, 0x10000 + ((unit - kFirstHigh) << 10) + (units[i + 1] - kFirstLow));
            ++i;
        } else {
            append_utf8(text, unit);
        }
    }
    return text;
}

std::optional<std::u16string> utf16_from_wtf8(std::string_view text) {
    std::u16string units;
    // Enough for any input, since no character yields more units than it has bytes.
    units.reserve(text.size());
    bool after_high = false;  // the last unit was a high surrogate of its own
    while (!text.empty()) {
        std::uint32_t code = 0;
        std::size_t length = utf8_character_at(text, code);
        if (length == 0) {
            code = surrogate_at(text);
            // A low half right after a lone high one is refused, as the pair would otherwise have
            // a second spelling beside its four-byte form.
            if (code == 0 || (after_high && is_low(code))) {
                return std::nullopt;
            }
            length = 3;
        }
        // A four-byte character clears this although two surrogate units are written for it, so a
        // lone low surrogate may follow it.
        after_high = is_high(code);
        if (code >= 0x10000) {
            units += static_cast<char16_t>(kFirstHigh + ((code - 0x10000) >> 10));
            units += static_cast<char16_t>(kFirstLow + ((code - 0x10000) & 0x3FF));
        } else {
            units += static_cast<char16_t>(code);
        }
        text.remove_prefix(length);
    }
    return units;
}

}  // namespace speedvane
