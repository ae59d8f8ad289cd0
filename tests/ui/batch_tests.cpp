// "Select and Convert Files" through the window: the status box, the grid and the commands
// during a run, and a close request that arrives while files are converted.
#include <QEvent>
#include <algorithm>

#include "window_fixture.h"

namespace speedvane::testing {
namespace {

// Each run happens inside the trigger() of menu_select_convert, which returns when the run is
// over. What holds during a run can therefore be seen from dialogs.on_message alone, which a list
// that fails sets off.
class BatchTest : public WindowTest {
  protected:
    // Point lists in a folder of their own, chosen in this order.
    void choose(std::initializer_list<std::pair<const char*, const char*>> lists) {
        for (const auto& [name, content] : lists) {
            // A list given nullptr is chosen but not written, which is how a test gets a "File not
            // found" in the middle of a run.
            if (content) {
                write_bytes(lists_folder / name, content);
            }
            chooser.chosen.push_back({(lists_folder / name).string(), name});
        }
    }

    // Apart from the folder with settings.ini and mph.csv, so a listing shows just the lists and
    // what the run made of them.
    ProgramFolder lists_folder{false};
};

// Counts as 3 items in the status box: the comment line is counted along with the two points.
constexpr const char* kThreeLines =
    "-1.5,51.5,\"Camera@30\",\"High Street\"\r\n"
    ";a comment\r\n"
    "-1.6,51.6,Other\r\n";
constexpr const char* kTwoLines = "-1.7,51.7,Fixed@40\r\n-1.8,51.8,Point\r\n";

TEST_F(BatchTest, TwoFilesLeaveTheStatusBoxAsListed) {
    start_window();
    choose({{"A.csv", kThreeLines}, {"B.csv", kTwoLines}});
    // The box may already hold text from the start, so the exact comparison is of what the run
    // appends.
    const std::string before = status_text();

    item("menu_select_convert")->trigger();

    EXPECT_EQ(status_text(), before +
                                 "Started converting at 21/12/2026 08:00:00 UTC...\n"
                                 "\n"
                                 "Converting 2 files ...\n"
                                 "Converted 'A.csv' - 3 Items\n"
                                 "Converted 'B.csv' - 2 Items\n"
                                 "2 of 2 lists converted\n"
                                 "\n"
                                 "Finished converting at 21/12/2026 08:00:05 UTC.\n");
    // The list keeps its whole name under the added ending: A.csv becomes A.csv.old, beside the
    // new A.gpx.
    for (const char* name : {"A", "B"}) {
        EXPECT_TRUE(std::filesystem::exists(lists_folder / (std::string(name) + ".gpx"))) << name;
        EXPECT_TRUE(std::filesystem::exists(lists_folder / (std::string(name) + ".csv.old")))
            << name;
    }
    // GoogleTest evaluates the streamed part only when the check fails, so messages[0] is not read
    // while the list is empty.
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages[0].text;
    EXPECT_EQ(window->windowTitle(), "Speedvane");
}

TEST_F(BatchTest, CancelledDialogLogsNothing) {
    start_window();
    const std::string before = status_text();
    // Nothing was put into chooser.chosen, so the dialog comes back without a file, as when
    // cancelled; the count of 1 below proves that it was shown at all.
    item("menu_select_convert")->trigger();
    EXPECT_EQ(chooser.shown, 1);
    EXPECT_EQ(status_text(), before);
    EXPECT_TRUE(grid()->isEnabled());
    EXPECT_TRUE(item("menu_select_convert")->isEnabled());
}

TEST_F(BatchTest, GridAndRunCommandsAreDisabledWhileFilesConvert) {
    start_window();
    // The missing middle file shows the conversion's error box in the middle of the run.
    choose({{"A.csv", kThreeLines}, {"Missing.csv", nullptr}, {"B.csv", kTwoLines}});
    struct Seen {
        bool grid, select_convert, mph, kph, save_values, alert_standard, alert_always, exit;
    };
    // The states are copied during the run and checked after it, when the items themselves have
    // already changed back.
    std::vector<Seen> seen;
    dialogs.on_message = [&] {
        seen.push_back({grid()->isEnabled(), item("menu_select_convert")->isEnabled(),
                        item("menu_mph")->isEnabled(), item("menu_kph")->isEnabled(),
                        item("menu_save_values")->isEnabled(),
                        item("menu_alert_standard")->isEnabled(),
                        item("menu_alert_always")->isEnabled(), item("menu_exit")->isEnabled()});
    };

    item("menu_select_convert")->trigger();

    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, "An error has occured");
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Critical);
    // One failing list gives one box and so one snapshot; the assertion also guards the seen[0]
    // reads below.
    ASSERT_EQ(seen.size(), 1u);
    // The grid and the commands that would change the table or start a second run are off, while
    // saving, the alert marks and Exit stay usable.
    EXPECT_FALSE(seen[0].grid);
    EXPECT_FALSE(seen[0].select_convert);
    EXPECT_FALSE(seen[0].mph);
    EXPECT_FALSE(seen[0].kph);
    EXPECT_TRUE(seen[0].save_values);
    EXPECT_TRUE(seen[0].alert_standard);
    EXPECT_TRUE(seen[0].alert_always);
    EXPECT_TRUE(seen[0].exit);

    EXPECT_TRUE(
        status_text().ends_with("Converted 'A.csv' - 3 Items\n"
                                "Not converted 'Missing.csv': File not found\n"
                                "Converted 'B.csv' - 2 Items\n"
                                "2 of 3 lists converted\n\n"
                                "Finished converting at 21/12/2026 08:00:05 UTC.\n"))
        << status_text();
    // A run with a failed list must give back everything it disabled, just as one without
    // failures.
    EXPECT_TRUE(grid()->isEnabled());
    for (const char* name : {"menu_select_convert", "menu_mph", "menu_kph"}) {
        EXPECT_TRUE(item(name)->isEnabled()) << name;
    }
}

// Two lists with one output name in one run, chosen in the dialog with Also Write GPI: the
// second fails before anything is replaced, and the pair is the first list's.
TEST_F(BatchTest, ASecondListOfTheSameOutputNameFailsAndKeepsItsName) {
    start_window();
    item("menu_also_gpi")->trigger();
    choose({{"Fixed.csv", kThreeLines}, {"Fixed.txt", kTwoLines}});

    item("menu_select_convert")->trigger();

    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              "Error : File already exists: 'Fixed.gpx' was written from 'Fixed.csv' in this run: "
              "give 'Fixed.txt' another name and convert it again");
    EXPECT_NE(status_text().find("Converted 'Fixed.csv' - 3 Items\n"), std::string::npos)
        << status_text();
    // The whole folder is compared, so a leftover file would fail the test too. Fixed.csv has
    // moved to Fixed.csv.old, while Fixed.txt keeps its name because it was not converted.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(lists_folder.path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"Fixed.csv.old", "Fixed.gpi", "Fixed.gpx", "Fixed.txt"}));
    // Camera@30 stands in the first list alone, so finding it shows that the second list did not
    // overwrite the GPX.
    EXPECT_NE(lists_folder.read("Fixed.gpx").find("Camera@30"), std::string::npos);
    // The GPI shows the name without its speed tag, which the speed alert carries.
    EXPECT_NE(lists_folder.read("Fixed.gpi").find("Camera"), std::string::npos);
    EXPECT_EQ(lists_folder.read("Fixed.txt"), kTwoLines);
}

// A distance in the table that is no number fails each list that reaches its row, and the
// error box of each names the list with the row, so that a batch's boxes tell which list met
// it; the lists that need other rows still convert.
TEST_F(BatchTest, ABadDistanceInTheTableNamesTheListThatMetIt) {
    // Written before start_window(), so that the window starts with this table. The second row's
    // distance has a letter O in place of the first zero; the Fixed@40 point of Fixed B.csv leads
    // to that row, and Fixed A.csv has no 40.
    folder.write("mph.csv",
                 "\"Fixed\",\"30\",\"100\",\"2\"\r\n\"Fixed\",\"40\",\"4O0\",\"7\"\r\n"
                 "\"Unknown\",\"Unknown\",\"300\",\"\"\r\n");
    start_window();
    choose({{"Fixed A.csv", kThreeLines}, {"Fixed B.csv", kTwoLines}});

    item("menu_select_convert")->trigger();

    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              "Error : Type mismatch in row 2 of 'mph.csv' while converting 'Fixed B.csv': the "
              "distance '4O0' is not a number: type a number into that row of the table, or "
              "correct the file");
    EXPECT_TRUE(
        status_text().ends_with("Converted 'Fixed A.csv' - 3 Items\n"
                                "Not converted 'Fixed B.csv': Type mismatch in row 2 of "
                                "'mph.csv'\n"
                                "1 of 2 lists converted\n\n"
                                "Finished converting at 21/12/2026 08:00:05 UTC.\n"))
        << status_text();
    // The failed list still has its own name and its bytes, ready to be converted again.
    EXPECT_EQ(lists_folder.read("Fixed B.csv"), kTwoLines);
}

TEST_F(BatchTest, DisabledGridTakesNoKeys) {
    start_window();
    choose({{"A.csv", kThreeLines}, {"Missing.csv", nullptr}});
    std::string distance_after_key;
    // The key has to be sent from inside the error box, while the run still has the grid disabled;
    // after trigger() the grid would accept it.
    dialogs.on_message = [&] {
        type_into(1, 2, Qt::Key_9);
        distance_after_key = shown_cell(1, 2);
    };
    item("menu_select_convert")->trigger();
    EXPECT_EQ(distance_after_key, "110");  // row 1 of the delivered mph.csv, untouched
    EXPECT_FALSE(window->unsaved_edits());
}

// A pump clock that moves on one millisecond at every reading.
int pump_clock_reads = 0;
// The count goes up after it is read: the first reading gives 0 ms, the second 1 ms. The time thus
// depends on the number of readings and not on the machine's speed.
EventPump::Clock::time_point millisecond_per_reading() {
    return EventPump::Clock::time_point(std::chrono::milliseconds(pump_clock_reads++));
}

// Records every caption the window is given.
class CaptionRecorder : public QObject {
  public:
    std::vector<std::string> captions;

  protected:
    // Qt sends this event after the title is set, so windowTitle() is already the new caption.
    // Returning false lets the window handle the event as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowTitleChange) {
            captions.push_back(static_cast<QWidget*>(watched)->windowTitle().toStdString());
        }
        return false;
    }
};

TEST_F(BatchTest, FileOfMoreThanASecondShowsItsProgressInTheCaption) {
    // The counter is global and outlives a test, so it is set back for a run that repeats this
    // one.
    pump_clock_reads = 0;
    make_window(&millisecond_per_reading);
    window->form_load();
    // The clock is read every eighth line, so 20000 lines take 2.5 s on this clock and the
    // progress shows from about 40% on.
    std::string long_list;
    for (int line = 0; line < 20000; ++line) {
        long_list += "-1.5,51.5,Camera@30\r\n";
    }
    // choose() writes the text to the file before it returns, so the pointer into long_list is not
    // needed afterwards. Short.csv is far too short to reach a second, and a progress caption for
    // it would fail in the else branch below.
    choose({{"Long.csv", long_list.c_str()}, {"Short.csv", kTwoLines}});
    CaptionRecorder recorder;
    // Installed after form_load(), so captions set while the window starts are not recorded.
    window->installEventFilter(&recorder);

    item("menu_select_convert")->trigger();

    std::vector<int> percents;
    // Counts the plain captions seen so far; a progress caption after the first of them means that
    // progress was shown too late.
    std::size_t back_to_plain = 0;
    for (const std::string& caption : recorder.captions) {
        if (caption.starts_with("Speedvane - Long.csv ") && caption.ends_with("%")) {
            EXPECT_EQ(back_to_plain, 0u) << "progress after the file was done: " << caption;
            // The prefix "Speedvane - Long.csv " is 21 characters long, so the rest is for example
            // "40%", and stoi stops at the percent sign.
            percents.push_back(std::stoi(caption.substr(21)));
        } else {
            EXPECT_EQ(caption, "Speedvane");
            ++back_to_plain;
        }
    }
    // front() and back() of an empty vector are undefined, so the test must stop here if no
    // progress was shown.
    ASSERT_FALSE(percents.empty());
    // One second is 1000 readings, or 8000 of the 20000 lines, which is 40%; the bounds leave 5
    // points either way.
    EXPECT_GE(percents.front(), 35);
    EXPECT_LE(percents.front(), 45);
    EXPECT_GE(percents.back(), 99);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_GE(back_to_plain, 1u);
    EXPECT_EQ(window->windowTitle(), "Speedvane");
    EXPECT_TRUE(
        status_text().ends_with("Converting 2 files ...\n"
                                "Converted 'Long.csv' - 20000 Items\n"
                                "Converted 'Short.csv' - 2 Items\n"
                                "2 of 2 lists converted\n\n"
                                "Finished converting at 21/12/2026 08:00:05 UTC.\n"))
        << status_text();
}

// One way for a held close to end: whether the table was edited, how the question is answered, and
// whether the window is then closed.
struct HeldCloseCase {
    const char* name;
    bool edited;
    bool answer_yes;
    bool closed;
    // GoogleTest finds this by the argument's type and prints the case by its name instead of its
    // raw bytes.
    friend void PrintTo(const HeldCloseCase& c, std::ostream* os) { *os << c.name; }
};

class HeldCloseTest : public BatchTest, public ::testing::WithParamInterface<HeldCloseCase> {};

TEST_P(HeldCloseTest, CloseDuringARunIsCarriedOutWhenTheRunEnds) {
    const HeldCloseCase& c = GetParam();
    start_window();
    if (c.edited) {
        // A changed cell leaves an unsaved edit, which makes the close ask its question.
        type_into(1, 2, Qt::Key_1);
    }
    dialogs.answer_yes = c.answer_yes;
    choose({{"A.csv", kThreeLines}, {"Missing.csv", nullptr}, {"B.csv", kTwoLines}});
    // Both start with values that fail the checks below, so a callback that never ran cannot pass
    // unnoticed.
    bool closed_during_run = true;
    std::size_t questions_during_run = 99;
    dialogs.on_message = [&] {
        window->close();
        window->close();  // a second request is held as well, and logged once
        closed_during_run = !window->isVisible();
        questions_during_run = dialogs.questions.size();
    };

    item("menu_select_convert")->trigger();

    EXPECT_FALSE(closed_during_run);
    EXPECT_EQ(questions_during_run, 0u);
    // The notice stands once, between the failed list and B.csv: the request neither stops the run
    // nor skips the remaining list.
    EXPECT_TRUE(
        status_text().ends_with("Not converted 'Missing.csv': File not found\n"
                                "The window will close when the conversion has finished.\n"
                                "Converted 'B.csv' - 2 Items\n"
                                "2 of 3 lists converted\n\n"
                                "Finished converting at 21/12/2026 08:00:05 UTC.\n"))
        << status_text();
    // The question waits for the end of the run and is asked once despite two requests; without
    // edits it is not asked.
    EXPECT_EQ(dialogs.questions.size(), c.edited ? 1u : 0u);
    // Expected in all three cases, also where the answer No keeps the window open.
    EXPECT_EQ(folder.read("settings.ini"), "units=mph\r\nalways=False\r\n");
    EXPECT_EQ(window->isVisible(), !c.closed);
    EXPECT_TRUE(std::filesystem::exists(lists_folder / "B.gpx"));
}

// The first case gets no question, so its answer has no effect. The names become part of the test
// names, where GoogleTest takes letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Held, HeldCloseTest,
                         ::testing::Values(HeldCloseCase{"without_edits", false, true, true},
                                           HeldCloseCase{"edits_answered_no", true, false, false},
                                           HeldCloseCase{"edits_answered_yes", true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace speedvane::testing
