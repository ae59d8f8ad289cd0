// Close (Exit and the close box): the question with unsaved edits, the settings save on every
// attempt, No keeping the window.
#include "window_fixture.h"

namespace speedvane::testing {
namespace {

// Closes a started window by either route and checks three results: the question asked, the bytes
// of settings.ini and whether the window survives. Each parameter case first changes both settings
// and may make an edit, so one body covers all five combinations. The answer has to be placed in
// the fake dialogs before the close, because the question is answered during that call. A separate
// test refuses two closes in a row.
constexpr const char* kExitQuestion = "You have unsaved edits - are you sure you want to exit?";

struct CloseCase {
    const char* name;
    bool edited;
    bool answer_yes;
    bool through_exit;  // the Exit item, otherwise a close request as from the close box
    bool asked;
    bool closed;
    friend void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }
};

class CloseTest : public WindowTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseTest, WritesTheSettingsWhateverTheAnswer) {
    const CloseCase& c = GetParam();
    start_window();
    item("menu_kph")->trigger();
    item("menu_alert_always")->trigger();
    if (c.edited) {
        type_into(1, 3, Qt::Key_Backspace);
        ASSERT_TRUE(window->unsaved_edits());
    }
    // Read after the optional edit, so the comparison at the end shows that a refused close left
    // the typed change in the cell.
    const std::string edited_time = shown_cell(1, 3);
    dialogs.answer_yes = c.answer_yes;
    // Without this check, a file already written by the two menu commands would satisfy the
    // content check below and hide a close that writes nothing.
    ASSERT_FALSE(std::filesystem::exists(folder / "settings.ini"));

    if (c.through_exit) {
        item("menu_exit")->trigger();
    } else {
        window->close();
    }

    EXPECT_EQ(dialogs.questions,
              c.asked ? std::vector<std::string>{kExitQuestion} : std::vector<std::string>{});
    EXPECT_EQ(folder.read("settings.ini"), "units=kph\r\nalways=True\r\n");
    EXPECT_EQ(window->isVisible(), !c.closed);
    if (!c.closed) {
        EXPECT_TRUE(window->unsaved_edits());
        EXPECT_EQ(shown_cell(1, 3), edited_time);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Close, CloseTest,
    ::testing::Values(CloseCase{"without_edits", false, true, false, false, true},
                      CloseCase{"edits_answered_no", true, false, false, true, false},
                      CloseCase{"edits_answered_yes", true, true, false, true, true},
                      CloseCase{"exit_with_edits_answered_no", true, false, true, true, false},
                      CloseCase{"exit_with_edits_answered_yes", true, true, true, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, EveryRefusedCloseWritesTheSettingsAgain) {
    start_window();
    type_into(1, 2, Qt::Key_5);
    dialogs.answer_yes = false;
    window->close();
    ASSERT_EQ(folder.read("settings.ini"), "units=mph\r\nalways=False\r\n");
    // A setting changes between the two refusals so that the second write can be told from the
    // first: always=False has to become always=True.
    item("menu_alert_always")->trigger();
    window->close();
    EXPECT_EQ(folder.read("settings.ini"), "units=mph\r\nalways=True\r\n");
    EXPECT_EQ(dialogs.questions.size(), 2u);
    EXPECT_TRUE(window->isVisible());
}

}  // namespace
}  // namespace speedvane::testing
