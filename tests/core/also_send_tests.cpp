// "Also Send to GPS Unit" in the window's model: its mark and its settings.ini line, and a
// batch run that sends each converted list's GPI file to the unit found, or says why not.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gps_unit/poi_creation_times.h"
#include "gps_unit/unit_choice.h"
#include "settings/settings_file.h"
#include "support/child_process.h"
#include "support/fake_dialogs.h"
#include "support/fake_unit.h"
#include "support/slow_volume.h"
#include "support/temp_folder.h"
#include "window/main_window_model.h"

namespace speedvane {
namespace {

namespace fs = std::filesystem;
using gps_unit::FoundUnits;
using gps_unit::GpsUnit;
using gps_unit::read_unit;
using testing::device_xml;
using testing::make_fake_unit;
using testing::read_bytes;
using testing::TempFolder;
using testing::tree_listing;

TEST(AlsoSendSetting, ReadFromItsLine) {
    struct Case {
        const char* name;
        std::string file;
        bool send;
        bool gpi;
    };
    // Only the exact text "True" checks the mark, and a checked send also checks gpi. The reverse
    // does not hold: send=False leaves gpi=True as it is. A line without "=" does not stop the
    // search for send.
    const std::vector<Case> cases = {
        {"as written", "units=mph\r\nalways=False\r\ngpi=True\r\nsend=True\r\n", true, true},
        {"brings the GPI mark with it", "units=mph\r\nsend=True\r\n", true, true},
        {"False", "gpi=True\r\nsend=False\r\n", false, true},
        {"lower-case true", "send=true\r\n", false, false},
        {"without = it is ignored", "send\r\nalways=True\r\nsend=True\r\n", true, true},
        {"read also where the reading of the others ends", "send=True\r\nalways\r\n", true, true},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        folder.write("settings.ini", c.file);
        // A new state for each case, so that a mark read in one cannot carry over into the next.
        WindowSettings state;
        load_settings(folder.path(), state);
        EXPECT_EQ(state.menu_also_send, c.send) << c.name;
        EXPECT_EQ(state.menu_also_gpi, c.gpi) << c.name;
    }
}

TEST(AlsoSendSetting, AFourthLineOnlyWhileChecked) {
    TempFolder folder;
    WindowSettings state;
    state.menu_also_gpi = true;
    state.menu_also_send = true;
    ASSERT_TRUE(save_settings(folder.path(), state));
    EXPECT_EQ(read_bytes(folder / "settings.ini"),
              "units=mph\r\nalways=False\r\ngpi=True\r\nsend=True\r\n");
    // The file is written anew on each save, so the send line disappears when its mark is off,
    // while the gpi line stays for as long as its own mark is on.
    state.menu_also_send = false;
    ASSERT_TRUE(save_settings(folder.path(), state));
    EXPECT_EQ(read_bytes(folder / "settings.ini"), "units=mph\r\nalways=False\r\ngpi=True\r\n");
}

// Takes the window's place and keeps what the model reports, so that tests can look at lines and
// captions in the order they came. Notices that no test here examines are ignored.
class RecordingView final : public WindowView {
  public:
    void status_line_added(const std::string& line) override { lines.push_back(line); }
    void check_marks_changed() override {}
    void run_state_changed(RunState) override {}
    void table_reloaded() override {}
    void cells_changed() override {}
    void grid_enabled_changed(bool) override {}
    void caption_changed(const std::string& caption) override { captions.push_back(caption); }
    // The model calls this while it waits, so on_turn runs in the middle of a command. That lets a
    // test close the window or change a mark during a run. The check is needed because calling an
    // empty std::function throws.
    void handle_pending_events() override {
        if (on_turn) {
            on_turn();
        }
    }
    // Runs the task at once inside the call, since no event loop exists to run it later.
    void call_soon(std::function<void()> task) override { task(); }
    void close_window() override { closed = true; }

    bool has_line(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    std::vector<std::string> lines;
    std::vector<std::string> captions;
    // What the user does in a turn of the event loop.
    std::function<void()> on_turn;
    bool closed = false;
};

// Gives the files a test has listed, the same ones at each call, in place of a file dialog.
class ListedChooser final : public PointListChooser {
  public:
    std::vector<ChosenFile> choose_point_lists() override { return chosen; }
    std::vector<ChosenFile> chosen;
};

// A model over a program folder of its own, with the delivered tables, fake dialogs, a clock
// that stands still (so that every GPI file beside the lists has the same creation time) and
// the units the test connects.
class AlsoSendTest : public ::testing::Test {
  protected:
    // The tables and the picture are copied before the model starts, so that start_up finds a
    // complete program folder. A test that needs other seams calls start_model again.
    AlsoSendTest() {
        for (const char* name : {"mph.csv", "kph.csv", "speed-camera.bmp"}) {
            fs::copy_file(fs::path(SPEEDVANE_DATA_DIR) / name, program / name);
        }
        fs::create_directories(lists);
        start_model(seams());
    }

    // The model works with the fixture's own dialogs and chooser, so a test can still set answers
    // and lists after the model has started.
    MainWindowModel::Seams seams() {
        return MainWindowModel::Seams{
            .folders = program,
            .dialogs = dialogs,
            .chooser = chooser,
            .clock = {[] {
                          return std::chrono::system_clock::time_point(
                              std::chrono::seconds(1'766'304'000));
                      },
                      [](auto) { return std::string("21/12/2026 08:00:00"); }},
            .find_gps_units = [this] {
                ++searches;
                return connected;
            }};
    }

    // The fixture's seams with a real unit search of these volumes alone, made through the
    // slow volume's calls: it waits at the sleeping volume until the test wakes it.
    MainWindowModel::Seams searching_through(testing::SlowVolume& volume,
                                             std::vector<fs::path> volumes) {
        MainWindowModel::Seams with = seams();
        // Replaces the counting search, so the searches member stays at 0 for such a model. The
        // volume is held by reference and belongs to the test, so no search may run after the test
        // body has ended.
        with.find_gps_units = [&volume, volumes = std::move(volumes)] {
            gps_unit::UnitPlaces places;
            places.volumes = volumes;
            return gps_unit::find_units(places, volume);
        };
        return with;
    }

    // The new model is built before the old one is destroyed. Both report to the same view, so
    // lines from the first start-up remain in it.
    void start_model(MainWindowModel::Seams with) {
        model = std::make_unique<MainWindowModel>(std::move(with), view);
        model->start_up();
    }

    // Builds a unit's folder, reads it back as the real code would, and adds it to what the next
    // search finds. The POI folder is not created, so its presence later shows that something was
    // sent. The result is a copy and stays valid when more units are added.
    GpsUnit connect(const std::string& name, const std::string& model_name,
                    const std::string& poi_path = "Garmin/POI") {
        make_fake_unit(folder / name, device_xml(model_name, poi_path));
        connected.units.push_back(read_unit(folder / name));
        return connected.units.back();
    }

    void list(const std::string& name, const std::string& text) {
        // The stream is a temporary that closes at the end of the statement, so the list is
        // complete on disk before a run reads it. Binary mode keeps the CRLF line ends as written.
        std::ofstream(lists / name, std::ios::binary) << text;
        chooser.chosen.push_back({(lists / name).string(), name});
    }

    // The order of the members matters. The two paths after the folder are made from it, and the
    // model comes last so that it is destroyed before the dialogs, the chooser and the view it
    // works with.
    TempFolder folder;
    fs::path program = folder.path();
    fs::path lists = folder / "lists";
    testing::FakeDialogs dialogs;
    ListedChooser chooser;
    RecordingView view;
    FoundUnits connected;
    int searches = 0;
    std::unique_ptr<MainWindowModel> model;
};

TEST_F(AlsoSendTest, TheMarkChecksAlsoWriteGpiAndGoesWithIt) {
    // Each invoke flips the mark. Checking this one also checks Also Write GPI, since without a
    // GPI file there would be nothing to send.
    model->invoke(WindowCommand::AlsoSendToUnit);
    EXPECT_TRUE(model->is_checked(WindowCommand::AlsoSendToUnit));
    EXPECT_TRUE(model->is_checked(WindowCommand::AlsoWriteGpi));
    // A close request that is granted writes settings.ini, which is how the test gets to see the
    // marks as saved.
    ASSERT_TRUE(model->request_close());
    EXPECT_EQ(read_bytes(program / "settings.ini"),
              "units=mph\r\nalways=False\r\ngpi=True\r\nsend=True\r\n");

    // Taking off the GPI mark takes the send mark with it, so both lines leave the file.
    model->invoke(WindowCommand::AlsoWriteGpi);
    EXPECT_FALSE(model->is_checked(WindowCommand::AlsoWriteGpi));
    EXPECT_FALSE(model->is_checked(WindowCommand::AlsoSendToUnit));
    ASSERT_TRUE(model->request_close());
    EXPECT_EQ(read_bytes(program / "settings.ini"), "units=mph\r\nalways=False\r\n");
}

TEST_F(AlsoSendTest, EachConvertedListsGpiGoesToTheUnit) {
    const GpsUnit unit = connect("NUVI 2597", "nüvi 2597");
    // Lists the unit without its POI folder. Comparing it again at the end shows that sending
    // touched nothing else on the unit.
    const std::string outside = tree_listing(unit.root, "Garmin/POI");
    list("Fixed.csv", "-1.5,51.5,Camera@30,High Street\r\n");
    // The latitude is not a number, so this list fails. It stands between two good ones to show
    // that the run goes on after it.
    list("Broken.csv", "-1.5,north,Camera@30\r\n");
    list("Mobile.csv", "-1.6,51.6,Van@40\r\n");
    model->invoke(WindowCommand::AlsoSendToUnit);

    model->invoke(WindowCommand::SelectAndConvert);

    EXPECT_EQ(searches, 1) << "one search for the whole run";
    const std::vector<std::string>& lines = view.lines;
    const auto converted = std::find(lines.begin(), lines.end(), "Converted 'Fixed.csv' - 1 Items");
    ASSERT_NE(converted, lines.end());
    // The line after the conversion is read next, so it has to exist. The sent line must follow
    // its own list directly and not wait for the end of the run.
    ASSERT_NE(converted + 1, lines.end());
    EXPECT_EQ(*(converted + 1), "Sent 'Fixed.gpi' to nüvi 2597 (Garmin/POI)");
    EXPECT_TRUE(view.has_line("Sent 'Mobile.gpi' to nüvi 2597 (Garmin/POI)"));
    EXPECT_EQ(dialogs.messages.size(), 1u) << "the broken list's error box";
    EXPECT_FALSE(fs::exists(unit.poi_folder() / "Broken.gpi"));

    // The first file reaches the unit byte for byte. The second one cannot, because its creation
    // time is moved on.
    EXPECT_EQ(read_bytes(unit.poi_folder() / "Fixed.gpi"), read_bytes(lists / "Fixed.gpi"));
    // The lists' files share the clock's second; on the unit the second file comes later.
    const auto fixed_time =
        gps_unit::gpi_creation_time(read_bytes(unit.poi_folder() / "Fixed.gpi"));
    const auto mobile_time =
        gps_unit::gpi_creation_time(read_bytes(unit.poi_folder() / "Mobile.gpi"));
    ASSERT_TRUE(fixed_time && mobile_time);
    EXPECT_GT(*mobile_time, *fixed_time);
    EXPECT_EQ(tree_listing(unit.root, "Garmin/POI"), outside);
}

TEST_F(AlsoSendTest, NoUnitIsOneLineAndTheListsStillConvert) {
    // A unit that was found but cannot be used comes with its own explanation, which goes to the
    // status lines unchanged.
    connected.unusable.push_back({folder / "OLD", "'OLD' is not a GPS unit Speedvane can use: x"});
    list("Fixed.csv", "-1.5,51.5,Camera@30\r\n");
    list("Mobile.csv", "-1.6,51.6,Van@40\r\n");
    model->invoke(WindowCommand::AlsoSendToUnit);

    model->invoke(WindowCommand::SelectAndConvert);

    EXPECT_TRUE(view.has_line("'OLD' is not a GPS unit Speedvane can use: x"));
    // Two lists are converted, but the missing unit is reported once for the run and not once for
    // each list.
    EXPECT_EQ(std::count(view.lines.begin(), view.lines.end(), gps_unit::no_unit_line()), 1);
    EXPECT_TRUE(fs::exists(lists / "Fixed.gpi"));
    EXPECT_TRUE(fs::exists(lists / "Mobile.gpx"));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(AlsoSendTest, OfSeveralUnitsTheUserPicksOne) {
    const GpsUnit first = connect("NUVI", "nüvi 2597");
    const GpsUnit second = connect("DRIVE", "Drive 61", "POI/Custom");
    list("Fixed.csv", "-1.5,51.5,Camera@30\r\n");
    model->invoke(WindowCommand::AlsoSendToUnit);
    // The choice counts from 0, so this picks the second unit. Its POI path differs from the first
    // one's, so a file sent to the wrong place would be noticed.
    dialogs.choice = 1;

    model->invoke(WindowCommand::SelectAndConvert);

    // The user is asked once, and each entry names the model, its POI folder and where the unit is
    // connected.
    ASSERT_EQ(dialogs.choices.size(), 1u);
    EXPECT_EQ(dialogs.choices[0],
              (std::vector<std::string>{"nüvi 2597 (Garmin/POI) at " + first.root.string(),
                                        "Drive 61 (POI/Custom) at " + second.root.string()}));
    EXPECT_TRUE(view.has_line("Sent 'Fixed.gpi' to Drive 61 (POI/Custom)"));
    EXPECT_TRUE(fs::exists(second.root / "POI/Custom/Fixed.gpi"));
    EXPECT_FALSE(fs::exists(first.poi_folder()));
}

TEST_F(AlsoSendTest, CancellingThePickSendsNothing) {
    const GpsUnit first = connect("NUVI", "nüvi 2597");
    const GpsUnit second = connect("DRIVE", "Drive 61");
    list("Fixed.csv", "-1.5,51.5,Camera@30\r\n");
    model->invoke(WindowCommand::AlsoSendToUnit);
    // An empty choice stands for the user cancelling the question.
    dialogs.choice.reset();

    model->invoke(WindowCommand::SelectAndConvert);

    EXPECT_TRUE(view.has_line("No GPS unit was chosen, so the GPI files stay beside the lists."));
    EXPECT_TRUE(fs::exists(lists / "Fixed.gpi"));
    EXPECT_FALSE(fs::exists(first.poi_folder()));
    EXPECT_FALSE(fs::exists(second.poi_folder()));
}

// A clock for the event loop's pace that moves on a quarter of a second at every reading, so
// that a search of a few turns outlasts the delay before the caption shows it.
EventPump::Clock::time_point quarter_seconds_apart() {
    // Atomic, so that readings from different threads would still each get a number of their own.
    // The fourth reading is one second, and time never repeats or goes back.
    static std::atomic<std::int64_t> readings{0};
    return EventPump::Clock::time_point(std::chrono::milliseconds(250) * ++readings);
}

TEST_F(AlsoSendTest, TheWindowIsServedWhileASlowUnitIsLookedAt) {
    const fs::path root = folder / "SLEEPY";
    make_fake_unit(root, device_xml("nüvi 2597", "Garmin/POI"));
    testing::SlowVolume volume(root);
    MainWindowModel::Seams with = searching_through(volume, {root});
    with.pump_clock = &quarter_seconds_apart;
    start_model(std::move(with));
    list("Fixed.csv", "-1.5,51.5,Camera@30\r\n");
    model->invoke(WindowCommand::AlsoSendToUnit);

    // The user closes the window while the volume sleeps, and it wakes some turns later.
    int turns_while_asleep = 0;
    bool close_refused = false;
    bool convert_refused = false;
    // Turns before the search has reached the volume are not counted. The first turn after that
    // tries to close the window and looks at the convert command, and the sixth wakes the volume.
    view.on_turn = [&] {
        if (!volume.looked_at()) {
            return;
        }
        if (++turns_while_asleep == 1) {
            close_refused = !model->request_close();
            convert_refused = !model->is_enabled(WindowCommand::SelectAndConvert);
        }
        if (turns_while_asleep == 6) {
            volume.wake();
        }
    };
    // Returns only when the whole run is over, so the checks below see its final state.
    model->invoke(WindowCommand::SelectAndConvert);

    // Only a turn of the event loop can wake the volume. A search made on the window's own thread
    // would block those turns, and the volume would give up waiting.
    EXPECT_FALSE(volume.gave_up()) << "the search held the window's thread";
    EXPECT_GE(turns_while_asleep, 6);
    EXPECT_TRUE(close_refused);
    EXPECT_TRUE(convert_refused);
    EXPECT_TRUE(view.has_line("The window will close when the conversion has finished."));
    EXPECT_TRUE(view.has_line("Sent 'Fixed.gpi' to nüvi 2597 (Garmin/POI)"));
    EXPECT_TRUE(view.closed) << "the held close, once the run had ended";
    const auto looking =
        std::find(view.captions.begin(), view.captions.end(), "Speedvane - Looking for GPS units");
    ASSERT_NE(looking, view.captions.end());
    // The search starts from the caption found above, so this demands that the plain caption comes
    // back after it, and one shown earlier does not count.
    EXPECT_NE(std::find(looking, view.captions.end(), "Speedvane"), view.captions.end());
    EXPECT_EQ(read_bytes(root / "Garmin/POI/Fixed.gpi"), read_bytes(lists / "Fixed.gpi"));
}

TEST_F(AlsoSendTest, TheMarkTakenOffDuringTheSearchSendsNothing) {
    const fs::path root = folder / "SLEEPY";
    make_fake_unit(root, device_xml("nüvi 2597", "Garmin/POI"));
    // With two units the user would normally be asked to pick one. That makes it visible if the
    // run goes on to the question after the mark is gone.
    make_fake_unit(folder / "OTHER", device_xml("Drive 61", "Garmin/POI"));
    testing::SlowVolume volume(root);
    start_model(searching_through(volume, {root, folder / "OTHER"}));
    list("Fixed.csv", "-1.5,51.5,Camera@30\r\n");
    model->invoke(WindowCommand::AlsoSendToUnit);
    view.on_turn = [&] {
        // The mark is tested as well, because a second invoke would check it again. Once it is
        // off, this branch is not entered any more, so the volume is woken exactly once.
        if (volume.looked_at() && model->is_checked(WindowCommand::AlsoSendToUnit)) {
            model->invoke(WindowCommand::AlsoSendToUnit);
            volume.wake();
        }
    };

    model->invoke(WindowCommand::SelectAndConvert);

    EXPECT_FALSE(volume.gave_up());
    EXPECT_TRUE(dialogs.choices.empty()) << "asked which of the two units";
    // The list is still converted and its GPI file stays beside it; only the sending is dropped.
    EXPECT_TRUE(fs::exists(lists / "Fixed.gpi"));
    EXPECT_FALSE(fs::exists(root / "Garmin/POI"));
    for (const std::string& line : view.lines) {
        EXPECT_EQ(line.find("Sent"), std::string::npos) << line;
    }
}

TEST_F(AlsoSendTest, AStopSignalEndsTheWaitForAUnitThatNeverAnswers) {
    const fs::path root = folder / "SLEEPY";
    make_fake_unit(root, device_xml("nüvi 2597", "Garmin/POI"));
    // The volume sleeps for 60 seconds, twice the time allowed below, so a run that waited for its
    // answer could not pass.
    testing::SlowVolume volume(root, std::chrono::seconds(60));
    start_model(searching_through(volume, {root}));
    list("Fixed.csv", "-1.5,51.5,Camera@30\r\n");
    model->invoke(WindowCommand::AlsoSendToUnit);

    // One SIGTERM while the search waits: a second would end the program by itself.
    const auto began = std::chrono::steady_clock::now();
    // The signal is raised in a child process, so it ends the child and not the test program. The
    // files are on disk, where the parent can look at them afterwards.
    const testing::ChildEnd end = testing::run_in_child([&] {
        bool raised = false;
        view.on_turn = [&] {
            if (volume.looked_at() && !raised) {
                raised = true;
                ::raise(SIGTERM);
            }
        };
        model->invoke(WindowCommand::SelectAndConvert);
        // Reached only if the run comes to an end by itself. The child would then exit normally,
        // and the check for SIGTERM below would fail.
        return 0;
    });
    const auto waited = std::chrono::steady_clock::now() - began;

    EXPECT_EQ(end.signal, SIGTERM);
    EXPECT_LT(waited, std::chrono::seconds(30)) << "the run waited for the unit to answer";
    EXPECT_TRUE(fs::exists(lists / "Fixed.csv"));
    // The search comes before the first conversion, so a run stopped while searching leaves the
    // list alone and writes no output.
    EXPECT_FALSE(fs::exists(lists / "Fixed.gpx"));
}

TEST_F(AlsoSendTest, WithTheMarkOffNoUnitIsLookedFor) {
    // A usable unit is connected, so it is the mark alone that keeps the run from searching and
    // sending.
    connect("NUVI", "nüvi 2597");
    list("Fixed.csv", "-1.5,51.5,Camera@30\r\n");
    model->invoke(WindowCommand::AlsoWriteGpi);

    model->invoke(WindowCommand::SelectAndConvert);

    EXPECT_EQ(searches, 0);
    EXPECT_TRUE(fs::exists(lists / "Fixed.gpi"));
    for (const std::string& line : view.lines) {
        EXPECT_EQ(line.find("Sent"), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace speedvane
