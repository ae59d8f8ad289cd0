#pragma once

#include <chrono>
#include <cstdint>

#include "conversion/conversion_host.h"

namespace speedvane {

// The pace at which a running conversion hands control to whatever shows it: the window
// handles its events, the console redraws its progress line. The conversion offers a turn
// after every line, which for a long list is far more often than either needs: a turn is only
// taken when the pace's interval has passed since the end of the last one. A file that has
// been converting for longer than the pace's delay also gets a progress figure to show.
class EventPump {
  public:
    using Clock = std::chrono::steady_clock;
    using Now = Clock::time_point (*)();

    struct Pace {
        std::chrono::milliseconds turn_interval;
        std::chrono::milliseconds progress_delay;
    };
    // The window: events handled about every 10 ms keep it responsive.
    static constexpr Pace kWindowPace{std::chrono::milliseconds(10),
                                      std::chrono::milliseconds(1000)};
    // The console: a progress line redrawn more often than every 100 ms only flickers.
    static constexpr Pace kConsolePace{std::chrono::milliseconds(100),
                                       std::chrono::milliseconds(1000)};

    // A clock read costs about as much as the work on a short line (both are measured in
    // bench/README.md): the clock is read after every 8th line, or sooner once 16 KiB have
    // been read (long lines), and at the first line of every file.
    static constexpr unsigned kLinesPerClockRead = 8;
    static constexpr std::uint64_t kBytesPerClockRead = std::uint64_t{16} * 1024;

    static constexpr int kNoProgress = -1;
    // Two small fields, returned by value: the quiet answer of most lines is cheap.
    struct Offer {
        bool turn_due = false;
        // Percent of the file's bytes read, when the progress should show; kNoProgress when it
        // should not (yet).
        int percent = kNoProgress;
    };

    explicit EventPump(Now now = &Clock::now, Pace pace = kWindowPace);

    // A batch run starts: its first turn comes after a full interval. A file's first line
    // (ConversionProgress::lines_read 1) starts that file's delay before progress shows.
    void begin_run();

    // Called after every line of a point list; only every few lines reach the clock.
    Offer after_line(const ConversionProgress& progress) {
        if (progress.lines_read != 1 && ++m_lines_since_clock_read < kLinesPerClockRead &&
            progress.bytes_read - m_bytes_at_clock_read < kBytesPerClockRead) {
            return {};
        }
        return after_clock_read(progress);
    }

    // The turn has been taken; the next interval counts from here.
    void turn_done();

  private:
    Offer after_clock_read(const ConversionProgress& progress);

    Now m_now;
    Pace m_pace;
    Clock::time_point m_last_turn;
    Clock::time_point m_file_started;
    unsigned m_lines_since_clock_read = 0;
    std::uint64_t m_bytes_at_clock_read = 0;
};

}  // namespace speedvane
