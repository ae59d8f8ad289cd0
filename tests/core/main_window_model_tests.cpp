// The main window's model with a recording view in place of a toolkit: what a second front end
// can rely on (the order of the start-up, the run state and what it allows, a close held
// during a run, the check marks through declined questions, the caption's progress).
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/fake_dialogs.h"
#include "support/temp_folder.h"
#include "window/main_window_model.h"

namespace speedvane {
namespace {

using namespace std::chrono_literals;

// Every notification as one line, in its order; queued tasks run when the test says so.
class RecordingView : public WindowView {
  public:
    void status_line_added(const std::string& line) override {
        events.emplace_back("status " + line);
    }
    void check_marks_changed() override { events.emplace_back("marks"); }
    void run_state_changed(RunState state) override {
        states.push_back(state);
        events.emplace_back("state " + std::to_string(static_cast<int>(state)));
    }
    void table_reloaded() override { events.emplace_back("table"); }
    void cells_changed() override { events.emplace_back("cells"); }
    void grid_enabled_changed(bool enabled) override {
        events.emplace_back(enabled ? "grid on" : "grid off");
    }
    void caption_changed(const std::string& caption) override { captions.push_back(caption); }
    void handle_pending_events() override {
        ++turns;
        if (on_turn) {
            on_turn();
        }
    }
    void call_soon(std::function<void()> task) override { queued.push_back(std::move(task)); }
    void close_window() override { ++close_requests; }

    void run_queued() {
        while (!queued.empty()) {
            auto task = std::move(queued.front());
            queued.pop_front();
            task();
        }
    }

    std::vector<std::string> events;
    std::vector<RunState> states;
    std::vector<std::string> captions;
    std::deque<std::function<void()>> queued;
    int turns = 0;
    int close_requests = 0;
    std::function<void()> on_turn;
};

class NoDialog : public PointListChooser {
  public:
    std::vector<ChosenFile> choose_point_lists() override {
        ++shown;
        return chosen;
    }
    std::vector<ChosenFile> chosen;
    int shown = 0;
};

// Every reading of the pump's clock is 20 ms after the last: every offered turn is taken and
// a file shows its progress after 50 readings.
EventPump::Clock::time_point g_pump_now{};
EventPump::Clock::time_point pump_now() {
    return g_pump_now += 20ms;
}

constexpr const char* kMphTable =
    "\"Fixed\",\"30\",\"100\",\"2\"\r\n\"Fixed\",\"Unknown\",\"250\",\"\"\r\n";

class MainWindowModelTest : public ::testing::Test {
  protected:
    MainWindowModelTest() {
        folder.write("mph.csv", kMphTable);
        folder.write("kph.csv", "\"Fixed\",\"Unknown\",\"300\",\"\"\r\n");
    }
    MainWindowModel& model() {
        if (!m_model) {
            WallClock clock;
            clock.now = [] { return WallClock::TimePoint(std::chrono::hours(24 * 20808)); };
            clock.local_text = [](WallClock::TimePoint) {
                return std::string("21/12/2026 08:00:00");
            };
            MainWindowModel::Seams seams{
                folder.path(), dialogs, chooser, clock, NumberNotation::period(), &pump_now};
            if (report_stop) {
                seams.report_stop = report_stop;
            }
            m_model = std::make_unique<MainWindowModel>(std::move(seams), view);
        }
        return *m_model;
    }
    ChosenFile list(const std::string& name, const std::string& bytes) {
        folder.write(name, bytes);
        return {(folder / name).string(), name};
    }

    testing::TempFolder folder;
    testing::FakeDialogs dialogs;
    NoDialog chooser;
    RecordingView view;
    // In place of standard error, when set before the first model() call.
    std::function<void(const std::string&)> report_stop;

  private:
    std::unique_ptr<MainWindowModel> m_model;
};

TEST_F(MainWindowModelTest, StartUpReadsTheSettingsThenLogsThenLoadsTheTableOfTheUnits) {
    folder.write("settings.ini", "units=kph\r\nalways=True\r\ngpi=True\r\n");
    EXPECT_TRUE(view.events.empty()) << "the constructor tells the view nothing";
    model().start_up();

    ASSERT_EQ(view.events.size(), 4u);
    EXPECT_EQ(view.events[0], "marks");
    EXPECT_EQ(view.events[1].rfind("status Speedvane - written by", 0), 0u) << view.events[1];
    EXPECT_EQ(view.events[2], "status ");
    EXPECT_EQ(view.events[3], "table");
    EXPECT_EQ(model().table().row_count(), 2u) << "titles and the one kph row";
    for (const auto& [command, checked] :
         std::vector<std::pair<WindowCommand, bool>>{{WindowCommand::Mph, false},
                                                     {WindowCommand::Kph, true},
                                                     {WindowCommand::AlertStandard, false},
                                                     {WindowCommand::AlertAlways, true},
                                                     {WindowCommand::AlsoWriteGpi, true},
                                                     {WindowCommand::SelectAndConvert, false}}) {
        EXPECT_EQ(model().is_checked(command), checked) << static_cast<int>(command);
    }
    EXPECT_FALSE(model().startup_messages_held());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(MainWindowModelTest, StartUpBoxesWaitForTheWindowAndARunWaitsForThem) {
    std::filesystem::remove(folder / "mph.csv");
    model().start_up();
    EXPECT_TRUE(model().startup_messages_held());
    EXPECT_TRUE(dialogs.messages.empty()) << "no box before the window is on the screen";

    // A file given on the command line arrives before the window is shown.
    ASSERT_TRUE(model().convert_files({list("Fixed.csv", "1,2,Cam\r\n")}));
    EXPECT_EQ(model().run_state(), RunState::Waiting);

    // A modal box runs an event loop of its own, which delivers the queued run.
    std::vector<RunState> state_while_box_open;
    dialogs.on_message = [&] {
        view.run_queued();
        state_while_box_open.push_back(model().run_state());
    };
    model().window_shown();
    ASSERT_GE(dialogs.messages.size(), 1u);
    EXPECT_NE(dialogs.messages.front().text.find("mph.csv"), std::string::npos)
        << "the failed load first";
    EXPECT_EQ(state_while_box_open.front(), RunState::Waiting) << "not run underneath the box";
    EXPECT_NE(std::find(view.states.begin(), view.states.end(), RunState::Converting),
              view.states.end())
        << "run once the boxes were closed";
    EXPECT_EQ(model().run_state(), RunState::Idle);
}

TEST_F(MainWindowModelTest, DuringARunOnlyWhatCannotHarmItIsAllowed) {
    model().start_up();
    std::string list_bytes;
    for (int i = 0; i < 400; ++i) {
        list_bytes += "-1.5,51.5,Camera@30\r\n";
    }
    chooser.chosen = {list("Fixed.csv", list_bytes)};
    int turns_checked = 0;
    view.on_turn = [&] {
        if (turns_checked++ > 0) {
            return;
        }
        EXPECT_EQ(model().run_state(), RunState::Converting);
        for (WindowCommand command :
             {WindowCommand::SelectAndConvert, WindowCommand::Mph, WindowCommand::Kph}) {
            EXPECT_FALSE(model().is_enabled(command)) << static_cast<int>(command);
        }
        EXPECT_TRUE(model().is_enabled(WindowCommand::SaveValues));
        EXPECT_FALSE(model().accepts_files());
        EXPECT_FALSE(model().convert_files({list("Other.csv", "1,2\r\n")}));
        model().invoke(WindowCommand::Kph);
        EXPECT_EQ(model().settings().units, "mph") << "no units switch in the middle of a file";
        model().invoke(WindowCommand::SelectAndConvert);
        EXPECT_EQ(chooser.shown, 1) << "no second run inside the first";
        EXPECT_FALSE(model().request_close());
        EXPECT_FALSE(model().request_close()) << "held once";
        EXPECT_EQ(view.close_requests, 0);
    };

    model().invoke(WindowCommand::SelectAndConvert);

    EXPECT_GT(turns_checked, 0);
    EXPECT_EQ(view.states, (std::vector<RunState>{RunState::Waiting, RunState::Converting,
                                                  RunState::CloseHeld, RunState::Idle}));
    int held_lines = 0;
    for (const std::string& event : view.events) {
        held_lines += event == "status The window will close when the conversion has finished.";
    }
    EXPECT_EQ(held_lines, 1);
    EXPECT_EQ(view.close_requests, 1) << "the held close once the run has ended";
    EXPECT_TRUE(std::filesystem::exists(folder / "Fixed.gpx"));
    EXPECT_FALSE(std::filesystem::exists(folder / "Other.gpx"));
    // The caption showed the file's progress and is plain again at the end.
    EXPECT_NE(std::find_if(view.captions.begin(), view.captions.end(),
                           [](const std::string& c) {
                               return c.rfind("Speedvane - Fixed.csv ", 0) == 0 && c.back() == '%';
                           }),
              view.captions.end());
    EXPECT_EQ(view.captions.back(), "Speedvane");
    EXPECT_TRUE(model().request_close()) << "no run, no unsaved edits";
}

// A stop signal between runs ends the program as a close does, without the question about
// unsaved edits, which nobody would answer: the settings of the session are written.
TEST_F(MainWindowModelTest, AStopSignalBetweenRunsWritesTheSettingsWithoutAQuestion) {
    model().start_up();
    model().invoke(WindowCommand::Kph);
    model().invoke(WindowCommand::AlertAlways);
    model().grid_key(1, AlertColumn::Distance, u'5');
    ASSERT_TRUE(model().unsaved_edits());

    EXPECT_TRUE(model().stop_signal_came(SIGTERM));

    EXPECT_EQ(testing::read_bytes(folder / "settings.ini"), "units=kph\r\nalways=True\r\n");
    EXPECT_TRUE(dialogs.questions.empty());
}

std::string camera_lines(int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        bytes += "-1.5,51.5,Camera@30\r\n";
    }
    return bytes;
}

// The end of the desktop session waits while a list is in hand; when it comes, the settings
// of the session are written as a close writes them, without a question nobody would answer.
TEST_F(MainWindowModelTest, TheSessionsEndWaitsForTheRunAndWritesTheSettings) {
    model().start_up();
    EXPECT_TRUE(model().session_may_end());
    std::vector<bool> during_run;
    view.on_turn = [&] { during_run.push_back(model().session_may_end()); };
    chooser.chosen = {list("Fixed.csv", camera_lines(400))};
    model().invoke(WindowCommand::SelectAndConvert);
    ASSERT_FALSE(during_run.empty()) << "no turn of the event loop during the run";
    EXPECT_EQ(std::count(during_run.begin(), during_run.end(), true), 0);
    EXPECT_TRUE(model().session_may_end());

    model().invoke(WindowCommand::Kph);
    model().grid_key(1, AlertColumn::Distance, u'5');
    ASSERT_TRUE(model().unsaved_edits());
    model().session_ends();

    EXPECT_EQ(testing::read_bytes(folder / "settings.ini"), "units=kph\r\nalways=False\r\n");
    EXPECT_TRUE(dialogs.questions.empty());
}

#if !defined(_WIN32)  // names that are not UTF-8 and stop signals are POSIX cases
// The caption names a list by the same readable form as the status lines: a stray byte or a
// control character in its name is shown escaped, not as a replacement character.
TEST_F(MainWindowModelTest, TheCaptionShowsANameThatIsNotUtf8Readably) {
    model().start_up();
    chooser.chosen = {list("caf\xe9\x1b.csv", camera_lines(400))};

    model().invoke(WindowCommand::SelectAndConvert);

    EXPECT_NE(std::find_if(view.captions.begin(), view.captions.end(),
                           [](const std::string& c) {
                               return c.rfind("Speedvane - caf\\351\\033.csv ", 0) == 0;
                           }),
              view.captions.end());
    EXPECT_TRUE(std::filesystem::exists(folder / "caf\xe9\x1b.csv.old"));
}

// A stop signal in the middle of a window's run ends the program by that signal once the list
// in hand is left as it was (its earlier GPX file kept, no temporary file, the lists after it
// untouched) and the session's settings are written, as a close writes them. The line that
// names the list goes to the status box, which vanishes with the window, and to the report
// outside it. Each run is a child process, which the signal ends.
TEST_F(MainWindowModelTest, AStopSignalEndsTheProgramAndNamesTheListOutsideTheWindow) {
    const std::string big = camera_lines(400);
    folder.write("Fixed.gpx", "earlier GPX");
    const std::string later = "-1.5,51.5,Camera@30\r\n";
    chooser.chosen = {list("Fixed.csv", big), list("Later.csv", later)};
    const std::string before = folder.listing();
    const testing::TempFolder outside;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        std::filesystem::remove(folder / "settings.ini");
        const std::filesystem::path report = outside / "report";
        const testing::ChildEnd end = testing::run_in_child([&] {
            report_stop = [&](const std::string& line) {
                std::ofstream(report, std::ios::binary) << line;
            };
            model().start_up();
            model().invoke(WindowCommand::AlertAlways);
            view.on_turn = [signal] { std::raise(signal); };
            model().invoke(WindowCommand::SelectAndConvert);
            return 0;
        });
        const std::string name = sigabbrev_np(signal);
        EXPECT_EQ(end.signal, signal) << name;
        EXPECT_EQ(testing::read_bytes(report),
                  "Stopped by SIG" + name +
                      ": 'Fixed.csv' was not converted and its files are as they were");
        EXPECT_EQ(testing::read_bytes(folder / "settings.ini"), "units=mph\r\nalways=True\r\n")
            << name;
        std::filesystem::remove(folder / "settings.ini");
        EXPECT_EQ(folder.listing(), before) << name;
        EXPECT_EQ(testing::read_bytes(folder / "Fixed.gpx"), "earlier GPX");
        EXPECT_TRUE(testing::read_bytes(folder / "Fixed.csv") == big) << name;
        EXPECT_EQ(testing::read_bytes(folder / "Later.csv"), later);
    }
}
// A signal the event loop reports while the run converts (it came just before the run's own
// catcher took over) is the run's: the run stops as for a signal that comes during it, and
// the session's settings are written by that stop.
TEST_F(MainWindowModelTest, AStopSignalReportedDuringARunStopsTheRun) {
    const std::string big = camera_lines(400);
    chooser.chosen = {list("Fixed.csv", big)};
    const std::string before = folder.listing();
    const testing::TempFolder outside;
    const std::filesystem::path report = outside / "report";
    const testing::ChildEnd end = testing::run_in_child([&] {
        report_stop = [&](const std::string& line) {
            std::ofstream(report, std::ios::binary) << line;
        };
        model().start_up();
        model().invoke(WindowCommand::Kph);
        view.on_turn = [this] {
            if (model().stop_signal_came(SIGTERM)) {
                std::_Exit(3);
            }
        };
        model().invoke(WindowCommand::SelectAndConvert);
        return 0;
    });
    EXPECT_EQ(end.signal, SIGTERM);
    EXPECT_EQ(testing::read_bytes(report),
              "Stopped by SIGTERM: 'Fixed.csv' was not converted and its files are as they were");
    EXPECT_EQ(testing::read_bytes(folder / "settings.ini"), "units=kph\r\nalways=False\r\n");
    std::filesystem::remove(folder / "settings.ini");
    EXPECT_EQ(folder.listing(), before);
}
#endif

TEST_F(MainWindowModelTest, ADeclinedUnitsSwitchKeepsUnitsMarksAndEdits) {
    model().start_up();
    model().grid_key(1, AlertColumn::Distance, u'5');
    ASSERT_TRUE(model().unsaved_edits());
    dialogs.answer_yes = false;
    view.events.clear();

    model().invoke(WindowCommand::Kph);

    EXPECT_EQ(dialogs.questions,
              std::vector<std::string>{"You have unsaved edits - do you want to swap units?"});
    EXPECT_EQ(view.events, std::vector<std::string>{"marks"}) << "the toolkit's toggle undone";
    EXPECT_TRUE(model().is_checked(WindowCommand::Mph));
    EXPECT_FALSE(model().is_checked(WindowCommand::Kph));
    EXPECT_TRUE(model().unsaved_edits());

    dialogs.answer_yes = true;
    model().invoke(WindowCommand::Kph);
    EXPECT_EQ(model().settings().units, "kph");
    EXPECT_TRUE(model().is_checked(WindowCommand::Kph));
    EXPECT_FALSE(model().unsaved_edits()) << "the kph table loaded";
    EXPECT_EQ(view.events.back(), "table");
}

TEST_F(MainWindowModelTest, CloseWritesTheSettingsWhateverTheAnswer) {
    model().start_up();
    model().invoke(WindowCommand::AlsoWriteGpi);
    model().invoke(WindowCommand::AlertAlways);
    model().grid_key(1, AlertColumn::Distance, u'5');
    dialogs.answer_yes = false;

    EXPECT_FALSE(model().request_close());
    EXPECT_EQ(dialogs.questions,
              std::vector<std::string>{"You have unsaved edits - are you sure you want to exit?"});
    std::ifstream settings(folder / "settings.ini", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(settings)), {});
    EXPECT_EQ(bytes, "units=mph\r\nalways=True\r\ngpi=True\r\n");

    model().invoke(WindowCommand::Exit);
    EXPECT_EQ(view.close_requests, 1) << "Exit closes as the close box does";
}

}  // namespace
}  // namespace speedvane
