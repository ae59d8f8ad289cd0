#include "conversion/decimal_magnitude.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/blank_text.h"
#include "common/byte_scan.h"

namespace speedvane {
namespace {

// Whether [p, end) holds digits only, and sets nonzero when one of them is not '0'. Coordinates
// have five to eight decimals: they are checked a word at a time, four left-over bytes as a
// word whose other half is '0's.
bool only_digits(const char* p, const char* end, bool& nonzero) {
    constexpr std::uint64_t kZeros = byte_scan::kOnes * '0';
    nonzero = false;
    for (; end - p >= 8; p += 8) {
        const std::uint64_t word = byte_scan::load(p);
        if (!byte_scan::all_digits(word)) {
            return false;
        }
        nonzero = nonzero || word != kZeros;
    }
    if (end - p >= 4) {
        std::uint64_t word = kZeros;
        std::memcpy(&word, p, 4);
        if (!byte_scan::all_digits(word)) {
            return false;
        }
        nonzero = nonzero || word != kZeros;
        p += 4;
    }
    for (; p != end; ++p) {
        if (!is_digit(*p)) {
            return false;
        }
        nonzero = nonzero || *p != '0';
    }
    return true;
}

}  // namespace

DecimalMagnitude compare_decimal_magnitude(std::string_view text, unsigned limit) {
    DecimalMagnitude result;
    if (!text.empty() && (is_blank(text.front()) || is_blank(text.back()))) {
        text = trim_blanks(text);
    }
    const char* p = text.data();
    const char* const end = p + text.size();
    if (p != end && (*p == '+' || *p == '-')) {
        result.negative = *p++ == '-';
    }
    // The whole part: exact while it has at most nine significant digits, beyond any limit.
    std::uint64_t whole = 0;
    const char* const whole_start = p;
    for (; p != end; ++p) {
        const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
        if (digit > 9) {
            break;
        }
        whole = std::min<std::uint64_t>(whole * 10 + digit, 1'000'000'000);
    }
    std::ptrdiff_t digits = p - whole_start;
    bool fraction = false;  // a nonzero digit after the point
    if (p != end && *p == '.') {
        ++p;
        if (!only_digits(p, end, fraction)) {
            return result;
        }
        digits += end - p;
        p = end;
    }
    if (digits == 0 || p != end) {
        return result;  // no digit at all, or something else than digits
    }
    result.valid = true;
    result.against_limit = whole < limit               ? std::strong_ordering::less
                           : whole > limit || fraction ? std::strong_ordering::greater
                                                       : std::strong_ordering::equal;
    return result;
}

}  // namespace speedvane
