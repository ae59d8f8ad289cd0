// The installed layout: settings in the user's configuration folder, unit files read from the
// user's data folder when saved there and from the delivered folder otherwise, every write in
// the user's folders and none in the delivered one.
#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include <filesystem>
#include <string>

#include "alerts/alert_table_commands.h"
#include "alerts/unit_file.h"
#include "common/program_folders.h"
#include "settings/settings_file.h"
#include "support/fake_dialogs.h"
#include "support/temp_folder.h"

namespace speedvane {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;

const std::string kDeliveredMph = "\"Fixed\",\"30\",\"660\",\"15\"\r\n";
const std::string kDeliveredKph = "\"Fixed\",\"50\",\"208\",\"15\"\r\n";

// A home with its XDG folders not yet created, and a prefix with its delivered unit files.
class InstalledLayoutTest : public ::testing::Test {
  protected:
    InstalledLayoutTest() {
        fs::create_directories(delivered());
        root.write("usr/share/speedvane/mph.csv", kDeliveredMph);
        root.write("usr/share/speedvane/kph.csv", kDeliveredKph);
    }
    fs::path delivered() const { return root / "usr/share/speedvane"; }
    fs::path config() const { return root / "home/.config/speedvane"; }
    fs::path data() const { return root / "home/.local/share/speedvane"; }
    ProgramFolders folders() const { return ProgramFolders(config(), {data(), delivered()}); }

    std::string delivered_listing() const {
        std::string text;
        for (const auto& entry : fs::directory_iterator(delivered())) {
            text += entry.path().filename().string() + "=" + read_bytes(entry.path()) + "|";
        }
        return text;
    }

    testing::TempFolder root;
};

TEST_F(InstalledLayoutTest, SaveValuesWritesTheUsersFolderWhichThenServesThatUnitFileAlone) {
    const std::string delivered_before = delivered_listing();
    AlertTable table;
    bool unsaved_edits = true;
    testing::FakeDialogs dialogs;
    ASSERT_FALSE(populate_table(folders(), "mph", table, unsaved_edits, dialogs));
    EXPECT_EQ(table.cell(1, AlertColumn::Distance), "660");
    EXPECT_FALSE(fs::exists(root / "home"));  // reading creates nothing

    table.set_cell(1, AlertColumn::Distance, "1000");
    table.set_cell(1, AlertColumn::Time, "23");
    ASSERT_EQ(save_values(folders(), "mph", table, unsaved_edits, dialogs),
              SaveValuesOutcome::Saved);
    EXPECT_EQ(read_bytes(data() / "mph.csv"), "\"Fixed\",\"30\",\"1000\",\"23\"\r\n");
#if !defined(_WIN32)  // on Windows a folder inherits its parent's permissions
    // The folders the program creates are the user's alone.
    for (const fs::path& created :
         {data(), data().parent_path(), data().parent_path().parent_path()}) {
        SCOPED_TRACE(created.string());
        struct stat status {};
        ASSERT_EQ(::stat(created.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0700u);
    }
#endif
    EXPECT_EQ(delivered_listing(), delivered_before);

    AlertTable again;
    ASSERT_FALSE(load_unit_file(folders(), "mph", again));
    EXPECT_EQ(again.cell(1, AlertColumn::Distance), "1000");
    // The other units were never saved: they still come from the delivered folder.
    ASSERT_FALSE(load_unit_file(folders(), "kph", again));
    EXPECT_EQ(again.cell(1, AlertColumn::Distance), "208");
    EXPECT_FALSE(fs::exists(data() / "kph.csv"));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(InstalledLayoutTest, SettingsLiveInTheConfigurationFolderAlone) {
    WindowSettings settings;
    settings.units = "kph";
    settings.menu_alert_always = true;
    ASSERT_TRUE(save_settings(folders(), settings));
    EXPECT_EQ(read_bytes(config() / "settings.ini"), "units=kph\r\nalways=True\r\n");
    EXPECT_FALSE(fs::exists(data()));
    EXPECT_FALSE(fs::exists(delivered() / "settings.ini"));

    WindowSettings read_back;
    load_settings(folders(), read_back);
    EXPECT_EQ(read_back, (WindowSettings{"kph", false, true, false, true}));
}

#if !defined(_WIN32)  // names that differ in case only are one name on Windows, and links need
                      // privileges there
TEST_F(InstalledLayoutTest, FailuresNameTheFullPathTheProgramCouldNotReadOrWrite) {
    struct Case {
        const char* name;
        const char* units;
        fs::path user_entry;  // made a broken link when not empty
        fs::path named;
        const char* advice;
        bool delivered_gone = false;  // the file named is moved away for the case
    };
    const std::vector<Case> cases = {
        {"missing everywhere: the delivered file",
         "MPH",
         {},
         delivered() / "MPH.csv",
         "choose MPH or KPH in the Units menu"},
        {"a delivered table missing",
         "kph",
         {},
         delivered() / "kph.csv",
         "reinstall Speedvane to get its tables back",
         true},
        {"the user's file is a broken link: the user's file", "mph", data() / "mph.csv",
         data() / "mph.csv", "delete it to go back to the delivered table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.user_entry.empty()) {
            fs::create_directories(c.user_entry.parent_path());
            fs::create_symlink(root / "nowhere", c.user_entry);
        }
        const fs::path away = root / "away.csv";
        if (c.delivered_gone) {
            fs::rename(c.named, away);
        }
        AlertTable table;
        const auto failure = load_unit_file(folders(), c.units, table);
        if (c.delivered_gone) {
            fs::rename(away, c.named);
        }
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->description(), "File not found: cannot open '" + c.named.string() +
                                              "': No such file or directory: " + c.advice);
    }

    // A data folder that cannot be created: the save names that folder, and nothing else moves.
    fs::remove_all(root / "home");
    fs::create_directories(root / "home/.local");
    root.write("home/.local/share", "a regular file where the folder should be");
    AlertTable table;
    ASSERT_FALSE(load_unit_file(folders(), "kph", table));
    const auto failure = save_unit_file(folders(), "kph", table);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind(), FailureKind::AccessDenied);
    EXPECT_EQ(failure->description(),
              "Access denied: cannot create the folder '" + data().string() +
                  "': Not a directory: rename or move the file that stands in its path");
    EXPECT_EQ(read_bytes(delivered() / "kph.csv"), kDeliveredKph);
}
#endif

}  // namespace
}  // namespace speedvane
