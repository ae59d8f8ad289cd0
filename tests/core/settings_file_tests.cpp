#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/settings_file.h"
#include "support/temp_folder.h"

namespace speedvane {
namespace {

using testing::read_bytes;

struct SettingsCase {
    const char* name;
    std::string file;
    WindowSettings expected;
};

WindowSettings settings(std::string units, bool mph, bool kph, bool standard, bool always) {
    return WindowSettings{std::move(units), mph, kph, standard, always};
}

TEST(LoadSettings, Entries) {
    const WindowSettings first_start;
    const std::vector<SettingsCase> cases = {
        {"as written", "units=kph\r\nalways=True\r\n", settings("kph", false, true, false, true)},
        {"one line, two entries", "units=kph,always=True",
         settings("kph", false, true, false, true)},
        {"always False", "always=False\r\n", first_start},
        {"keys are case-sensitive", "Units=kph\r\nALWAYS=True\r\n", first_start},
        {"blank belongs to the key", "units = kph\r\n", first_start},
        {"lower-case true changes nothing", "always=true\r\n", first_start},
        {"value ends at a second =", "units=kph=mph\r\n",
         settings("kph", false, true, true, false)},
        {"blank lines skipped", "\r\n\r\nunits=kph\r\n\r\n",
         settings("kph", false, true, true, false)},
        {"last entry counts", "units=kph\r\nunits=mph\r\n", first_start},
        {"units without = ends the reading", "units=kph\r\nunits\r\nalways=True\r\n",
         settings("kph", true, false, true, false)},
        {"always without = drops the alert type", "always=True\r\nalways\r\n", first_start},
        {"other key without = is ignored", "colour\r\nunits=kph\r\n",
         settings("kph", false, true, true, false)},
        {"upper-case units", "units=MPH\r\n", settings("MPH", true, false, true, false)},
        {"empty units", "units=\r\nalways=True\r\n", settings("", true, false, false, true)},
        {"path as units is kept as text", "units=../x\r\n",
         settings("../x", true, false, true, false)},
        {"quoted entry", "\"units=kph\"\r\n", settings("kph", false, true, true, false)},
        {"garbage", "\x01\xFF\xFE,,==,\"", first_start},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempFolder folder;
        folder.write("settings.ini", c.file);
        WindowSettings state;
        load_settings(folder.path(), state);
        EXPECT_EQ(state, c.expected);
    }
}

TEST(LoadSettings, MissingFileLeavesTheFirstStart) {
    testing::TempFolder folder;
    WindowSettings state;
    load_settings(folder.path(), state);
    EXPECT_EQ(state, WindowSettings{});
}

TEST(SaveSettings, WritesTwoLinesAndReadsBack) {
    testing::TempFolder folder;
    const WindowSettings state = settings("kph", false, true, false, true);
    ASSERT_TRUE(save_settings(folder.path(), state));
    EXPECT_EQ(read_bytes(folder / "settings.ini"), "units=kph\r\nalways=True\r\n");
    WindowSettings again;
    load_settings(folder.path(), again);
    EXPECT_EQ(again, state);

    ASSERT_TRUE(save_settings(folder.path(), settings("MPH", true, false, true, false)));
    EXPECT_EQ(read_bytes(folder / "settings.ini"), "units=MPH\r\nalways=False\r\n");
    EXPECT_EQ(folder.listing(), "settings.ini\n");
}

TEST(SaveSettings, AFailedSaveLeavesThePreviousFile) {
    testing::TempFolder folder;
    folder.write("settings.ini", "units=kph\r\nalways=True\r\n");
    // A settings.ini that is a folder with content cannot be replaced: root meets that too.
    testing::TempFolder other;
    std::filesystem::create_directories(other / "settings.ini" / "x");
    EXPECT_FALSE(save_settings(other.path(), WindowSettings{}));
    EXPECT_TRUE(std::filesystem::is_directory(other / "settings.ini"));
    EXPECT_EQ(other.listing(), "settings.ini\n");
    if (!testing::running_as_root()) {
        std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::remove);
        EXPECT_FALSE(save_settings(folder.path(), WindowSettings{}));
        std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
        EXPECT_EQ(read_bytes(folder / "settings.ini"), "units=kph\r\nalways=True\r\n");
    }
}

}  // namespace
}  // namespace speedvane
