#pragma once

#include <cstddef>
#include <string_view>

#include "common/scan_forms.h"
#include "conversion/padded_line.h"

namespace speedvane {

// What one pass over a line of a point list finds: whether the line is plain, where its first
// commas are, and where its first '@' is (a name's speed tag starts after it).
//
// A plain line holds only printable ASCII (0x20 to 0x7F) and none of '"', '&', '<' and '>':
// it needs no decoding, no quote removal and no escaping, so its fields are written as they
// stand. Most lines of a list are plain. A line with a double quote is split only once it is
// rebuilt without its quotes, so the scan stops at the first quote and reports only that.
struct LineShape {
    static constexpr std::size_t kCommasKept = 4;  // the fields after the fourth are ignored

    bool plain = true;
    bool quoted = false;          // the line holds a '"': no commas nor '@' were looked for
    std::size_t comma_count = 0;  // commas found, counted up to kCommasKept
    std::size_t commas[kCommasKept] = {};
    std::size_t first_at = std::string_view::npos;

    bool operator==(const LineShape&) const = default;

    static LineShape of_quoted_line() {
        LineShape shape;
        shape.plain = false;
        shape.quoted = true;
        return shape;
    }
};

// The scan in two forms that give the same answer for every line: a portable one, byte by
// byte through a table of byte classes, and where the processor has SSE2 (every x86-64) one
// that looks at 16 bytes at a time and masks off the bytes of its last load beyond the line.
// Both are built on every machine that can run them (see common/scan_forms.h), so that tests
// and the fuzz targets compare them on the same input.
namespace line_shape {
LineShape portable(PaddedLine line);
#if SPEEDVANE_SSE2_SCANS
inline constexpr bool kHaveSse2 = true;
LineShape sse2(PaddedLine line);
#else
inline constexpr bool kHaveSse2 = false;
#endif
}  // namespace line_shape

// The fastest form the machine has.
inline LineShape shape_of(PaddedLine line) {
#if SPEEDVANE_SSE2_SCANS
    return line_shape::sse2(line);
#else
    return line_shape::portable(line);
#endif
}

}  // namespace speedvane
