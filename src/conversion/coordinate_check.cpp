#include "conversion/coordinate_check.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if SPEEDVANE_SSE2_SCANS
#include <emmintrin.h>
#endif

namespace speedvane {
namespace {

#if SPEEDVANE_SSE2_SCANS
[[gnu::always_inline]] inline DecimalMagnitude magnitude_sse2(PaddedLine text, unsigned limit) {
    static_assert(kLinePadding >= 16, "one 16-byte load from the text's start");
    const std::size_t size = text.size();
    if (size == 0 || size > 16) {
        return coordinate_check::portable(text, limit);
    }
    const char* const p = text.data();
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    auto mask_of = [](__m128i matches) {
        return static_cast<unsigned>(_mm_movemask_epi8(matches));
    };
    const unsigned in_text = (1u << size) - 1;
    const unsigned digits = mask_of(_mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('0' - 1)),
                                                  _mm_cmplt_epi8(bytes, _mm_set1_epi8('9' + 1)))) &
                            in_text;
    const unsigned points = mask_of(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('.'))) & in_text;
    const unsigned sign = (p[0] == '-' || p[0] == '+') ? 1u : 0u;
    // Digits with at most one point after an optional sign, and at least one digit; anything
    // else (blanks around it, an exponent, a stray character) is left to the portable form.
    if ((digits | points | sign) != in_text || (points & (points - 1)) != 0 || digits == 0) {
        return coordinate_check::portable(text, limit);
    }
    const std::size_t point_at =
        points != 0 ? static_cast<std::size_t>(std::countr_zero(points)) : size;
    const std::size_t whole_digits = point_at - sign;
    if (whole_digits > 3) {
        return coordinate_check::portable(text, limit);  // leading zeros, or out of range anyway
    }
    // The whole part's value from four bytes of the load, without a loop. Digits stay at or
    // above '0', so no borrow of the subtraction reaches them.
    std::uint32_t word;
    std::memcpy(&word, p + sign, sizeof word);
    word = (word - 0x30303030u) & ((std::uint32_t{1} << (8 * whole_digits)) - 1);
    word <<= 8 * (3 - whole_digits);  // hundreds, tens and ones in bytes 0, 1 and 2
    const std::uint64_t whole =
        (word & 0xFFu) * 100 + ((word >> 8) & 0xFFu) * 10 + ((word >> 16) & 0xFFu);
    const unsigned zeros = mask_of(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('0')));
    const unsigned fraction_digits = in_text & ~((2u << point_at) - 1);
    const bool fraction = (fraction_digits & ~zeros) != 0;
    DecimalMagnitude result;
    result.valid = true;
    result.negative = p[0] == '-';
    result.against_limit = whole < limit               ? std::strong_ordering::less
                           : whole > limit || fraction ? std::strong_ordering::greater
                                                       : std::strong_ordering::equal;
    return result;
}

#endif

// Inlined into the two checks, so that only their answer leaves them.
[[gnu::always_inline]] inline DecimalMagnitude magnitude_of(PaddedLine text, unsigned limit) {
#if SPEEDVANE_SSE2_SCANS
    return magnitude_sse2(text, limit);
#else
    return coordinate_check::portable(text, limit);
#endif
}

}  // namespace

bool is_latitude(PaddedLine text) {
    const DecimalMagnitude magnitude = magnitude_of(text, 90);
    return magnitude.valid && magnitude.against_limit <= 0;
}

bool is_longitude(PaddedLine text) {
    const DecimalMagnitude magnitude = magnitude_of(text, 180);
    return magnitude.valid &&
           (magnitude.against_limit < 0 || (magnitude.against_limit == 0 && magnitude.negative));
}

#if SPEEDVANE_SSE2_SCANS
DecimalMagnitude coordinate_check::sse2(PaddedLine text, unsigned limit) {
    return magnitude_sse2(text, limit);
}
#endif

}  // namespace speedvane
