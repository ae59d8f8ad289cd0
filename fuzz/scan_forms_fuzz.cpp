// The two built forms of every scan of the conversion's hot path on the same bytes, with
// padding bytes after them that would change an answer were they read as text: the line's
// shape, the coordinate check, the line end search. Both forms must give the same answer.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/byte_scan.h"
#include "conversion/coordinate_check.h"
#include "conversion/line_shape.h"
#include "conversion/padded_line.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace speedvane;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const char after : {'\0', '"', ',', '@', '9', '.'}) {
        RebuiltLine rebuilt;
        rebuilt.start() = std::string(text) + std::string(kLinePadding, after);
        const PaddedLine line = rebuilt.line().part(0, size);

        const LineShape portable = line_shape::portable(line);
        FUZZ_CHECK(portable.comma_count <= LineShape::kCommasKept, "too many commas kept");
#if SPEEDVANE_SSE2_SCANS
        FUZZ_CHECK(line_shape::sse2(line) == portable, "the two forms of the line scan differ");
#endif
        FUZZ_CHECK(portable.quoted == (text.find('"') != std::string_view::npos),
                   "a quoted line not told");

        for (const unsigned limit : {90u, 180u}) {
            const DecimalMagnitude exact = coordinate_check::portable(line, limit);
            (void)exact;
#if SPEEDVANE_SSE2_SCANS
            const DecimalMagnitude fast = coordinate_check::sse2(line, limit);
            FUZZ_CHECK(fast.valid == exact.valid &&
                           (!exact.valid || (fast.negative == exact.negative &&
                                             fast.against_limit == exact.against_limit)),
                       "the two forms of the coordinate check differ");
#endif
        }
    }
    const char* const first = text.data();
    const char* const last = first + size;
    const char* const end = line_end::portable(first, last);
#if SPEEDVANE_SSE2_SCANS
    FUZZ_CHECK(line_end::sse2(first, last) == end, "the two forms of the line end search differ");
#endif
    FUZZ_CHECK(text.substr(0, static_cast<std::size_t>(end - first)).find_first_of("\r\n") ==
                       std::string_view::npos &&
                   (end == last || *end == '\r' || *end == '\n'),
               "the line end search missed the first line end");
    return 0;
}
