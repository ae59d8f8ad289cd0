// File > Also Write GPI: a check mark of its own, remembered in settings.ini only while checked.
#include "window_fixture.h"

namespace speedvane::testing {
namespace {

// Switches the mark on and off again in one window, and closes it after each change to look at
// settings.ini. An unchecked mark leaves no gpi line at all, rather than gpi=False.
TEST_F(WindowTest, AlsoWriteGpiTogglesAndIsRememberedOnlyWhileChecked) {
    start_window();
    QAction* gpi = item("menu_also_gpi");
    ASSERT_FALSE(gpi->isChecked());
    gpi->trigger();
    EXPECT_TRUE(gpi->isChecked());
    EXPECT_TRUE(window->settings().menu_also_gpi);
    EXPECT_FALSE(item("menu_alert_always")->isChecked()) << "the other marks stay";
    window->close();
    EXPECT_EQ(folder.read("settings.ini"), "units=mph\r\nalways=False\r\ngpi=True\r\n");

    window->show();  // a closed window gets no second close event
    gpi->trigger();
    EXPECT_FALSE(gpi->isChecked());
    EXPECT_FALSE(window->settings().menu_also_gpi);
    window->close();
    EXPECT_EQ(folder.read("settings.ini"), "units=mph\r\nalways=False\r\n");
}

// All three values differ from those the first test finds without a prepared file, so a window
// that ignored the file would fail here.
TEST_F(WindowTest, AlsoWriteGpiIsCheckedAtStartFromTheSettingsFile) {
    folder.write("settings.ini", "units=kph\r\nalways=True\r\ngpi=True\r\n");
    start_window();
    EXPECT_TRUE(item("menu_also_gpi")->isChecked());
    EXPECT_TRUE(item("menu_alert_always")->isChecked());
    EXPECT_TRUE(item("menu_kph")->isChecked());
}

TEST_F(WindowTest, AConversionWithAlsoWriteGpiWritesBothFiles) {
    start_window();
    ProgramFolder lists(false);
    write_bytes(lists / "Fixed.csv", "-1.5,51.5,Camera@30,High Street\r\n");
    chooser.chosen.push_back({(lists / "Fixed.csv").string(), "Fixed.csv"});
    item("menu_also_gpi")->trigger();

    item("menu_select_convert")->trigger();

    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages[0].text;
    EXPECT_NE(status_text().find("Converted 'Fixed.csv' - 1 Items\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(lists / "Fixed.gpx"));
    const std::string gpi = read_bytes(lists / "Fixed.gpi");
    EXPECT_EQ(gpi.substr(8, 8), "GRMREC00");
    // Shown without its speed tag: the speed alert carries it.
    EXPECT_NE(gpi.find("Camera"), std::string::npos);
    EXPECT_EQ(gpi.find("Camera@30"), std::string::npos);
}

// A BMP beside the list that is no icon: the status box shows why, on the line after the
// Converted line, and the list converts with the delivered icon.
TEST_F(WindowTest, AnUnusableIconSaysWhyInTheStatusBox) {
    start_window();
    ProgramFolder lists(false);
    write_bytes(lists / "Fixed.csv", "-1.5,51.5,Camera@30,High Street\r\n");
    write_bytes(lists / "Fixed.bmp", "not a bitmap");
    chooser.chosen.push_back({(lists / "Fixed.csv").string(), "Fixed.csv"});
    item("menu_also_gpi")->trigger();

    item("menu_select_convert")->trigger();

    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages[0].text;
    EXPECT_NE(status_text().find("Converted 'Fixed.csv' - 1 Items\n"
                                 "The icon 'Fixed.bmp' was not used: it is not a BMP file; "
                                 "'Fixed.gpi' has the delivered icon\n"),
              std::string::npos)
        << status_text();
    EXPECT_TRUE(std::filesystem::exists(lists / "Fixed.gpi"));
}

}  // namespace
}  // namespace speedvane::testing
