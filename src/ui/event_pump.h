#pragma once

#include <chrono>
#include <cstdint>

#include "conversion/conversion_host.h"

namespace speedvane::ui {

// The pace at which a running conversion lets the window handle its events. The conversion
// offers a turn after every line, which for a long list is far more often than a window needs:
// a turn is only taken when about 10 ms have passed since the end of the last one. A file that
// has been converting for more than about a second also gets a progress figure to show.
class EventPump {
  public:
    using Clock = std::chrono::steady_clock;
    using Now = Clock::time_point (*)();

    static constexpr std::chrono::milliseconds kTurnInterval{10};
    static constexpr std::chrono::milliseconds kProgressDelay{1000};
    // A clock read costs about as much as the work on a short line (both are measured in
    // bench/README.md): the clock is read after every 8th line, or sooner once 16 KiB have
    // been read (long lines), and at the first line of every file.
    static constexpr unsigned kLinesPerClockRead = 8;
    static constexpr std::uint64_t kBytesPerClockRead = 16 * 1024;

    static constexpr int kNoProgress = -1;
    // Two small fields, returned by value: the quiet answer of most lines is cheap.
    struct Offer {
        bool turn_due = false;
        // Percent of the file's bytes read, when the window should show how far it has got;
        // kNoProgress when it should not.
        int percent = kNoProgress;
    };

    explicit EventPump(Now now = &Clock::now);

    // A batch run starts: its first turn comes after a full interval. A file's first line
    // (ConversionProgress::lines_read 1) starts that file's second before progress shows.
    void begin_run();

    // Called after every line of a point list; only every few lines reach the clock.
    Offer after_line(const ConversionProgress& progress) {
        if (progress.lines_read != 1 && ++m_lines_since_clock_read < kLinesPerClockRead &&
            progress.bytes_read - m_bytes_at_clock_read < kBytesPerClockRead) {
            return {};
        }
        return after_clock_read(progress);
    }

    // The window has handled its events; the next interval counts from here.
    void turn_done();

  private:
    Offer after_clock_read(const ConversionProgress& progress);

    Now m_now;
    Clock::time_point m_last_turn;
    Clock::time_point m_file_started;
    unsigned m_lines_since_clock_read = 0;
    std::uint64_t m_bytes_at_clock_read = 0;
};

}  // namespace speedvane::ui
