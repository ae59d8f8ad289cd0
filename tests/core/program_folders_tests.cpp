// The installed layout: settings in the user's configuration folder, unit files read from the
// user's data folder when saved there and from the delivered folder otherwise, every write in
// the user's folders and none in the delivered one.
#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/stat.h>

#include "support/scoped_variable.h"
#endif

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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

// One row each, alike in shape but with different distances (660 and 208), so the distance a test
// reads back shows which of the two files was loaded.
const std::string kDeliveredMph = "\"Fixed\",\"30\",\"660\",\"15\"\r\n";
const std::string kDeliveredKph = "\"Fixed\",\"50\",\"208\",\"15\"\r\n";

// A home with its XDG folders not yet created, and a prefix with its delivered unit files.
class InstalledLayoutTest : public ::testing::Test {
  protected:
    // Only the delivered side is built. The home folder stays absent, which lets the tests check
    // which folders the program creates and when.
    InstalledLayoutTest() {
        fs::create_directories(delivered());
        root.write("usr/share/speedvane/mph.csv", kDeliveredMph);
        root.write("usr/share/speedvane/kph.csv", kDeliveredKph);
    }
    fs::path delivered() const { return root / "usr/share/speedvane"; }
    fs::path config() const { return root / "home/.config/speedvane"; }
    fs::path data() const { return root / "home/.local/share/speedvane"; }
    // The order of the unit file folders matters: a load tries the user's folder first and falls
    // back to the delivered one, while a save goes to the user's.
    ProgramFolders folders() const { return ProgramFolders(config(), {data(), delivered()}); }

    // Joins each file's name and bytes into one string, such as name=bytes|, so that comparing the
    // string before and after a save shows a file added, removed or rewritten.
    std::string delivered_listing() const {
        std::string text;
        for (const auto& entry : fs::directory_iterator(delivered())) {
            text += entry.path().filename().string() + "=" + read_bytes(entry.path()) + "|";
        }
        return text;
    }

    testing::TempFolder root;
};

// Goes through one full round: load the delivered table, edit it, save it, then load it again into
// a fresh table.
TEST_F(InstalledLayoutTest, SaveValuesWritesTheUsersFolderWhichThenServesThatUnitFileAlone) {
    const std::string delivered_before = delivered_listing();
    AlertTable table;
    bool unsaved_edits = true;
    testing::FakeDialogs dialogs;
    ASSERT_FALSE(populate_table(folders(), "mph", table, unsaved_edits, dialogs));
    EXPECT_EQ(table.cell(1, AlertColumn::Distance), "660");
    EXPECT_FALSE(fs::exists(root / "home"));  // reading creates nothing

    // Both changed cells lie in the file's single row: 660 becomes 1000 and 15 becomes 23, while
    // the first two fields must come through the save untouched.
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
        // The struct keyword is required, since POSIX also has a function named stat.
        struct stat status {};
        ASSERT_EQ(::stat(created.c_str(), &status), 0);
        // The mask drops the file type but keeps the set-id and sticky bits with the permissions,
        // so the folder must be exactly rwx for its owner and nothing more.
        EXPECT_EQ(status.st_mode & 07777, 0700u);
    }
#endif
    EXPECT_EQ(delivered_listing(), delivered_before);

    // A new table, so that the 1000 can only come from the saved file and not from the edit still
    // held in memory.
    AlertTable again;
    ASSERT_FALSE(load_unit_file(folders(), "mph", again));
    EXPECT_EQ(again.cell(1, AlertColumn::Distance), "1000");
    // The other units were never saved: they still come from the delivered folder.
    ASSERT_FALSE(load_unit_file(folders(), "kph", again));
    // The table held 1000 just before, so 208 also shows that a load replaces the earlier rows.
    EXPECT_EQ(again.cell(1, AlertColumn::Distance), "208");
    // Falling back to the delivered file must not leave a copy in the user's folder.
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
    // Compares the whole struct, so members that the two-line file does not mention must also come
    // out with the values given here.
    EXPECT_EQ(read_back, (WindowSettings{"kph", false, true, false, true}));
}

#if !defined(_WIN32)  // names that differ in case only are one name on Windows, and links need
                      // privileges there
TEST_F(InstalledLayoutTest, FailuresNameTheFullPathTheProgramCouldNotReadOrWrite) {
    // The cases run in order on one fixture, so what one leaves behind is seen by the next. The
    // broken link stays in place, which is why its case comes last.
    struct Case {
        const char* name;
        const char* units;
        fs::path user_entry;  // made a broken link when not empty
        // The path the message must contain; when delivered_gone is set, it is also the file that
        // gets moved.
        fs::path named;
        const char* advice;
        bool delivered_gone = false;  // the file named is moved away for the case
    };
    // In the first case mph.csv exists but MPH.csv does not, and the name is used as given, so the
    // message names the last folder tried. In the third, the delivered mph.csv is present, yet the
    // broken link counts as the user's file and stops the fallback.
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
        // Put back before the assertions, as ASSERT_TRUE leaves the test at once, and because the
        // save part below loads kph.csv from the delivered folder again.
        if (c.delivered_gone) {
            fs::rename(away, c.named);
        }
        // Must hold before the failure is dereferenced below.
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->description(), "File not found: cannot open '" + c.named.string() +
                                              "': No such file or directory: " + c.advice);
    }

    // A data folder that cannot be created: the save names that folder, and nothing else moves.
    fs::remove_all(root / "home");
    fs::create_directories(root / "home/.local");
    // With a regular file as a parent, creating the speedvane folder under it fails with "Not a
    // directory".
    root.write("home/.local/share", "a regular file where the folder should be");
    AlertTable table;
    // The blocked user path counts as having no saved file, so the load still succeeds from the
    // delivered folder; only the save fails.
    ASSERT_FALSE(load_unit_file(folders(), "kph", table));
    const auto failure = save_unit_file(folders(), "kph", table);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind(), FailureKind::AccessDenied);
    EXPECT_EQ(failure->description(),
              "Access denied: cannot create the folder '" + data().string() +
                  "': Not a directory: rename or move the file that stands in its path");
    // A failed save must not fall back to writing the delivered file.
    EXPECT_EQ(read_bytes(delivered() / "kph.csv"), kDeliveredKph);
}
#endif

// Portable when a delivered unit file lies beside the executable or the system names no
// folder of the user's; installed otherwise.
TEST(ProgramFoldersChoice, PortableBesideADeliveredUnitFileOrWithoutTheUsersFolders) {
    testing::TempFolder root;
    const fs::path bin = root / "bin";
    fs::create_directories(bin);
    const platform::InstalledFolders installed{root / "config", root / "data", root / "share"};

    // The bin folder exists but is still empty here, so the installed folders are chosen.
    const ProgramFolders folders = program_folders_for(bin, installed);
    EXPECT_EQ(folders.settings, root / "config");
    EXPECT_EQ(folders.unit_files, (std::vector<fs::path>{root / "data", root / "share"}));
    EXPECT_EQ(program_folders_for(bin, std::nullopt).unit_files, std::vector<fs::path>{bin});
    // Either file alone is enough to make the layout portable, and since the files are empty, it
    // is their presence that decides, not their content.
    for (const char* name : {"mph.csv", "kph.csv"}) {
        SCOPED_TRACE(name);
        root.write(std::string("bin/") + name, "");
        const ProgramFolders portable = program_folders_for(bin, installed);
        EXPECT_EQ(portable.settings, bin);
        EXPECT_EQ(portable.unit_files, std::vector<fs::path>{bin});
        // Without this the kph.csv pass would still find mph.csv and prove nothing about kph.csv.
        fs::remove(bin / name);
    }
}

#if !defined(_WIN32)
// The XDG folders, joined and cleaned as the program has always found them (the Qt window
// tests hold them to QStandardPaths itself).
TEST(InstalledFolders, TheXdgFoldersAndTheDeliveredOnesBesideBin) {
    struct Case {
        const char* name;
        const char* home;
        const char* config_home;
        const char* data_home;
        const char* executable_folder;
        // The expected results are plain strings, because their exact spelling is under test,
        // doubled slashes included.
        const char* settings;
        const char* saved;
        const char* delivered;
    };
    // XDG values are used verbatim, so "/xdg/config/" plus "/speedvane" keeps its double slash,
    // while empty ones fall back to the home folder. The home is cleaned first: in
    // "//home//anna/./x/../" the doubled slashes collapse, "." drops out and "x/.." cancels,
    // leaving "/home/anna". "a/.." cleans to nothing and becomes ".", and a missing home acts as
    // "/", which gives "//.config/speedvane".
    const std::vector<Case> cases = {
        {"XDG variables as they stand", "/home/anna", "/xdg/config/", "rel/data", "/usr/bin",
         "/xdg/config//speedvane", "rel/data/speedvane", "/usr/share/speedvane"},
        {"empty XDG variables", "/home/anna", "", "", "/usr/bin", "/home/anna/.config/speedvane",
         "/home/anna/.local/share/speedvane", "/usr/share/speedvane"},
        {"home cleaned", "//home//anna/./x/../", nullptr, nullptr, "/opt/sv/bin",
         "/home/anna/.config/speedvane", "/home/anna/.local/share/speedvane",
         "/opt/sv/share/speedvane"},
        {"relative home", "a/../../b", nullptr, nullptr, "/usr/bin", "../b/.config/speedvane",
         "../b/.local/share/speedvane", "/usr/share/speedvane"},
        {"home cleaned to nothing", "a/..", nullptr, nullptr, "/usr/bin", "./.config/speedvane",
         "./.local/share/speedvane", "/usr/share/speedvane"},
        {"a .. above the root stays", "/a/../..", nullptr, nullptr, "/", "/../.config/speedvane",
         "/../.local/share/speedvane", "/../share/speedvane"},
        {"no home", nullptr, nullptr, nullptr, "/usr/bin", "//.config/speedvane",
         "//.local/share/speedvane", "/usr/share/speedvane"},
        {"bytes beyond UTF-8 kept", "/home/caf\xE9", nullptr, nullptr, "/opt/caf\xE9/bin",
         "/home/caf\xE9/.config/speedvane", "/home/caf\xE9/.local/share/speedvane",
         "/opt/caf\xE9/share/speedvane"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All three variables are set in every case, null ones included, so the environment of the
        // machine running the test cannot leak in. They must be in place before installed_folders
        // is called.
        const testing::ScopedVariable home("HOME", c.home);
        const testing::ScopedVariable config("XDG_CONFIG_HOME", c.config_home);
        const testing::ScopedVariable data("XDG_DATA_HOME", c.data_home);
        const std::optional<platform::InstalledFolders> installed =
            platform::installed_folders(c.executable_folder);
        ASSERT_TRUE(installed);
        // Compared through native(), as comparing paths goes element by element and would treat
        // "/xdg/config//speedvane" and "/xdg/config/speedvane" as equal.
        EXPECT_EQ(installed->settings.native(), c.settings);
        EXPECT_EQ(installed->saved_unit_files.native(), c.saved);
        EXPECT_EQ(installed->delivered_unit_files.native(), c.delivered);
    }
}
#endif

}  // namespace
}  // namespace speedvane
