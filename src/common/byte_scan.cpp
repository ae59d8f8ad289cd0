#include "common/byte_scan.h"

#include <array>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace speedvane {
namespace {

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
    const char* data = line.data();
    const std::size_t size = line.size();
    std::size_t i = 0;
    auto note_comma = [&scan](std::size_t at) {
        if (scan.comma_count < 4) {
            scan.commas[scan.comma_count++] = at;
        }
    };
#if defined(__SSE2__)
    // Signed bytes below 0x20 are the controls and, being negative, every byte from 0x80 up.
    const __m128i space = _mm_set1_epi8(0x20);
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i amp = _mm_set1_epi8('&');
    const __m128i less = _mm_set1_epi8('<');
    const __m128i greater = _mm_set1_epi8('>');
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i at_sign = _mm_set1_epi8('@');
    // Blocks of 16; the last one overlaps the one before it, its commas counted only once.
    auto scan_block = [&](std::size_t at, std::size_t already_seen) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        const __m128i special = _mm_or_si128(
            _mm_or_si128(_mm_cmplt_epi8(block, space), _mm_cmpeq_epi8(block, quote)),
            _mm_or_si128(_mm_cmpeq_epi8(block, amp), _mm_or_si128(_mm_cmpeq_epi8(block, less),
                                                                  _mm_cmpeq_epi8(block, greater))));
        if (_mm_movemask_epi8(special) != 0) {
            return false;
        }
        const unsigned unseen = ~((1u << already_seen) - 1);
        if (scan.first_at == std::string_view::npos) {
            const unsigned ats =
                static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, at_sign))) & unseen;
            if (ats != 0) {
                scan.first_at = at + static_cast<std::size_t>(std::countr_zero(ats));
            }
        }
        unsigned commas = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, comma)));
        commas &= unseen;
        while (commas != 0 && scan.comma_count < 4) {
            note_comma(at + static_cast<std::size_t>(std::countr_zero(commas)));
            commas &= commas - 1;
        }
        return true;
    };
    if (size >= 16) {
        for (; i + 16 <= size; i += 16) {
            if (!scan_block(i, 0)) {
                return scan;
            }
        }
        if (i < size) {
            if (!scan_block(size - 16, 16 - (size - i))) {
                return scan;
            }
            i = size;
        }
    }
#endif
    for (; i < size; ++i) {
        switch (kClasses[static_cast<unsigned char>(data[i])]) {
            case ByteClass::Plain:
                break;
            case ByteClass::Comma:
                note_comma(i);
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
    scan.plain = true;
    return scan;
}

}  // namespace speedvane
