#pragma once

// The processor time of the calling thread as a std::chrono clock (CLOCK_THREAD_CPUTIME_ID,
// POSIX). Time the thread spends waiting for a processor does not count, so an interval on
// this clock is the work the thread did in it, however busy the machine is: a timing test
// that compares or bounds work reads this clock, where the wall clock would also count
// whatever else ran meanwhile.
#include <chrono>
#include <ctime>

namespace speedvane::testing {

struct ThreadCpuClock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<ThreadCpuClock>;
    static constexpr bool is_steady = true;

    static time_point now() noexcept {
        timespec spent{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spent);
        return time_point(std::chrono::seconds(spent.tv_sec) +
                          std::chrono::nanoseconds(spent.tv_nsec));
    }
};

}  // namespace speedvane::testing
