// "Also Write GPI" outside the GPI writer itself: its line in settings.ini.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/settings_file.h"
#include "support/temp_folder.h"

namespace speedvane {
namespace {

using testing::read_bytes;

TEST(AlsoWriteGpiSetting, ReadFromItsLine) {
    struct Case {
        const char* name;
        std::string file;
        bool gpi;
        bool always;  // the other marks read as before
    };
    const std::vector<Case> cases = {
        {"as written", "units=kph\r\nalways=True\r\ngpi=True\r\n", true, true},
        {"a file without the line", "units=kph\r\nalways=True\r\n", false, true},
        {"False", "gpi=False\r\nalways=True\r\n", false, true},
        {"lower-case true", "gpi=true\r\n", false, false},
        {"last entry counts", "gpi=True\r\ngpi=False\r\n", false, false},
        {"value ends at a second =", "gpi=True=False\r\n", true, false},
        {"without = it is ignored like an unknown key", "gpi\r\nalways=True\r\ngpi=True\r\n", true,
         true},
        {"a reading that ends early leaves it unchecked", "gpi=True\r\nalways\r\n", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempFolder folder;
        folder.write("settings.ini", c.file);
        WindowSettings state;
        load_settings(folder.path(), state);
        EXPECT_EQ(state.menu_also_gpi, c.gpi);
        EXPECT_EQ(state.menu_alert_always, c.always);
    }
}

TEST(AlsoWriteGpiSetting, WrittenAsAThirdLineOnlyWhileChecked) {
    testing::TempFolder folder;
    WindowSettings state;
    state.units = "kph";
    state.menu_mph = false;
    state.menu_kph = true;
    state.menu_alert_standard = false;
    state.menu_alert_always = true;
    state.menu_also_gpi = true;
    ASSERT_TRUE(save_settings(folder.path(), state));
    EXPECT_EQ(read_bytes(folder / "settings.ini"), "units=kph\r\nalways=True\r\ngpi=True\r\n");
    WindowSettings again;
    load_settings(folder.path(), again);
    EXPECT_EQ(again, state);

    state.menu_also_gpi = false;
    ASSERT_TRUE(save_settings(folder.path(), state));
    EXPECT_EQ(read_bytes(folder / "settings.ini"), "units=kph\r\nalways=True\r\n");
}

}  // namespace
}  // namespace speedvane
