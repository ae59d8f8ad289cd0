#pragma once

#include "common/scan_forms.h"
#include "conversion/decimal_magnitude.h"
#include "conversion/padded_line.h"

namespace speedvane {

// The coordinate check of a point line: a latitude within -90..90, a longitude within
// -180..180 with 180 itself excluded, compared exactly on the decimal digits, so that no
// rounding lets "90.0000000000000001" through.
bool is_latitude(PaddedLine text);
bool is_longitude(PaddedLine text);

// The comparison with the limit in two forms with the same answer for every text: the
// portable one is compare_decimal_magnitude; where the processor has SSE2, a text of up to
// 16 bytes whose whole part has at most three digits is judged from one load of 16 bytes (the
// text and its padding), and every other text is left to the portable form. Both are built
// (see common/scan_forms.h), so that tests and the fuzz targets compare them.
namespace coordinate_check {
inline DecimalMagnitude portable(PaddedLine text, unsigned limit) {
    return compare_decimal_magnitude(text.text(), limit);
}
#if SPEEDVANE_SSE2_SCANS
DecimalMagnitude sse2(PaddedLine text, unsigned limit);
#endif
}  // namespace coordinate_check

}  // namespace speedvane
