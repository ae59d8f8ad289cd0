// Long conversions through the real window (offscreen): the event loop keeps being served, and
// the window adds little to the core's own time. Both are timed on the processor time of the
// window's thread, which does the conversion and the event handling alike: what the window
// controls is how much work it does between turns, while the wall clock also counts the
// turns other processes of a busy machine take.
#include <QEvent>
#include <QTimer>
#include <algorithm>
#include <chrono>

#include "alerts/alert_table_commands.h"
#include "conversion/point_list_conversion.h"
#include "support/thread_cpu_clock.h"
#include "window_fixture.h"

namespace speedvane::testing {
namespace {

using Clock = ThreadCpuClock;
using Milliseconds = std::chrono::duration<double, std::milli>;
using namespace std::chrono_literals;

// A realistic list: comment lines, points with and without a speed tag, quoted names and
// comments, all in the period notation.
void write_point_list(const std::filesystem::path& path, std::size_t lines) {
    std::string text;
    text.reserve(lines * 48);
    for (std::size_t i = 0; i < lines; ++i) {
        const std::string lon = "-1." + std::to_string(100000 + i % 900000);
        const std::string lat = "51." + std::to_string(200000 + i % 800000);
        switch (i % 10) {
            case 0:
                text += ";section " + std::to_string(i) + "\r\n";
                break;
            case 1:
            case 4:
            case 7:
                text +=
                    lon + "," + lat + ",\"Camera " + std::to_string(i) + "@30\",\"High St\"\r\n";
                break;
            case 2:
            case 5:
                text += lon + "," + lat + ",Camera@50\r\n";
                break;
            case 3:
            case 8:
                text += lon + "," + lat + ",Point " + std::to_string(i) + ",a comment\r\n";
                break;
            default:
                text += lon + "," + lat + ",Site@40,\r\n";
                break;
        }
    }
    write_bytes(path, text);
}

// The core alone: the host does nothing between lines.
class QuietHost : public ConversionHost {
  public:
    explicit QuietHost(const std::filesystem::path& program_folder) {
        bool unsaved = false;
        populate_table(program_folder, "mph", m_table, unsaved, m_dialogs);
    }
    bool miles_per_hour() const override { return true; }
    bool always_shown() const override { return false; }
    const AlertTable& alert_table() const override { return m_table; }
    NumberNotation number_notation() const override { return NumberNotation::period(); }
    void status(const std::string& txt) override { last_status = txt; }
    void process_events(const ConversionProgress&) override {}
    UserDialogs& dialogs() override { return m_dialogs; }

    std::string last_status;

  private:
    AlertTable m_table;
    FakeDialogs m_dialogs;
};

class LongConversionTest : public WindowTest {
  protected:
    // A fresh copy of the master list for each run, since a conversion renames its list.
    std::filesystem::path fresh_copy(const std::filesystem::path& master) {
        std::filesystem::path list = lists / "Fixed.csv";
        std::filesystem::remove(lists / "Fixed.csv.old");
        std::filesystem::remove(lists / "Fixed.gpx");
        std::filesystem::copy_file(master, list, std::filesystem::copy_options::overwrite_existing);
        return list;
    }
    Clock::duration core_time(const std::filesystem::path& master) {
        const std::filesystem::path list = fresh_copy(master);
        QuietHost host(folder.path());
        const auto started = Clock::now();
        convert(list.string(), "Fixed.csv", host);
        const auto taken = Clock::now() - started;
        EXPECT_TRUE(host.last_status.starts_with("Converted 'Fixed.csv'")) << host.last_status;
        return taken;
    }
    Clock::duration window_time(const std::filesystem::path& master) {
        const std::filesystem::path list = fresh_copy(master);
        chooser.chosen = {{list.string(), "Fixed.csv"}};
        const auto started = Clock::now();
        item("menu_select_convert")->trigger();
        const auto taken = Clock::now() - started;
        EXPECT_TRUE(std::filesystem::exists(lists / "Fixed.csv.old"));
        return taken;
    }

    ProgramFolder lists{false};
};

// The widest of the gaps from the start to the first tick, between ticks and from the last
// tick to the end, on one clock.
template <typename TimePoint>
typename TimePoint::duration widest_gap(TimePoint started, const std::vector<TimePoint>& ticks,
                                        TimePoint ended) {
    TimePoint last = started;
    typename TimePoint::duration widest{};
    for (const TimePoint tick : ticks) {
        widest = std::max(widest, tick - last);
        last = tick;
    }
    return std::max(widest, ended - last);
}

// Counts paint events of one widget.
class PaintCounter : public QObject {
  public:
    int paints = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
};

TEST_F(LongConversionTest, TimerAndRepaintAreServedThroughoutALongConversion) {
    start_window();
    // Enough lines for more than a second's work in this build.
    const std::filesystem::path sample = lists / "sample.master";
    write_point_list(sample, 100'000);
    const double sample_ms = Milliseconds(core_time(sample)).count();
    const auto lines = static_cast<std::size_t>(
        std::clamp(100'000 * 1500.0 / std::max(sample_ms, 1.0), 200'000.0, 2'000'000.0));
    const std::filesystem::path master = lists / "long.master";
    write_point_list(master, lines);
    // One short run first, as a user's first conversion: the window then has painted its
    // disabled grid and its status lines once, and what is measured is the conversion's share.
    const std::filesystem::path warm_up = lists / "warm-up.master";
    write_point_list(warm_up, 1'000);
    window_time(warm_up);
    const std::filesystem::path list = fresh_copy(master);
    chooser.chosen = {{list.string(), "Fixed.csv"}};

    QWidget* status_view = find<QPlainTextEdit>("Text1")->viewport();
    PaintCounter counter;
    status_view->installEventFilter(&counter);
    std::vector<Clock::time_point> ticks;
    std::vector<std::chrono::steady_clock::time_point> wall_ticks;
    QTimer timer;
    timer.setInterval(2);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ticks.push_back(Clock::now());
        wall_ticks.push_back(std::chrono::steady_clock::now());
        status_view->update();
    });
    Clock::time_point run_started;
    std::chrono::steady_clock::time_point wall_started;
    int paints_before = 0;
    chooser.on_shown = [&] {
        run_started = Clock::now();
        wall_started = std::chrono::steady_clock::now();
        paints_before = counter.paints;
        timer.start();
    };

    item("menu_select_convert")->trigger();

    const Clock::time_point run_ended = Clock::now();
    const std::chrono::steady_clock::time_point wall_ended = std::chrono::steady_clock::now();
    const int paints_during_run = counter.paints - paints_before;
    timer.stop();
    ASSERT_TRUE(std::filesystem::exists(lists / "Fixed.csv.old"));
    ASSERT_FALSE(ticks.empty());
    const auto widest = widest_gap(run_started, ticks, run_ended);
    const auto widest_wall = widest_gap(wall_started, wall_ticks, wall_ended);
    const double run_ms = Milliseconds(run_ended - run_started).count();
    RecordProperty("lines", static_cast<int>(lines));
    RecordProperty("run_ms", static_cast<int>(run_ms));
    RecordProperty(
        "widest_gap_us",
        static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(widest).count()));
    std::cout << lines << " lines in " << run_ms << " ms of work ("
              << Milliseconds(wall_ended - wall_started).count() << " ms on the wall clock); "
              << ticks.size() << " timer ticks, " << paints_during_run
              << " repaints, widest gap between turns " << Milliseconds(widest).count()
              << " ms of work (" << Milliseconds(widest_wall).count() << " ms on the wall clock)\n";
    // The gap is the work done between two turns: a machine too busy to give the thread a
    // processor for a while lengthens the gap on the wall clock, not this one.
#ifdef SPEEDVANE_SANITIZED
    // Every paint runs several times slower under the sanitizers; the bound still shows that
    // the window gets its turns all through the conversion.
    constexpr auto kWidestGap = 250ms;
#else
    constexpr auto kWidestGap = 50ms;
#endif
    EXPECT_LE(widest, kWidestGap);
    EXPECT_GE(paints_during_run, 2);

    EXPECT_EQ(window->windowTitle(), "Speedvane");
    EXPECT_TRUE(status_text().ends_with("Converted 'Fixed.csv' - " + std::to_string(lines) +
                                        " Items\n\nFinished converting at 21/12/2026 08:00:15 "
                                        "UTC.\n"))
        << "progress adds no status lines";
}

TEST_F(LongConversionTest, WindowTakesAtMostAQuarterMoreThanTheCoreOnAMillionLines) {
#ifndef NDEBUG
    GTEST_SKIP() << "timing against the core is only meaningful in an optimised build (the "
                    "core runs unoptimised here while Qt does not); build with "
                    "CMAKE_BUILD_TYPE=Release to run it";
#endif
    start_window();
    const std::filesystem::path master = lists / "million.master";
    write_point_list(master, 1'000'000);
    std::vector<double> core_ms;
    std::vector<double> window_ms;
    core_time(master);  // warms the page cache and the allocator
    // Seven alternating runs each: on a shared machine single runs of a quarter of a second
    // move by a third either way, a median of seven much less.
    constexpr int kRuns = 7;
    for (int run = 0; run < kRuns; ++run) {
        core_ms.push_back(Milliseconds(core_time(master)).count());
        window_ms.push_back(Milliseconds(window_time(master)).count());
    }
    std::sort(core_ms.begin(), core_ms.end());
    std::sort(window_ms.begin(), window_ms.end());
    const double core = core_ms[kRuns / 2];
    const double through_window = window_ms[kRuns / 2];
    RecordProperty("core_ms", static_cast<int>(core));
    RecordProperty("window_ms", static_cast<int>(through_window));
    std::cout << "1000000 lines: core " << core << " ms, window " << through_window << " ms, ratio "
              << through_window / core << " (medians of " << kRuns << ")\n";
    EXPECT_LE(through_window, core * 1.25);
}

}  // namespace
}  // namespace speedvane::testing
