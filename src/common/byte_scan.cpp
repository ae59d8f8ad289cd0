#include "common/byte_scan.h"

#include <bit>

#if SPEEDVANE_SSE2_SCANS
#include <emmintrin.h>
#endif

namespace speedvane {
namespace {

const char* find_line_end_bytewise(const char* first, const char* last) {
    while (first < last && *first != '\r' && *first != '\n') {
        ++first;
    }
    return first;
}

}  // namespace

const char* line_end::portable(const char* first, const char* last) {
    while (last - first >= static_cast<std::ptrdiff_t>(byte_scan::kWord)) {
        const std::uint64_t word = byte_scan::load(first);
        if (byte_scan::has_byte(word, '\r') || byte_scan::has_byte(word, '\n')) {
            break;
        }
        first += byte_scan::kWord;
    }
    return find_line_end_bytewise(first, last);
}

#if SPEEDVANE_SSE2_SCANS
const char* line_end::sse2(const char* first, const char* last) {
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
    return find_line_end_bytewise(first, last);
}
#endif

const char* find_line_end(const char* first, const char* last) {
#if SPEEDVANE_SSE2_SCANS
    return line_end::sse2(first, last);
#else
    return line_end::portable(first, last);
#endif
}

}  // namespace speedvane
