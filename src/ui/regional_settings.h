#pragma once

#include <QDateTime>
#include <QLocale>
#include <functional>
#include <string>

#include "common/number_notation.h"
#include "window/wall_clock.h"

namespace speedvane::ui {

// Where the batch run gets "now" from; tests pass a fixed clock.
using LocalClock = std::function<QDateTime()>;

// The decimal separator of the locale, for the strict number reading of the alert table. A
// separator outside ASCII (such as the Arabic one) cannot occur in the 8-bit cells and falls
// back to the period.
NumberNotation number_notation_of(const QLocale& locale);

// The date in the locale's short format, a blank, and the time in its long format, as the
// status lines of a batch run show them.
std::string date_time_text(const QDateTime& moment, const QLocale& locale);

// The core's clock read from clock, its moments written in the system locale's format in the
// local time zone.
WallClock wall_clock_of(LocalClock clock);

}  // namespace speedvane::ui
