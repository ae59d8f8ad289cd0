// Start-up: settings file, the two status lines, the table of the current units, shown window.
#include <QCoreApplication>
#include <QtTest/QTest>
#include <optional>

#include "common/program_identity.h"
#include "window/about_text.h"
#include "window_fixture.h"

namespace speedvane::testing {
namespace {

// Both tests compare the whole status text with this, so one more or one fewer status line at
// start fails them.
const std::string kOpeningLines = std::string(kProgramTitle) + " " + attribution_notice() + "\n\n";

struct StartupCase {
    const char* name;
    // With nullopt the test writes no settings.ini, and the case expects mph with standard alerts.
    std::optional<std::string> settings_file;
    std::string units;
    bool mph_checked;
    bool kph_checked;
    bool always_checked;
    std::string speed_title;
    std::string first_row;  // type, speed and distance of data row 1, from that unit file
    // GoogleTest finds this by argument-dependent lookup and prints the case's name; without it a
    // failure would show the struct's raw bytes.
    friend void PrintTo(const StartupCase& c, std::ostream* os) { *os << c.name; }
};

// Adding the parameter interface to the window fixture lets TEST_P and TEST_F share it; GetParam()
// is valid only in the TEST_P.
class StartupTest : public WindowTest, public ::testing::WithParamInterface<StartupCase> {};

TEST_P(StartupTest, ReadsSettingsThenLogsThenLoadsTheTable) {
    const StartupCase& c = GetParam();
    // Written before start_window(), since the settings are read during start-up.
    if (c.settings_file) {
        folder.write("settings.ini", *c.settings_file);
    }
    start_window();

    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->settings().units, c.units);
    EXPECT_EQ(item("menu_mph")->isChecked(), c.mph_checked);
    EXPECT_EQ(item("menu_kph")->isChecked(), c.kph_checked);
    EXPECT_EQ(item("menu_alert_always")->isChecked(), c.always_checked);
    EXPECT_EQ(item("menu_alert_standard")->isChecked(), !c.always_checked);
    EXPECT_EQ(status_text(), kOpeningLines);
    EXPECT_EQ(grid()->model()->headerData(1, Qt::Horizontal).toString().toStdString(),
              c.speed_title);
    // Both unit files begin with type Fixed and speed 5, so only the distance tells which was
    // loaded: "Fixed,5,110" for mph, "Fixed,5,21" for kph.
    EXPECT_EQ(shown_cell(1, 0) + "," + shown_cell(1, 1) + "," + shown_cell(1, 2), c.first_row);
    // Filling the table at start must not count as an edit by the user.
    EXPECT_FALSE(window->unsaved_edits());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(dialogs.questions.empty());
}

// The case names become test name suffixes, so they must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Settings, StartupTest,
    ::testing::Values(StartupCase{"no_settings_file", std::nullopt, "mph", true, false, false,
                                  "Speed (MPH)", "Fixed,5,110"},
                      StartupCase{"kph_always", "units=kph\r\nalways=True\r\n", "kph", false, true,
                                  true, "Speed (KPH)", "Fixed,5,21"},
                      StartupCase{"mph_standard", "units=mph\r\nalways=False\r\n", "mph", true,
                                  false, false, "Speed (MPH)", "Fixed,5,110"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupTest, MissingUnitFileIsReportedOverTheShownWindowWithItsPath) {
    // The settings choose kph so that the file removed next is the one start-up needs.
    folder.write("settings.ini", "units=kph\r\nalways=False\r\n");
    std::filesystem::remove(folder / "kph.csv");
    bool visible_at_message = false;
    std::string status_at_message;
    // Set before the window is made, and records the state at the moment the box opens; checks
    // made after the wait could not tell what was already there.
    dialogs.on_message = [&] {
        visible_at_message = window->isVisible();
        status_at_message = status_text();
    };
    make_window();
    window->form_load();
    // The table is in place before the window shows; the box waits for the window.
    EXPECT_TRUE(window->isVisible());
    // No rows, yet the headings are those of kph: they follow the units setting, not the file's
    // contents.
    EXPECT_EQ(grid()->model()->rowCount(), 0);
    EXPECT_EQ(grid()->model()->headerData(2, Qt::Horizontal).toString(), "Distance (Meters)");
    EXPECT_TRUE(dialogs.messages.empty());

    // The box comes when the window is first exposed on the screen.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialogs.messages.empty(); }, 2000));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Critical);
    EXPECT_EQ(dialogs.messages[0].text,
              "The alert table could not be loaded.\nFile not found: cannot open '" +
                  (folder / "kph.csv").string() +
                  "': No such file or directory: reinstall Speedvane to get its tables back");
    EXPECT_TRUE(visible_at_message);
    // The opening lines are logged before the box opens, and the failure itself adds no status
    // line.
    EXPECT_EQ(status_at_message, kOpeningLines);
}

}  // namespace
}  // namespace speedvane::testing
