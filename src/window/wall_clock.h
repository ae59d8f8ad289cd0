#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace speedvane {

// The date and time of the status lines and of a GPI file's creation. The front end reads the
// system clock and writes the user's regional format; tests pass a clock of their own.
struct WallClock {
    using TimePoint = std::chrono::system_clock::time_point;

    // Now. Every call is one reading (tests count them).
    std::function<TimePoint()> now;
    // The local date in the user's short format, a blank, and the time in the long format.
    std::function<std::string(TimePoint)> local_text;
};

}  // namespace speedvane
