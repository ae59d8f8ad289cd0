// The event pump's pace: when a running conversion hands control to the window or the
// console, and when a progress figure shows.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "conversion/event_pump.h"

namespace speedvane {
namespace {

using namespace std::chrono_literals;

EventPump::Clock::time_point fake_time;
int clock_reads = 0;
EventPump::Clock::time_point fake_now() {
    ++clock_reads;
    return fake_time;
}
void set_fake_time(std::chrono::milliseconds since_start) {
    fake_time = EventPump::Clock::time_point(since_start);
}

struct PumpStep {
    int at_ms;
    const char* ftitle;        // the title text of the file being converted
    std::uint64_t line;        // the line of that file just read
    std::uint64_t bytes_read;  // in steps of 64 KiB, so that every step reads the clock
    std::uint64_t bytes_total;
    bool turn;
    int percent;  // -1: no progress to show
};

TEST(EventPump, TurnsComeEveryTenMillisecondsAndProgressAfterASecondOfOneFile) {
    static const std::string file_a = "Fixed.csv";
    static const std::string file_b = "Mobile.csv";
    const char* a = file_a.c_str();
    const char* b = file_b.c_str();
    const std::vector<PumpStep> steps = {
        {1, a, 1, 10, 1000, false, -1},
        {9, a, 2, 20, 1000, false, -1},
        {10, a, 3, 30, 1000, true, -1},
        {15, a, 4, 40, 1000, false, -1},
        {20, a, 5, 50, 1000, true, -1},
        {1001, a, 50, 500, 1000, true, 50},  // a second after the file's first line
        {1005, a, 51, 510, 1000, false, -1},
        {1012, b, 1, 10, 2000, true, -1},  // the next file starts its own second
        {2005, b, 140, 1400, 2000, true, -1},
        {2015, b, 150, 1500, 2000, true, 75},
        {2030, b, 1, 5, 2000, true, -1},  // a file of the same name and size starts afresh
        {3030, b, 200, 2000, 2000, true, 100},
    };
    set_fake_time(0ms);
    EventPump pump(&fake_now);
    pump.begin_run();
    for (const PumpStep& step : steps) {
        set_fake_time(std::chrono::milliseconds(step.at_ms));
        const EventPump::Offer offer =
            pump.after_line({std::string_view(step.ftitle), step.bytes_read * 65536,
                             step.bytes_total * 65536, step.line});
        EXPECT_EQ(offer.turn_due, step.turn) << "at " << step.at_ms << " ms";
        EXPECT_EQ(offer.percent, step.percent) << "at " << step.at_ms << " ms";
        if (offer.turn_due) {
            pump.turn_done();
        }
    }
}

TEST(EventPump, IntervalCountsFromTheEndOfTheLastTurn) {
    const std::string title = "Fixed.csv";
    set_fake_time(0ms);
    EventPump pump(&fake_now);
    pump.begin_run();
    set_fake_time(10ms);
    constexpr std::uint64_t kLongLine = 20000;  // bytes; each long line reads the clock
    ASSERT_TRUE(pump.after_line({title, kLongLine, 10 * kLongLine, 1}).turn_due);
    set_fake_time(25ms);  // the window took 15 ms for its events
    pump.turn_done();
    set_fake_time(34ms);
    EXPECT_FALSE(pump.after_line({title, 2 * kLongLine, 10 * kLongLine, 2}).turn_due);
    set_fake_time(35ms);
    EXPECT_TRUE(pump.after_line({title, 3 * kLongLine, 10 * kLongLine, 3}).turn_due);
}

TEST(EventPump, ShortLinesReadTheClockEveryEighthLineAndAtEveryNewFile) {
    const std::string first = "Fixed.csv";
    const std::string second = "Mobile.csv";
    set_fake_time(0ms);
    EventPump pump(&fake_now);
    pump.begin_run();
    clock_reads = 0;
    std::uint64_t bytes = 0;
    for (std::uint64_t line = 1; line <= 24; ++line) {
        bytes += 40;
        pump.after_line({first, bytes, 100000, line});
    }
    EXPECT_EQ(clock_reads, 3);  // lines 1, 9 and 17: the file's first, then every eighth
    pump.after_line({second, 40, 100000, 1});
    EXPECT_EQ(clock_reads, 4);
    pump.after_line({second, 40 + 16 * 1024, 100000, 2});  // one long line
    EXPECT_EQ(clock_reads, 5);
}

}  // namespace
}  // namespace speedvane
