/*
 * Checks reading and writing of settings.ini, each test in temporary folders of its own. Loading
 * starts from a default WindowSettings and changes only what the file's entries set, so a missing,
 * oversized or meaningless file leaves the first start. Saving writes both entries anew, and the
 * tests compare the exact bytes, the folder's listing and, on POSIX systems, the mode and link
 * that must survive. Failures are forced with a file size limit, a path that is no folder, a
 * folder in the file's place and missing write permission.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "settings/settings_file.h"
#include "support/child_process.h"
#include "support/hostile_input.h"
#include "support/temp_folder.h"

namespace speedvane {
namespace {

using testing::all_bytes;
#if !defined(_WIN32)
using testing::FileSizeLimit;
#endif
using testing::kMegabyte;
using testing::read_bytes;

// The raw bytes of a settings.ini and the state expected after loading them into a default
// WindowSettings.
struct SettingsCase {
    const char* name;
    std::string file;
    WindowSettings expected;
};

// Fills WindowSettings by position, so the parameters must keep the order of its members. The two
// unit marks are given apart from the text because they can disagree with it: units=../x keeps
// that text while mph stays marked.
WindowSettings settings(std::string units, bool mph, bool kph, bool standard, bool always) {
    return WindowSettings{std::move(units), mph, kph, standard, always};
}

// Entries are parted by commas as well as line ends, keys match exactly, and a value stops at a
// second =. The marks follow only a reading that gets to its end: in units=kph, units, always=True
// the bare units stops it, so the text is already kph but mph stays marked and the alert type
// stays standard.
TEST(LoadSettings, Entries) {
    const WindowSettings first_start;
    // UTF-16 with a little-endian byte order mark: each ASCII character is followed by a zero
    // byte. Read as single bytes, no key then equals units or always, so nothing is set.
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("units=kph\r\nalways=True\r\n")) {
        utf16 += c;
        utf16 += '\0';
    }
    std::string million_entries;
    // Every entry is 10 bytes long, and odd ones say kph. The first 60000 bytes are therefore 6000
    // whole entries ending with number 5999, a kph one. The full text has 10,000,000 bytes and
    // ends with kph too, so the first start expected for it shows that nothing of it was used.
    for (int entry = 0; entry < 1000000; ++entry) {
        million_entries += entry % 2 == 0 ? "units=mph," : "units=kph,";
    }
    // units=kph with its line end takes 11 bytes, so the two size cases are exactly 65536 bytes,
    // still read, and 65537 bytes, refused as a whole. With an unclosed quote the line end becomes
    // part of the value, which runs up to the second =, giving kph, a line end and always as the
    // units text.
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
        {"byte order mark", "\xEF\xBB\xBFunits=kph\r\nalways=True\r\n",
         settings("kph", false, true, false, true)},
        {"64 KiB: the largest read", "units=kph\r\n" + std::string(65536 - 11, ' '),
         settings("kph", false, true, true, false)},
        {"larger than any settings file: unreadable",
         "units=kph\r\n" + std::string(65536 - 10, ' '), first_start},
        {"binary bytes", all_bytes() + all_bytes(), first_start},
        {"saved as UTF-16", utf16, first_start},
        {"one field of 50 MB", std::string(50 * kMegabyte, 'u'), first_start},
        {"6,000 entries on one line, the last counts", million_entries.substr(0, 60000),
         settings("kph", false, true, true, false)},
        {"1,000,000 entries: larger than any settings file", million_entries, first_start},
        {"unclosed quote swallows the rest", "\"units=kph\r\nalways=True\r\n",
         settings("kph\r\nalways", true, false, true, false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempFolder folder;
        folder.write("settings.ini", c.file);
        // A new state for each case, so that nothing set by the case before can pass for a result.
        WindowSettings state;
        load_settings(folder.path(), state);
        // Compared on its own first, so that a wrong text is reported as such and not only as
        // unequal states.
        EXPECT_EQ(state.units, c.expected.units);
        EXPECT_EQ(state, c.expected);
    }
}

// A units text that holds a path is kept as text, marks neither menu item and is written
// back as it was read.
TEST(SaveSettings, UnitsTextHoldingAPathIsWrittenBackAsText) {
    for (const std::string units : {"../x", "/tmp/x", "a/b", "a\\b", ".."}) {
        SCOPED_TRACE(units);
        testing::TempFolder folder;
        // The unnamed stream is closed at the end of this statement, so the bytes are in the file
        // before it is loaded. Binary mode keeps the line end as written on Windows too.
        std::ofstream(folder / "settings.ini", std::ios::binary) << "units=" << units << "\r\n";
        WindowSettings state;
        load_settings(folder.path(), state);
        EXPECT_EQ(state, settings(units, true, false, true, false));
        EXPECT_TRUE(save_settings(folder.path(), state));
        // The always line is written even though the file read had none.
        EXPECT_EQ(read_bytes(folder / "settings.ini"), "units=" + units + "\r\nalways=False\r\n");
        // A units text used as a path would show here as an additional entry, as would a temporary
        // file left behind.
        EXPECT_EQ(folder.listing(), "settings.ini\n");
    }
}

// No file is no error: load_settings returns with the state as it was.
TEST(LoadSettings, MissingFileLeavesTheFirstStart) {
    testing::TempFolder folder;
    WindowSettings state;
    load_settings(folder.path(), state);
    EXPECT_EQ(state, WindowSettings{});
}

#if !defined(_WIN32)  // memory and file size limits are POSIX calls (setrlimit)
// However large the settings file, start-up reads no more of it than a settings file can be:
// 600 MB (a sparse file) under a memory limit (ulimit -v) leaves the first start.
TEST(LoadSettings, AHugeFileCostsNoMemory) {
    if (!testing::kMemoryLimitsWork) {
        GTEST_SKIP() << "a memory limit cannot be tried under AddressSanitizer";
    }
    testing::TempFolder folder;
    // A valid entry stands at the start and resize_file fills the rest with zeros. A loader that
    // used just the beginning of the file would mark kph, and the child would return 1.
    folder.write("settings.ini", "units=kph\r\n");
    std::filesystem::resize_file(folder / "settings.ini", 600u << 20);
    // The limit is set in a child process so that it does not bind the tests that follow. The
    // child reports by its exit code, and being ended by a signal is told apart from a wrong
    // state.
    const testing::ChildEnd end = testing::run_in_child([&] {
        testing::limit_memory_to(64u << 20);
        WindowSettings state;
        load_settings(folder.path(), state);
        return state == WindowSettings{} ? 0 : 1;
    });
    EXPECT_TRUE(end.exited) << "ended by signal " << end.signal;
    EXPECT_EQ(end.code, 0);
}
#endif

#if !defined(_WIN32)  // modes and links are kept on POSIX systems
// The saved file keeps the mode of the one it replaces, and where settings.ini is a link, the
// file it points to is written and the link stays.
TEST(SaveSettings, KeepsTheModeAndTheLink) {
    testing::TempFolder folder;
    std::filesystem::create_directory(folder / "config");
    folder.write("config/settings.ini", "units=mph\r\n");
    // Reading and writing for the owner alone is narrower than the usual mode of a new file, so a
    // save that did not carry the mode over would show.
    std::filesystem::permissions(
        folder / "config/settings.ini",
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // The link's text is relative and is resolved from the folder that holds the link.
    std::filesystem::create_symlink("config/settings.ini", folder / "settings.ini");
    ASSERT_TRUE(save_settings(folder.path(), settings("kph", false, true, false, true)));
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "settings.ini"));
    EXPECT_EQ(read_bytes(folder / "config/settings.ini"), "units=kph\r\nalways=True\r\n");
    EXPECT_EQ(std::filesystem::status(folder / "config/settings.ini").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(folder.listing(), "config\nsettings.ini\n");
}
#endif

TEST(SaveSettings, WritesTwoLinesAndReadsBack) {
    testing::TempFolder folder;
    const WindowSettings state = settings("kph", false, true, false, true);
    ASSERT_TRUE(save_settings(folder.path(), state));
    EXPECT_EQ(read_bytes(folder / "settings.ini"), "units=kph\r\nalways=True\r\n");
    WindowSettings again;
    load_settings(folder.path(), again);
    EXPECT_EQ(again, state);

    // The second save replaces the whole first text, and the units are written in the case they
    // are held in, not in lower case.
    ASSERT_TRUE(save_settings(folder.path(), settings("MPH", true, false, true, false)));
    EXPECT_EQ(read_bytes(folder / "settings.ini"), "units=MPH\r\nalways=False\r\n");
    EXPECT_EQ(folder.listing(), "settings.ini\n");
}

#if !defined(_WIN32)  // memory and file size limits are POSIX calls (setrlimit)
TEST(SaveSettings, AFailedSaveLeavesThePreviousFile) {
    testing::TempFolder folder;
    const std::string previous = "units=kph\r\nalways=True\r\n";
    folder.write("settings.ini", previous);
    // With 100 characters of units the text to save has 122 bytes: 108 for the units line and 14
    // for always=False, far above the limit of 16 set below.
    WindowSettings long_units;
    long_units.units = std::string(100, 'u');
    {
        // The limit covers only this block, so the writes further down are not held to it.
        FileSizeLimit full_disk(16);
        EXPECT_FALSE(save_settings(folder.path(), long_units));
    }
    EXPECT_EQ(read_bytes(folder / "settings.ini"), previous);
    EXPECT_EQ(folder.listing(), "settings.ini\n");
    folder.write("blocker", "a regular file");
    // A regular file stands where the folder should be, so no settings.ini can be made under it.
    EXPECT_FALSE(save_settings(folder / "blocker", long_units));
    EXPECT_EQ(folder.listing(), "blocker\nsettings.ini\n");

    // A settings.ini that is a folder with content cannot be replaced: root meets that too.
    testing::TempFolder other;
    std::filesystem::create_directories(other / "settings.ini" / "x");
    EXPECT_FALSE(save_settings(other.path(), WindowSettings{}));
    EXPECT_TRUE(std::filesystem::is_directory(other / "settings.ini"));
    EXPECT_EQ(other.listing(), "settings.ini\n");
    // Root may write to a folder whatever its mode, so this part would not fail as expected there.
    if (!testing::running_as_root()) {
        // Creating or renaming an entry needs write permission on the folder, while the mode of
        // settings.ini itself is untouched. The failed save and the unchanged bytes thus also show
        // that the file is not written in place instead.
        std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::remove);
        EXPECT_FALSE(save_settings(folder.path(), WindowSettings{}));
        // Given back before the test ends, since the folder's entries cannot be removed without
        // it.
        std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
        EXPECT_EQ(read_bytes(folder / "settings.ini"), "units=kph\r\nalways=True\r\n");
    }
}
#endif

}  // namespace
}  // namespace speedvane
