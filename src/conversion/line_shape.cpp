/*
 * Finds a line's first commas, its first '@' and its special bytes in one pass, through a table or
 * with SSE2 masks. Both forms must return equal shapes, so a change to what counts as special
 * belongs in the table and in the SSE2 comparisons alike. A quote ends either scan with the same
 * fixed shape, dropping the positions found before it. Other special bytes only clear plain, and
 * the scan goes on because the positions are still wanted.
 */
#include "conversion/line_shape.h"

#include <array>
#include <bit>

#if SPEEDVANE_SSE2_SCANS
#include <emmintrin.h>
#endif

namespace speedvane::line_shape {
namespace {

enum class ByteClass : unsigned char { Plain, Comma, At, Special };

constexpr std::array<ByteClass, 256> make_classes() {
    std::array<ByteClass, 256> classes{};
    for (unsigned c = 0; c < 256; ++c) {
        classes[c] = (c < 0x20 || c >= 0x80 || c == '"' || c == '&' || c == '<' || c == '>')
                         ? ByteClass::Special
                         : ByteClass::Plain;
    }
    // The loop has marked these two as plain, so they are set after it.
    classes[','] = ByteClass::Comma;
    classes['@'] = ByteClass::At;
    return classes;
}

constexpr std::array<ByteClass, 256> kClasses = make_classes();

}  // namespace

LineShape portable(PaddedLine line) {
    LineShape shape;
    for (std::size_t i = 0; i < line.size(); ++i) {
        switch (kClasses[static_cast<unsigned char>(line[i])]) {
            case ByteClass::Plain:
                break;
            case ByteClass::Comma:
                // Later commas are dropped without ending the loop: a quote or special byte after
                // them still changes the result.
                if (shape.comma_count < LineShape::kCommasKept) {
                    shape.commas[shape.comma_count++] = i;
                }
                break;
            case ByteClass::At:
                if (shape.first_at == std::string_view::npos) {
                    shape.first_at = i;
                }
                break;
            case ByteClass::Special:
                if (line[i] == '"') {
                    shape = LineShape::of_quoted_line();
                    return shape;
                }
                shape.plain = false;
                break;
        }
    }
    return shape;
}

#if SPEEDVANE_SSE2_SCANS
LineShape sse2(PaddedLine line) {
    // Signed bytes below 0x20 are the controls and, being negative, every byte from 0x80 up;
    // '"' and '&' differ only in bit 2, '<' and '>' only in bit 1, so each pair is one
    // comparison.
    const __m128i space = _mm_set1_epi8(0x20);
    const __m128i quote_or_amp = _mm_set1_epi8('"');
    // Clearing bit 2 turns '&' (0x26) into '"' (0x22), and clearing bit 1 below turns '>' (0x3E)
    // into '<' (0x3C).
    const __m128i not_bit_2 = _mm_set1_epi8(static_cast<char>(~0x04));
    const __m128i less_or_greater = _mm_set1_epi8('<');
    const __m128i not_bit_1 = _mm_set1_epi8(static_cast<char>(~0x02));
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i at_sign = _mm_set1_epi8('@');
    const __m128i quote = _mm_set1_epi8('"');
    auto mask_of = [](__m128i matches) {
        return static_cast<unsigned>(_mm_movemask_epi8(matches));
    };
    LineShape shape;
    const char* const data = line.data();
    const std::size_t size = line.size();
    bool special_seen = false;
    for (std::size_t at = 0; at < size; at += 16) {
        // The last load reaches into the padding; its bytes beyond the line are masked off.
        const std::size_t left = size - at;
        // A line of 21 bytes leaves 5 for its second block, which gives the mask 0x1F. Full blocks
        // are told apart first because a shift by 32 or more would be undefined.
        const unsigned inside = left >= 16 ? 0xFFFFu : (1u << left) - 1;
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        const __m128i special = _mm_or_si128(
            _mm_cmplt_epi8(block, space),
            _mm_or_si128(_mm_cmpeq_epi8(_mm_and_si128(block, not_bit_2), quote_or_amp),
                         _mm_cmpeq_epi8(_mm_and_si128(block, not_bit_1), less_or_greater)));
        if ((mask_of(special) & inside) != 0) {
            if ((mask_of(_mm_cmpeq_epi8(block, quote)) & inside) != 0) {
                shape = LineShape::of_quoted_line();  // one returned object: built in place
                return shape;
            }
            special_seen = true;
        }
        const unsigned ats = mask_of(_mm_cmpeq_epi8(block, at_sign)) & inside;
        if (ats != 0 && shape.first_at == std::string_view::npos) {
            // Bit n stands for byte n of the block, so the lowest set bit is the earliest match:
            // mask 0x8 in the block at 16 gives 19.
            shape.first_at = at + static_cast<std::size_t>(std::countr_zero(ats));
        }
        unsigned commas = mask_of(_mm_cmpeq_epi8(block, comma)) & inside;
        while (commas != 0 && shape.comma_count < LineShape::kCommasKept) {
            shape.commas[shape.comma_count++] =
                at + static_cast<std::size_t>(std::countr_zero(commas));
            // Clears the lowest set bit, so commas are stored in ascending order: 0xA gives byte
            // 1, then the remaining 0x8 gives byte 3.
            commas &= commas - 1;
        }
    }
    shape.plain = !special_seen;
    return shape;
}
#endif

}  // namespace speedvane::line_shape
