#include "common/byte_scan.h"

#include <array>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace speedvane {
namespace {

#if !defined(__SSE2__)
enum class ByteClass : unsigned char { Plain, Comma, At, Special };

constexpr std::array<ByteClass, 256> make_classes() {
    std::array<ByteClass, 256> classes{};
    for (unsigned c = 0; c < 256; ++c) {
        classes[c] = (c < 0x20 || c >= 0x80 || c == '"' || c == '&' || c == '<' || c == '>')
                         ? ByteClass::Special
                         : ByteClass::Plain;
    }
    classes[','] = ByteClass::Comma;
    classes['@'] = ByteClass::At;
    return classes;
}

constexpr std::array<ByteClass, 256> kClasses = make_classes();
#endif

}  // namespace

const char* find_line_end(const char* first, const char* last) {
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    while (last - first >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first));
        const unsigned mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, lf))));
        if (mask != 0) {
            return first + std::countr_zero(mask);
        }
        first += 16;
    }
#else
    while (last - first >= static_cast<std::ptrdiff_t>(byte_scan::kWord)) {
        const std::uint64_t word = byte_scan::load(first);
        if (byte_scan::has_byte(word, '\r') || byte_scan::has_byte(word, '\n')) {
            break;
        }
        first += byte_scan::kWord;
    }
#endif
    while (first < last && *first != '\r' && *first != '\n') {
        ++first;
    }
    return first;
}

PlainLineScan scan_plain_line(std::string_view line) {
    PlainLineScan scan;
    const char* const data = line.data();
    const std::size_t size = line.size();
#if defined(__SSE2__)
    // Blocks of 16, the bytes of the last one beyond the line masked off. Signed bytes below
    // 0x20 are the controls and, being negative, every byte from 0x80 up; '"' and '&' differ
    // only in bit 2, '<' and '>' only in bit 1, so each pair is one comparison.
    const __m128i space = _mm_set1_epi8(0x20);
    const __m128i quote_or_amp = _mm_set1_epi8('"');
    const __m128i not_bit_2 = _mm_set1_epi8(static_cast<char>(~0x04));
    const __m128i less_or_greater = _mm_set1_epi8('<');
    const __m128i not_bit_1 = _mm_set1_epi8(static_cast<char>(~0x02));
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i at_sign = _mm_set1_epi8('@');
    auto mask_of = [](__m128i matches) {
        return static_cast<unsigned>(_mm_movemask_epi8(matches));
    };
    for (std::size_t at = 0; at < size; at += 16) {
        const std::size_t left = size - at;
        const unsigned inside = left >= 16 ? 0xFFFFu : (1u << left) - 1;
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        const __m128i special = _mm_or_si128(
            _mm_cmplt_epi8(block, space),
            _mm_or_si128(_mm_cmpeq_epi8(_mm_and_si128(block, not_bit_2), quote_or_amp),
                         _mm_cmpeq_epi8(_mm_and_si128(block, not_bit_1), less_or_greater)));
        if ((mask_of(special) & inside) != 0) {
            return scan;
        }
        const unsigned ats = mask_of(_mm_cmpeq_epi8(block, at_sign)) & inside;
        if (ats != 0 && scan.first_at == std::string_view::npos) {
            scan.first_at = at + static_cast<std::size_t>(std::countr_zero(ats));
        }
        unsigned commas = mask_of(_mm_cmpeq_epi8(block, comma)) & inside;
        while (commas != 0 && scan.comma_count < 4) {
            scan.commas[scan.comma_count++] =
                at + static_cast<std::size_t>(std::countr_zero(commas));
            commas &= commas - 1;
        }
    }
#else
    for (std::size_t i = 0; i < size; ++i) {
        switch (kClasses[static_cast<unsigned char>(data[i])]) {
            case ByteClass::Plain:
                break;
            case ByteClass::Comma:
                if (scan.comma_count < 4) {
                    scan.commas[scan.comma_count++] = i;
                }
                break;
            case ByteClass::At:
                if (scan.first_at == std::string_view::npos) {
                    scan.first_at = i;
                }
                break;
            case ByteClass::Special:
                return scan;
        }
    }
#endif
    scan.plain = true;
    return scan;
}

}  // namespace speedvane
