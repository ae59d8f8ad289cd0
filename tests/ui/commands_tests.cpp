// The Units and Alert Type commands, Save Values and the About box.
#include <QtTest/QTest>

#include "window_fixture.h"

namespace speedvane::testing {
namespace {

// Triggers menu items by name and compares the recorded dialogs, the settings, the menu marks, the
// grid and the files on disk. The units cases share one body that derives its expectations from
// the units and from whether the edit survived. Answers are set on the fake dialogs before an item
// is triggered, since the question is raised within the trigger. Save Values is run with both
// answers against the unit file, and the About text is compared whole.
constexpr const char* kSwapQuestion = "You have unsaved edits - do you want to swap units?";

struct UnitsCase {
    const char* name;
    bool edited;  // a digit typed into row 1's distance before the command
    bool answer_yes;
    const char* item;  // the Units item chosen
    bool asked;
    std::string units_after;
    bool edit_kept;
    friend void PrintTo(const UnitsCase& c, std::ostream* os) { *os << c.name; }
};

class UnitsSwitchTest : public WindowTest, public ::testing::WithParamInterface<UnitsCase> {};

TEST_P(UnitsSwitchTest, AsksOnlyWithUnsavedEditsAndReloadsOnYes) {
    const UnitsCase& c = GetParam();
    start_window();
    if (c.edited) {
        // The typed digit is appended to the loaded distance: 110 followed by 7 shows as 1107, a
        // value that neither unit table gives for this row.
        type_into(1, 2, Qt::Key_7);
        ASSERT_EQ(shown_cell(1, 2), "1107");
    }
    dialogs.answer_yes = c.answer_yes;
    item(c.item)->trigger();

    EXPECT_EQ(dialogs.questions,
              c.asked ? std::vector<std::string>{kSwapQuestion} : std::vector<std::string>{});
    EXPECT_EQ(window->settings().units, c.units_after);
    const bool mph = c.units_after == "mph";
    EXPECT_EQ(item("menu_mph")->isChecked(), mph);
    EXPECT_EQ(item("menu_kph")->isChecked(), !mph);
    EXPECT_EQ(window->unsaved_edits(), c.edit_kept);
    EXPECT_EQ(grid()->model()->headerData(2, Qt::Horizontal).toString().toStdString(),
              mph ? "Distance (Feet)" : "Distance (Meters)");
    // Three outcomes are told apart by one cell: a kept edit shows 1107, a freshly loaded mph
    // table 110 and a kph table 21.
    const std::string first_distance = c.edit_kept ? "1107" : (mph ? "110" : "21");
    EXPECT_EQ(shown_cell(1, 2), first_distance);
    EXPECT_TRUE(status_text().ends_with("\n\n")) << "a units switch writes no status line";
}

// Choosing the item that is already checked counts as a reload. With edits answered yes, mph stays
// selected but the cell goes from 1107 back to 110; answered no, it stays 1107.
INSTANTIATE_TEST_SUITE_P(
    Units, UnitsSwitchTest,
    ::testing::Values(
        UnitsCase{"kph_without_edits", false, true, "menu_kph", false, "kph", false},
        UnitsCase{"kph_edits_answered_no", true, false, "menu_kph", true, "mph", true},
        UnitsCase{"kph_edits_answered_yes", true, true, "menu_kph", true, "kph", false},
        UnitsCase{"checked_item_again_without_edits", false, true, "menu_mph", false, "mph", false},
        UnitsCase{"checked_item_again_answered_no", true, false, "menu_mph", true, "mph", true},
        UnitsCase{"checked_item_again_answered_yes", true, true, "menu_mph", true, "mph", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, AlertTypeMarksAreExclusiveAndChoosingTheCheckedItemKeepsIt) {
    start_window();
    struct Step {
        const char* item;
        bool always_after;
    };
    // The first and third steps choose the item that is already checked, where a plain checkable
    // action would switch its mark off. The other two steps move the mark in each direction.
    for (const Step step : {Step{"menu_alert_standard", false}, Step{"menu_alert_always", true},
                            Step{"menu_alert_always", true}, Step{"menu_alert_standard", false}}) {
        item(step.item)->trigger();
        EXPECT_EQ(item("menu_alert_always")->isChecked(), step.always_after) << step.item;
        EXPECT_EQ(item("menu_alert_standard")->isChecked(), !step.always_after) << step.item;
        EXPECT_EQ(window->settings().menu_alert_always, step.always_after) << step.item;
    }
    EXPECT_TRUE(dialogs.questions.empty());
    EXPECT_FALSE(std::filesystem::exists(folder / "settings.ini"))
        << "the choice reaches the settings file at the next close, not before";
}

TEST_F(WindowTest, SaveValuesAnsweredYesWritesTheEditedTableToTheUnitFile) {
    // The input mixes quoted and bare fields and odd capitals, so the expected output also shows
    // that saving rewrites untouched rows: every field gets quotes and "FIXED camera" becomes
    // "Fixed Camera".
    folder.write("mph.csv", "\"FIXED camera\",\"30\",\"660\",\"15\"\r\nMobile,60,1320,15\r\n");
    start_window();
    type_into(2, 3, Qt::Key_0);  // time 150 s, so distance 13200 ft at 60 mph
    ASSERT_TRUE(window->unsaved_edits());

    item("menu_save_values")->trigger();

    EXPECT_EQ(dialogs.questions,
              std::vector<std::string>{"Are you sure you want to save the current mph values as "
                                       "default?"});
    // 60 mph is 88 feet per second, so 150 s gives 13200 feet in the second row. The first row
    // keeps its 660 and 15.
    EXPECT_EQ(folder.read("mph.csv"),
              "\"Fixed Camera\",\"30\",\"660\",\"15\"\r\n\"Mobile\",\"60\",\"13200\",\"150\"\r\n");
    EXPECT_FALSE(window->unsaved_edits());
}

TEST_F(WindowTest, SaveValuesAnsweredNoLeavesFileAndFlag) {
    start_window();
    // Read before the edit, so that any write caused by the refused save would show as a
    // difference.
    const std::string before = folder.read("mph.csv");
    type_into(1, 2, Qt::Key_1);
    dialogs.answer_yes = false;

    item("menu_save_values")->trigger();

    EXPECT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(folder.read("mph.csv"), before);
    EXPECT_TRUE(window->unsaved_edits());
}

TEST_F(WindowTest, AboutBoxShowsTheVersionRecordAndTheAttribution) {
    start_window();
    item("menu_aboutSpeedvane")->trigger();

    // Fatal on purpose: the next line indexes the first message, which must exist.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    const FakeDialogs::Shown& box = dialogs.messages[0];
    EXPECT_EQ(box.title, "About");
    EXPECT_EQ(box.icon, MessageIcon::Information);
    EXPECT_EQ(box.text,
              "Speedvane. V1.1.2\r\n"
              "\r\n"
              "Speedvane is written and maintained by the Speedvane developers.\r\n"
              "\r\n"
              "Suggestions and error reports are welcome: please send them to "
              "speedvane@example.org\r\n"
              "\r\n");
}

}  // namespace
}  // namespace speedvane::testing
