#pragma once

#include "common/number_notation.h"
#include "window/wall_clock.h"

namespace speedvane::win32 {

// The decimal separator of the user's regional settings. One outside ASCII cannot occur in
// the 8-bit cells of the alert table and falls back to the period.
NumberNotation user_number_notation();

// The system clock, its moments written as the user's regional settings write them: the local
// date in the short date format, a blank, the local time in the long time format.
WallClock user_wall_clock();

}  // namespace speedvane::win32
