#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/scan_forms.h"

namespace speedvane {

// Eight-bytes-at-a-time tests for the scans that run over every byte of a point list. Each
// test tells whether a word holds any byte of a kind; the caller then looks at that word byte
// by byte. The answers are exact for "any" (the borrow of the subtraction can only flag a
// byte above one that truly matches), not for which byte.
namespace byte_scan {

inline constexpr std::size_t kWord = sizeof(std::uint64_t);
inline constexpr std::uint64_t kOnes = 0x0101010101010101u;
inline constexpr std::uint64_t kHighBits = 0x8080808080808080u;

inline std::uint64_t load(const char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, kWord);
    return word;
}

inline bool has_byte(std::uint64_t word, unsigned char value) {
    const std::uint64_t x = word ^ (kOnes * value);
    return ((x - kOnes) & ~x & kHighBits) != 0;
}

// Any byte below 0x20 or from 0x80 up: a control byte or a byte of a multi-byte character.
inline bool has_control_or_high(std::uint64_t word) {
    return (((word - kOnes * 0x20u) | word) & kHighBits) != 0;
}

// Every byte an ASCII digit: its high half is 3, and adding 6 keeps it so (no carry crosses
// into the next byte once every high half is 3). Exact for every byte.
inline bool all_digits(std::uint64_t word) {
    constexpr std::uint64_t kHighHalves = kOnes * 0xF0u;
    constexpr std::uint64_t kThrees = kOnes * 0x30u;
    return (word & kHighHalves) == kThrees && ((word + kOnes * 0x06u) & kHighHalves) == kThrees;
}

}  // namespace byte_scan

// The first CR or LF in [first, last), or last. Two forms with the same answer, both built
// where the processor can run them (see common/scan_forms.h), so that tests compare them: a
// portable one that tests eight bytes at a time, and where the processor has SSE2 (every
// x86-64) one that tests 16.
const char* find_line_end(const char* first, const char* last);
namespace line_end {
const char* portable(const char* first, const char* last);
#if SPEEDVANE_SSE2_SCANS
const char* sse2(const char* first, const char* last);
#endif
}  // namespace line_end

}  // namespace speedvane
