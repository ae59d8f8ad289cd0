/*
 * Exercises the alert table from its file on disk to the keys typed into its grid, using temporary
 * folders and fake dialogs. load_unit_file and save_unit_file move a table between memory and a
 * csv file named after the units, and the tests compare both cells and bytes. save_values and
 * populate_table add a question or an error box and look after the unsaved-edits flag.
 * calculate_time and calculate_distance derive one column from the other, and handle_grid_key
 * edits a cell and then recalculates. Loads and saves return an optional Failure, so a false
 * result means success.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "alerts/alert_table_commands.h"
#include "alerts/table_editing.h"
#include "alerts/unit_file.h"
#include "settings/settings_file.h"
#include "support/child_process.h"
#include "support/fake_host.h"
#include "support/hostile_input.h"
#include "support/immutable_flag.h"
#include "support/temp_folder.h"

namespace speedvane {
namespace {

namespace fs = std::filesystem;
using testing::all_bytes;
#if !defined(_WIN32)
using testing::FileSizeLimit;
#endif
using testing::kMegabyte;
using testing::read_bytes;

// Copies the data out as plain rows so that a whole table can be compared in one assertion. Row 0
// holds the titles, so the loop starts at 1 and a table of titles alone gives an empty vector.
std::vector<AlertTable::Row> data_rows(const AlertTable& table) {
    std::vector<AlertTable::Row> rows;
    for (std::size_t row = 1; row < table.row_count(); ++row) {
        rows.push_back({table.cell(row, AlertColumn::Type), table.cell(row, AlertColumn::Speed),
                        table.cell(row, AlertColumn::Distance),
                        table.cell(row, AlertColumn::Time)});
    }
    return rows;
}

// Reads row 0, the part that data_rows leaves out.
AlertTable::Row titles_of(const AlertTable& table) {
    return {table.cell(0, AlertColumn::Type), table.cell(0, AlertColumn::Speed),
            table.cell(0, AlertColumn::Distance), table.cell(0, AlertColumn::Time)};
}

// A table of rows Fixed, 10, 20, ... with distances 100, 200, ...
AlertTable table_of(std::size_t rows) {
    AlertTable table;
    table.set_titles(alert_table_titles("mph"));
    for (std::size_t row = 1; row <= rows; ++row) {
        // Row 3, for example, becomes Fixed, 30, 300, 2. The time is a fixed text and is not
        // worked out from the other two columns.
        table.append_row({"Fixed", std::to_string(row * 10), std::to_string(row * 100), "2"});
    }
    return table;
}

// The speed title puts the units in capitals, but the distance title matches them exactly as
// given. "MPH" therefore still reads "Speed (MPH)" while its distance unit comes out empty.
TEST(AlertTableTitles, FollowTheUnitsText) {
    EXPECT_EQ(alert_table_titles("mph"),
              (AlertTable::Row{"Type", "Speed (MPH)", "Distance (Feet)", "Time (s)"}));
    EXPECT_EQ(alert_table_titles("kph"),
              (AlertTable::Row{"Type", "Speed (KPH)", "Distance (Meters)", "Time (s)"}));
    EXPECT_EQ(alert_table_titles("MPH"),
              (AlertTable::Row{"Type", "Speed (MPH)", "Distance ()", "Time (s)"}));
}

TEST(UnitFile, LayoutsWithTheSameFieldsLoadTheSameRows) {
    // Types are put in title case on loading, where a blank starts a new word and a hyphen does
    // not: "FIXED camera" becomes "Fixed Camera", but "speed-CAMERA" becomes "Speed-camera". The
    // other three columns keep their text.
    const std::vector<AlertTable::Row> expected = {{"Fixed Camera", "30", "100", "2"},
                                                   {"Speed-camera", "Unknown", "a,b", ""}};
    // Commas and line ends separate fields alike, and each four fields in sequence make a row
    // wherever the lines break. The last field of row 2 is empty in each layout: written as a pair
    // of quotes, as a blank line, or as nothing between a comma and the line end.
    const std::vector<std::pair<const char*, std::string>> layouts = {
        {"as saved",
         "\"FIXED camera\",\"30\",\"100\",\"2\"\r\n\"speed-CAMERA\",\"Unknown\",\"a,b\",\"\"\r\n"},
        {"unquoted, one line", "FIXED camera,30,100,2,speed-CAMERA,Unknown,\"a,b\",\"\""},
        {"a field a line",
         "FIXED camera\r\n30\r\n100\r\n2\r\nspeed-CAMERA\r\nUnknown\r\n\"a,b\"\r\n"
         "\r\n"},
        {"LF line ends", "FIXED camera,30,100,2\nspeed-CAMERA,Unknown,\"a,b\",\n"},
    };
    for (const auto& [name, bytes] : layouts) {
        SCOPED_TRACE(name);
        testing::TempFolder folder;
        folder.write("mph.csv", bytes);
        AlertTable table;
        // The table starts without titles, so the next check also shows that loading sets them
        // from the units.
        EXPECT_FALSE(load_unit_file(folder.path(), "mph", table));
        EXPECT_EQ(titles_of(table), alert_table_titles("mph"));
        EXPECT_EQ(data_rows(table), expected);
    }
}

// The first file is unquoted and has a lower-case type. Saving writes the loaded form instead,
// with quotes around each field and CRLF after each row, so the file's bytes change even where no
// cell was edited.
TEST(UnitFile, SaveThenLoadGivesTheSameTable) {
    testing::TempFolder folder;
    folder.write("kph.csv", "fixed,50,139,10\r\nUnknown,Unknown,350,\r\n");
    AlertTable table;
    ASSERT_FALSE(load_unit_file(folder.path(), "kph", table));
    table.set_cell(1, AlertColumn::Distance, "140");
    ASSERT_FALSE(save_unit_file(folder.path(), "kph", table));
    EXPECT_EQ(read_bytes(folder / "kph.csv"),
              "\"Fixed\",\"50\",\"140\",\"10\"\r\n\"Unknown\",\"Unknown\",\"350\",\"\"\r\n");
    AlertTable again;
    ASSERT_FALSE(load_unit_file(folder.path(), "kph", again));
    EXPECT_EQ(again, table);
    // The listing would show any helper file that a save had left beside the unit file.
    EXPECT_EQ(folder.listing(), "kph.csv\n");

    // A table of the title row alone saves as an empty file, which loads as no rows.
    AlertTable empty;
    empty.set_titles(alert_table_titles("kph"));
    ASSERT_FALSE(save_unit_file(folder.path(), "kph", empty));
    EXPECT_EQ(read_bytes(folder / "kph.csv"), "");
    // The table still holds two data rows from the load above. Loading replaces rows and does not
    // add to them, so the count falls to the title row.
    ASSERT_FALSE(load_unit_file(folder.path(), "kph", again));
    EXPECT_EQ(again.row_count(), 1u);
}

TEST(UnitFile, FailedLoadsNameTheFileAndKeepTheRowsReadSoFar) {
    testing::TempFolder folder;
    folder.write("mph.csv", "Fixed,30,100,2\r\n\r\n");  // the blank line is a fifth field
    AlertTable table;
    auto failure = load_unit_file(folder.path(), "mph", table);
    ASSERT_TRUE(failure);
    // One complete row is 4 fields, so the blank line opens row 2 with 1 of its 4. The complete
    // row before it stays in the table.
    EXPECT_EQ(failure->kind(), FailureKind::IncompleteRow);
    EXPECT_EQ(failure->description(), "Incomplete row: the unit file '" +
                                          (folder / "mph.csv").string() +
                                          "' ends inside row 2 (1 of its 4 fields): every row "
                                          "needs a type, a speed, a distance and a time");
    EXPECT_EQ(data_rows(table), (std::vector<AlertTable::Row>{{"Fixed", "30", "100", "2"}}));

    // The same table is used again and still holds the mph row. A file that cannot be opened
    // nevertheless sets the new titles and drops the old rows, so mph data is never left under kph
    // titles.
    failure = load_unit_file(folder.path(), "kph", table);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind(), FailureKind::FileNotFound);
    EXPECT_EQ(failure->description(), "File not found: cannot open '" +
                                          (folder.path() / "kph.csv").string() +
                                          "': No such file or directory: reinstall Speedvane "
                                          "to get its tables back");
    EXPECT_EQ(titles_of(table), alert_table_titles("kph"));
    EXPECT_EQ(table.row_count(), 1u);
}

// A units text (read from settings.ini, so anything) that holds a path names no unit file:
// the table is neither read from nor written to anywhere outside the program folder.
TEST(UnitFile, UnitsTextsThatWouldLeaveTheProgramFolderNameNoFile) {
    testing::TempFolder folder;
    const fs::path program = folder / "program";
    // The subfolder has to exist so that the units text "a/b" would lead to a real file if it were
    // used as a path.
    fs::create_directories(program / "a");
    // A complete, loadable row. If one of the texts were followed, the load would succeed, or the
    // save would change these bytes, and either shows up below.
    const std::string bait = "\"Bait\",\"30\",\"999\",\"1\"\r\n";
    folder.write("x.csv", bait);
    folder.write("program/a/b.csv", bait);
    // The shared temporary folder may already hold a file of this name from elsewhere, so the test
    // compares before and after and does not demand that it is absent.
    const bool tmp_x_existed = fs::exists("/tmp/x.csv");
    // The length 3 is needed for the last entry. Without it the string would end at the NUL and be
    // plain "a", which is a usable name.
    const std::vector<std::string> outside = {
        "", "../x", "/tmp/x", "a/b", "a\\b", "..", std::string("a\0b", 3)};
    for (const std::string& units : outside) {
        SCOPED_TRACE(units);
        EXPECT_FALSE(unit_file_path(program, units));
        AlertTable table = table_of(1);
        auto loaded = load_unit_file(program, units, table);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->kind(), FailureKind::InvalidUnitsName);
        // For the empty text and the one with a NUL only the failure kind is checked, not the
        // wording.
        if (!units.empty() && units.find('\0') == std::string::npos) {
            EXPECT_EQ(loaded->description(),
                      "Invalid units name: '" + units +
                          "' names no unit file in the program folder: choose MPH or KPH in the "
                          "Units menu");
        }
        // table_of(1) starts with two rows, titles and one of data. A count of 1 shows that the
        // refused load dropped the data row, as a missing file does.
        EXPECT_EQ(table.row_count(), 1u);
        auto saved = save_unit_file(program, units, table_of(1));
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->kind(), FailureKind::InvalidUnitsName);
        EXPECT_EQ(read_bytes(folder / "x.csv"), bait);
        EXPECT_EQ(read_bytes(program / "a" / "b.csv"), bait);
        EXPECT_EQ(fs::exists("/tmp/x.csv"), tmp_x_existed);
    }
    // Capitals alone do not make a units text invalid. It is put into the file name with its case
    // unchanged.
    EXPECT_EQ(unit_file_path(program, "MPH"), program / "MPH.csv");
    EXPECT_EQ(folder.listing(), "program\nx.csv\n");
}

// A unit file saved by a text editor that marks UTF-8 loads as without the mark: the first
// type is "Fixed", not the mark and "Fixed".
TEST(UnitFile, ByteOrderMarkAtTheStartIsSkipped) {
    testing::TempFolder folder;
    // The mark comes directly before an opening quote. If it were kept as data, the quote would no
    // longer stand at the start of the field and would be read as an ordinary byte.
    folder.write("mph.csv", "\xEF\xBB\xBF\"FIXED\",\"30\",\"100\",\"2\"\r\n");
    AlertTable table;
    EXPECT_FALSE(load_unit_file(folder.path(), "mph", table));
    EXPECT_EQ(data_rows(table), (std::vector<AlertTable::Row>{{"Fixed", "30", "100", "2"}}));
}

// Cells that hold a double quote come back from Save Values and a load exactly as they were;
// cells without one are written as they always were.
TEST(UnitFile, CellsWithDoubleQuotesSurviveSaveAndLoad) {
    testing::TempFolder folder;
    // A quoted part ends at the next double quote, and what follows up to the separator is added
    // as it stands; a doubled quote is no escape here. So "Red, light" is followed by the literal
    // "s"x, and four quotes are an empty quoted part followed by two literal ones. In an unquoted
    // field, as in the first row, a quote is an ordinary byte.
    folder.write("kph.csv",
                 "Fi\"xed,30,100,2\r\n"
                 "\"Red, light\"\"s\"x,50,a\"b\"c,\"\"\"\"\r\n"
                 "Plain,60,200,12\r\n");
    AlertTable table;
    ASSERT_FALSE(load_unit_file(folder.path(), "kph", table));
    const std::vector<AlertTable::Row> loaded = {{"Fi\"xed", "30", "100", "2"},
                                                 {"Red, Light\"s\"x", "50", "a\"b\"c", "\"\""},
                                                 {"Plain", "60", "200", "12"}};
    ASSERT_EQ(data_rows(table), loaded);
    ASSERT_FALSE(save_unit_file(folder.path(), "kph", table));
    const std::string saved = read_bytes(folder / "kph.csv");
    // Only the row without quotes has its written form fixed here. How the other cells are written
    // is left open as long as the next load gives them back unchanged.
    EXPECT_TRUE(saved.ends_with("\r\n\"Plain\",\"60\",\"200\",\"12\"\r\n")) << saved;
    AlertTable again;
    ASSERT_FALSE(load_unit_file(folder.path(), "kph", again));
    EXPECT_EQ(data_rows(again), loaded);
}

#if !defined(_WIN32)  // modes and links are kept on POSIX systems
// Save Values keeps what the unit file was: its mode, and its place where it is a link to a
// file kept elsewhere.
TEST(UnitFile, SaveKeepsTheModeAndTheLinkOfTheUnitFile) {
    testing::TempFolder folder;
    fs::create_directory(folder / "mine");
    folder.write("mine/kph.csv", "Fixed,30,100,2\r\n");
    // Owner read and write only is narrower than a newly created file usually gets, so a save that
    // replaced the file without copying its mode would be noticed.
    fs::permissions(folder / "mine/kph.csv", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink(folder / "mine/kph.csv", folder / "kph.csv");
    AlertTable table;
    ASSERT_FALSE(load_unit_file(folder.path(), "kph", table));
    table.set_cell(1, AlertColumn::Distance, "140");
    ASSERT_FALSE(save_unit_file(folder.path(), "kph", table));
    // Renaming a new file onto the link's own path would put a regular file in its place and leave
    // the linked file with the old distance. The save has to reach through the link.
    EXPECT_TRUE(fs::is_symlink(folder / "kph.csv"));
    EXPECT_EQ(read_bytes(folder / "mine/kph.csv"), "\"Fixed\",\"30\",\"140\",\"2\"\r\n");
    EXPECT_EQ(fs::status(folder / "mine/kph.csv").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(folder.listing(), "kph.csv\nmine\n");
}
#endif

#if !defined(_WIN32)  // memory and file size limits are POSIX calls (setrlimit)
// Loading takes the memory of the table, not that of the file as well: a unit file whose rows
// fit in memory loads under a limit (ulimit -v) that the file and its rows together would
// pass. One too large for memory fails as such, and the program goes on.
TEST(UnitFile, LoadTakesTheMemoryOfTheTableAndOneTooLargeFails) {
    if (!testing::kMemoryLimitsWork) {
        GTEST_SKIP() << "a memory limit cannot be tried under AddressSanitizer";
    }
    testing::TempFolder folder;
    // Each row is 9 + 1000 + 4 = 1013 bytes, so the loop stops after 41,405 rows, just past 40
    // MiB. One long field per row keeps the table's size close to that of the file.
    const std::string long_field(1000, 'd');
    std::string rows;
    while (rows.size() < (40u << 20)) {
        rows += "Fixed,30," + long_field + ",2\r\n";
    }
    folder.write("mph.csv", rows);
    // The first line end gives the length of one row, and the rows are equally long, so the
    // division is exact.
    const std::size_t row_count = rows.size() / (rows.find('\n') + 1);
    // The text is given back before the child starts. Otherwise the child would begin with another
    // 40 MiB already counted against its limit.
    rows.clear();
    rows.shrink_to_fit();
    // 500 MB of NUL bytes (a sparse file): one field larger than the memory allowed.
    {
        // resize_file needs an existing file, so an empty one is created first.
        std::ofstream(folder / "kph.csv").close();
        fs::resize_file(folder / "kph.csv", 500u << 20);
    }
    // The limit is set in a child process so that it does not stay on the test program. The exit
    // code carries the result back: 1 for the load that should fit, 2 for the one that should not.
    const testing::ChildEnd end = testing::run_in_child([&] {
        // 72 MiB lies between one copy of the data, about 40 MiB, and two copies, about 80.
        // Reading the whole file into memory before building the rows would pass the limit.
        testing::limit_memory_to(72u << 20);
        AlertTable table;
        if (load_unit_file(folder.path(), "mph", table) || table.row_count() != row_count + 1) {
            return 1;
        }
        // Frees the first table's rows, so that the second load meets the limit with its own field
        // alone.
        table = AlertTable();
        const std::optional<Failure> failure = load_unit_file(folder.path(), "kph", table);
        // Running out of memory is reported as a Failure and does not end the child, and the table
        // is left with its title row only.
        if (!failure || failure->kind() != FailureKind::OutOfMemory ||
            failure->description() != "Out of memory: the unit file '" +
                                          (folder / "kph.csv").string() +
                                          "' is too large to load (0 rows read)" ||
            table.row_count() != 1) {
            return 2;
        }
        return 0;
    });
    EXPECT_TRUE(end.exited) << "ended by signal " << end.signal;
    EXPECT_EQ(end.code, 0);
}
#endif

TEST(UnitFile, FieldCountsAndOddContentLoadWholeRowsOrSayWhereTheFileEnds) {
    struct Case {
        const char* name;
        std::string file;
        std::vector<AlertTable::Row> rows;
        std::string error;  // empty for a complete load
    };
    const std::string a_row = "\"Fixed\",\"30\",\"100\",\"2\"\r\n";
    const AlertTable::Row fixed = {"Fixed", "30", "100", "2"};
    std::string million_fields;
    // The first field has no comma before it, so the text holds exactly 1,000,000 fields and no
    // empty one at either end.
    for (int field = 0; field < 1000000; ++field) {
        million_fields += field == 0 ? "f" : ",f";
    }
    // The row named in an error is the number of complete rows plus 1, and the count in brackets
    // is what remains after dividing by 4: 7 fields give row 2 with 3 of 4. An unclosed quote
    // takes in commas and line ends, so that whole file is a single field. The NUL case needs its
    // length of 15, since the string would otherwise stop at the NUL. In the binary case the third
    // field runs from 0x0E for 0x1E bytes, which ends just before the comma at 0x2C.
    const std::vector<Case> cases = {
        {"empty file", "", {}, ""},
        {"4 fields", a_row, {fixed}, ""},
        {"5 fields",
         a_row + "\"x\"\r\n",
         {fixed},
         "Incomplete row: the unit file '{}' ends inside row 2 (1 of its 4 fields): every row "
         "needs a type, a speed, a distance and a time"},
        {"6 fields",
         a_row + "x,y",
         {fixed},
         "Incomplete row: the unit file '{}' ends inside row 2 (2 of its 4 fields): every row "
         "needs a type, a speed, a distance and a time"},
        {"7 fields",
         a_row + "x,y,z\r\n",
         {fixed},
         "Incomplete row: the unit file '{}' ends inside row 2 (3 of its 4 fields): every row "
         "needs a type, a speed, a distance and a time"},
        {"8 fields", a_row + a_row, {fixed, fixed}, ""},
        {"blank line at the end",
         a_row + "\r\n",
         {fixed},
         "Incomplete row: the unit file '{}' ends inside row 2 (1 of its 4 fields): every row "
         "needs a type, a speed, a distance and a time"},
        {"lone CR line ends", "fixed\r30\r100\r2\r", {fixed}, ""},
        {"lone LF line ends", "fixed\n30\n100\n2\n", {fixed}, ""},
        {"NUL inside a type separates words",
         std::string("fi\0xed,30,100,2", 15),
         {{std::string("Fi\0Xed", 6), "30", "100", "2"}},
         ""},
        {"unclosed quote runs to the end",
         "\"Fixed,30,100,2\r\n",
         {},
         "Incomplete row: the unit file '{}' ends inside row 1 (1 of its 4 fields): every row "
         "needs a type, a speed, a distance and a time"},
        {"one field of 50 MB",
         std::string(50 * kMegabyte, 'x'),
         {},
         "Incomplete row: the unit file '{}' ends inside row 1 (1 of its 4 fields): every row "
         "needs a type, a speed, a distance and a time"},
        // Fields end at LF (0x0A), CR (0x0D) and the comma (0x2C); the tab before the LF is a
        // trailing blank; the double quote (0x22) inside an unquoted field is an ordinary byte.
        {"binary bytes",
         all_bytes(),
         {{all_bytes().substr(0, 9), all_bytes().substr(0x0B, 2), all_bytes().substr(0x0E, 0x1E),
           all_bytes().substr(0x2D)}},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempFolder folder;
        folder.write("mph.csv", c.file);
        AlertTable table;
        const std::optional<Failure> failure = load_unit_file(folder.path(), "mph", table);
        std::string error = c.error;  // "{}" stands for the unit file's path
        if (const std::size_t at = error.find("{}"); at != std::string::npos) {
            error.replace(at, 2, (folder / "mph.csv").string());
        }
        EXPECT_EQ(failure ? failure->description() : "", error);
        // The loop below indexes c.rows by the table's rows, so a different count has to end the
        // test here.
        ASSERT_EQ(table.row_count(), c.rows.size() + 1);
        for (std::size_t row = 1; row < table.row_count(); ++row) {
            for (std::size_t column = 0; column < kAlertColumnCount; ++column) {
                EXPECT_EQ(table.cell(row, static_cast<AlertColumn>(column)),
                          c.rows[row - 1][column]);
            }
        }
        // Titles are set even when no row could be read.
        EXPECT_EQ(table.cell(0, AlertColumn::Speed), "Speed (MPH)");
        // Loading must not alter the file. The comparison is made inside EXPECT_TRUE so that a
        // mismatch does not print the contents, which are 50 MB in one case.
        EXPECT_TRUE(read_bytes(folder / "mph.csv") == c.file);
    }
    // 1,000,000 fields on one line are 250,000 rows.
    testing::TempFolder folder;
    folder.write("mph.csv", million_fields);
    AlertTable table;
    EXPECT_FALSE(load_unit_file(folder.path(), "mph", table).has_value());
    // 1,000,000 / 4 = 250,000 data rows, plus the title row.
    EXPECT_EQ(table.row_count(), 250001u);
    // The last field ends at the end of the file without a line end, and still completes its row.
    EXPECT_EQ(table.cell(250000, AlertColumn::Time), "f");
}

#if !defined(_WIN32)  // memory and file size limits are POSIX calls (setrlimit)
TEST(UnitFile, FailedSaveLeavesThePreviousUnitFileExactlyAsItWas) {
    struct Case {
        const char* name;
        rlim_t file_size_limit;  // RLIM_INFINITY: no full disk
        std::string program_subfolder;
        std::string error;              // "{}" stands for the unit file's path
        bool immutable_folder = false;  // no new file in it, for root neither
    };
    // The three cases stop a save at different points: the first while bytes are being written,
    // the other two when a file is to be created. Each has its own wording, and only two of them
    // add advice.
    const std::vector<Case> cases = {
        {"full disk", 16, "",
         "Write error: cannot write '{}': File too large: make room on the disk and try again"},
        {"program folder path through a regular file", RLIM_INFINITY, "blocker",
         "Access denied: cannot create '{}': Not a directory"},
        {"program folder that takes no new file", RLIM_INFINITY, "",
         "Access denied: cannot create '{}': Operation not permitted: make its folder writable "
         "and save again",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempFolder folder;
        const std::string previous = "\"Fixed\",\"30\",\"100\",\"2\"\r\n";
        folder.write("mph.csv", previous);
        folder.write("blocker", "a regular file");
        std::optional<Failure> failure;
        // Setting the flag can fail, depending on the file system and on the rights of the user
        // running the tests. Then only this case is skipped, and the loop goes on.
        if (c.immutable_folder && !testing::set_immutable(folder.path(), true)) {
            std::cout << "skipped: " << c.name << " cannot be made here\n";
            continue;
        }
        {
            // The limit covers the rest of the process as well, so the inner scope lifts it right
            // after the save, before anything else is written. Forty rows are far more than 16
            // bytes, so the write is sure to reach it.
            std::optional<FileSizeLimit> full_disk;
            if (c.file_size_limit != RLIM_INFINITY) {
                full_disk.emplace(c.file_size_limit);
            }
            failure = save_unit_file(folder / c.program_subfolder, "mph", table_of(40));
        }
        // The flag is cleared before the first assertion that can leave the test. While it is set,
        // the temporary folder could not be emptied and removed.
        if (c.immutable_folder) {
            testing::set_immutable(folder.path(), false);
        }
        ASSERT_TRUE(failure.has_value());
        std::string error = c.error;
        // With an empty subfolder the joined path is simply mph.csv in the temporary folder, so
        // one expression serves the three cases.
        error.replace(error.find("{}"), 2, (folder / c.program_subfolder / "mph.csv").string());
        EXPECT_EQ(failure->description(), error);
        EXPECT_EQ(read_bytes(folder / "mph.csv"), previous);
        // An unfinished new file left behind by the failed save would appear in this listing.
        EXPECT_EQ(folder.listing(), "blocker\nmph.csv\n");
    }
}
#endif

// ---------------------------------------------------------------------------------------------
// The settings file.

TEST(SaveValues, AsksFirstAndKeepsTheFlagWhenTheSaveFails) {
    testing::TempFolder folder;
    testing::FakeDialogs dialogs;
    AlertTable table;
    table.set_titles(alert_table_titles("mph"));
    table.append_row({"Fixed", "30", "100", "2"});
    bool unsaved_edits = true;

    dialogs.answer_yes = false;
    EXPECT_EQ(save_values(folder.path(), "mph", table, unsaved_edits, dialogs),
              SaveValuesOutcome::Declined);
    EXPECT_TRUE(unsaved_edits);
    // Declining must not even create an empty unit file.
    EXPECT_EQ(folder.listing(), "");

    dialogs.answer_yes = true;
    EXPECT_EQ(save_values(folder.path(), "mph", table, unsaved_edits, dialogs),
              SaveValuesOutcome::Saved);
    EXPECT_FALSE(unsaved_edits);
    EXPECT_EQ(read_bytes(folder / "mph.csv"), "\"Fixed\",\"30\",\"100\",\"2\"\r\n");
    // One question for each of the two calls so far, with the same text both times.
    EXPECT_EQ(dialogs.questions,
              (std::vector<std::string>(
                  2, "Are you sure you want to save the current mph values as default?")));

    // A program folder that is a regular file: a failure that root meets too.
    unsaved_edits = true;
    folder.write("not-a-folder", "x");
    EXPECT_EQ(save_values(folder / "not-a-folder", "mph", table, unsaved_edits, dialogs),
              SaveValuesOutcome::Failed);
    EXPECT_TRUE(unsaved_edits);
    // Only the failed save shows a box. Neither the declined save nor the successful one added a
    // message.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Critical);
    EXPECT_NE(
        dialogs.messages[0].text.find("'" + (folder / "not-a-folder" / "mph.csv").string() + "'"),
        std::string::npos);
    EXPECT_EQ(read_bytes(folder / "not-a-folder"), "x");
}

// The folder is empty, so the load is bound to fail. The flag is cleared all the same, because the
// old rows and the edits in them are gone, and the result tests true for a failure.
TEST(PopulateTable, ClearsTheFlagAndReportsAFailedLoad) {
    testing::TempFolder folder;
    testing::FakeDialogs dialogs;
    AlertTable table;
    bool unsaved_edits = true;
    EXPECT_TRUE(populate_table(folder.path(), "mph", table, unsaved_edits, dialogs));
    EXPECT_FALSE(unsaved_edits);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, "Speedvane");
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Critical);
    EXPECT_NE(dialogs.messages[0].text.find("mph.csv"), std::string::npos);
}

// Recalculation: one row, one key, the cell written.
struct RecalculationCase {
    const char* name;
    std::string units;
    AlertTable::Row row;
    // The column whose values are taken as input, not the one that gets new values: Distance runs
    // calculate_time and Time runs calculate_distance.
    AlertColumn recalculated;
    // The column of row 1 that is compared afterwards. It can be the input column itself, since
    // calculate_distance empties the time of an unknown speed.
    AlertColumn written;
    std::string expected;
};

TEST(Recalculation, WorkedValues) {
    using C = AlertColumn;
    // At 36 km/h, 10 metres a second, 25 metres take 2.5 s, which rounds up to 3. At 30 mph, 44
    // feet a second, 1000 feet take 22.7 s, giving 23, and 10 s cover 440 feet. At 60 mph 44 feet
    // would take exactly half a second, but the factor has twelve decimals only, so the quotient
    // falls just short and gives 0. Units other than lower-case "mph" and "kph" give 0.
    const std::vector<RecalculationCase> cases = {
        {"kph time half up", "kph", {"Fixed", "36", "25", ""}, C::Distance, C::Time, "3"},
        {"mph twelve-decimal factor", "mph", {"Fixed", "60", "44", ""}, C::Distance, C::Time, "0"},
        {"mph time", "mph", {"Fixed", "30", "1000", ""}, C::Distance, C::Time, "23"},
        {"mph distance", "mph", {"Fixed", "30", "", "10"}, C::Time, C::Distance, "440"},
        {"kph distance half up", "kph", {"Fixed", "5", "", "9"}, C::Time, C::Distance, "13"},
        {"kph distance", "kph", {"Fixed", "50", "", "10"}, C::Time, C::Distance, "139"},
        {"unknown speed clears the time",
         "mph",
         {"Fixed", "Unknown", "9", "7"},
         C::Time,
         C::Time,
         ""},
        {"unknown speed keeps its time",
         "mph",
         {"Fixed", "Unknown", "9", "7"},
         C::Distance,
         C::Time,
         "7"},
        {"distance 12abc counts as 12",
         "kph",
         {"Fixed", "36", "12abc", ""},
         C::Distance,
         C::Time,
         "1"},
        {"other units give 0", "MPH", {"Fixed", "30", "1000", ""}, C::Distance, C::Time, "0"},
        {"other units distance 0", "x", {"Fixed", "30", "5", "10"}, C::Time, C::Distance, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AlertTable table;
        // No titles are set here. A new table already has its row 0, so the appended row is row 1.
        table.append_row(c.row);
        if (c.recalculated == C::Distance) {
            calculate_time(table, c.units);
        } else {
            calculate_distance(table, c.units);
        }
        EXPECT_EQ(table.cell(1, c.written), c.expected);
    }
}

// The delivered tables: for each type, in lookup order, a row for every common speed limit
// with the type's warning time, then the row for points without a speed tag.
struct DeliveredType {
    const char* type;
    const char* seconds;
};
// The order counts, because the expected rows are built from this list and compared in sequence.
const std::vector<DeliveredType> kDeliveredTypes = {
    {"Fixed", "15"}, {"Mobile", "20"}, {"Light", "10"}, {"Unknown", "18"}};

// Gives 16 speeds for mph, and 19 for kph: 10 in steps of 5 up to 50, then 9 in steps of 10 from
// 60 to 140. Any units other than "mph" get the kph list.
std::vector<int> delivered_speeds(const std::string& units) {
    std::vector<int> speeds;
    if (units == "mph") {
        for (int speed = 5; speed <= 80; speed += 5) {
            speeds.push_back(speed);
        }
    } else {
        for (int speed = 5; speed <= 50; speed += 5) {
            speeds.push_back(speed);
        }
        for (int speed = 60; speed <= 140; speed += 10) {
            speeds.push_back(speed);
        }
    }
    return speeds;
}

TEST(DeliveredTables, EveryCommonSpeedLimitForEveryTypeInLookupOrder) {
    for (const std::string units : {"mph", "kph"}) {
        SCOPED_TRACE(units);
        AlertTable table;
        ASSERT_FALSE(load_unit_file(std::filesystem::path(SPEEDVANE_DATA_DIR), units, table));
        std::vector<AlertTable::Row> expected;
        for (const auto& type : kDeliveredTypes) {
            for (int speed : delivered_speeds(units)) {
                expected.push_back({type.type, std::to_string(speed), "", type.seconds});
            }
            // The row for an unknown speed closes each type's block and has no time, because none
            // can be worked out without a speed. It does need a distance, which is checked below.
            expected.push_back({type.type, "Unknown", "", ""});
        }
        std::vector<AlertTable::Row> rows = data_rows(table);
        for (auto& row : rows) {
            EXPECT_FALSE(row[2].empty()) << row[0] << " " << row[1];
            row[2].clear();  // the distances are checked against the times below
        }
        EXPECT_EQ(rows, expected);
    }
}

TEST(DeliveredTables, AreStableUnderEditing) {
    // Loading and then typing in either column must shift no value of the delivered tables:
    // every distance is the one its time gives, and gives that time back.
    for (const std::string units : {"mph", "kph"}) {
        SCOPED_TRACE(units);
        AlertTable table;
        ASSERT_FALSE(load_unit_file(std::filesystem::path(SPEEDVANE_DATA_DIR), units, table));
        // The two tables hold 4 * 17 = 68 and 4 * 20 = 80 data rows. Without this check, a table
        // that loaded no rows would pass each comparison below.
        ASSERT_GT(table.row_count(), 60u);
        AlertTable recalculated = table;
        // Distances are rounded to whole units, yet the time must come back. For 50 km/h and 15 s
        // the distance is 208.3, kept as 208, and 208 metres take 14.98 s, which rounds to 15.
        // Even at 5 km/h half a metre is only 0.36 s, too little to shift the rounded time.
        calculate_time(recalculated, units);
        EXPECT_EQ(data_rows(recalculated), data_rows(table));
        calculate_distance(recalculated, units);
        EXPECT_EQ(data_rows(recalculated), data_rows(table));
        calculate_time(recalculated, units);
        EXPECT_EQ(data_rows(recalculated), data_rows(table));
    }
}

// One key pressed in row 1, with both rows as they should be afterwards. Row 2 is included because
// recalculation runs over the whole table and not just the edited row.
struct KeyCase {
    const char* name;
    AlertColumn column;
    char16_t code;
    AlertTable::Row row1_after;
    AlertTable::Row row2_after;
    bool unsaved_after;
};

TEST(GridKeys, EditOnlyDistanceAndTimeThenRecalculate) {
    using C = AlertColumn;
    // Row 1 has speed 30 mph, row 2 an unknown speed; times stored disagree on purpose.
    const AlertTable::Row row1 = {"Fixed", "30", "100", "99"};
    const AlertTable::Row row2 = {"Fixed", "Unknown", "250", "5"};
    // At 30 mph, 44 feet a second, a 0 typed after 100 gives 1000 feet and 23 s, and a 1 typed
    // after 99 gives 991 s and 43604 feet. Period, minus and Enter change no text but still
    // recalculate: 100 feet give 2 s, and 99 s give 4356 feet. Only a digit or Backspace sets the
    // flag. Keys in the type and speed columns do nothing. Row 2 loses its time whenever the key
    // was in the time column.
    const std::vector<KeyCase> cases = {
        {"digit in type column", C::Type, u'7', row1, row2, false},
        {"digit in speed column", C::Speed, u'7', row1, row2, false},
        {"digit in distance", C::Distance, u'0', {"Fixed", "30", "1000", "23"}, row2, true},
        {"period in distance recalculates only",
         C::Distance,
         u'.',
         {"Fixed", "30", "100", "2"},
         row2,
         false},
        {"minus in time recalculates distances",
         C::Time,
         u'-',
         {"Fixed", "30", "4356", "99"},
         {"Fixed", "Unknown", "250", ""},
         false},
        {"digit in time",
         C::Time,
         u'1',
         {"Fixed", "30", "43604", "991"},
         {"Fixed", "Unknown", "250", ""},
         true},
        {"backspace in distance",
         C::Distance,
         kBackspaceCode,
         {"Fixed", "30", "10", "0"},
         row2,
         true},
        {"backspace in time",
         C::Time,
         kBackspaceCode,
         {"Fixed", "30", "396", "9"},
         {"Fixed", "Unknown", "250", ""},
         true},
        {"letter in type column", C::Type, u'a', row1, row2, false},
        {"enter in distance", C::Distance, u'\r', {"Fixed", "30", "100", "2"}, row2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AlertTable table;
        table.append_row(row1);
        table.append_row(row2);
        bool unsaved_edits = false;
        handle_grid_key(table, "mph", 1, c.column, c.code, unsaved_edits);
        EXPECT_EQ(data_rows(table), (std::vector<AlertTable::Row>{c.row1_after, c.row2_after}));
        EXPECT_EQ(unsaved_edits, c.unsaved_after);
    }
}

TEST(GridKeys, TypingIntoTheTimeOfAnUnknownSpeedEndsEmpty) {
    AlertTable table;
    table.append_row({"Fixed", "Unknown", "250", ""});
    bool unsaved_edits = false;
    // The digit is entered first, then calculate_distance empties the time because the speed is
    // unknown. The flag stays set although the cell looks unchanged.
    handle_grid_key(table, "mph", 1, AlertColumn::Time, u'5', unsaved_edits);
    EXPECT_EQ(table.cell(1, AlertColumn::Time), "");
    EXPECT_TRUE(unsaved_edits);
    // Backspace on an empty cell removes nothing but still counts as an edit.
    unsaved_edits = false;
    handle_grid_key(table, "mph", 1, AlertColumn::Time, kBackspaceCode, unsaved_edits);
    EXPECT_TRUE(unsaved_edits);
    // A table of the title row alone: nothing to edit, nothing to recalculate.
    AlertTable empty;
    empty.set_titles(alert_table_titles("mph"));
    unsaved_edits = false;
    // Row 1 does not exist in this table, so the key has to be dropped before any cell is read or
    // changed.
    handle_grid_key(empty, "mph", 1, AlertColumn::Distance, u'5', unsaved_edits);
    EXPECT_FALSE(unsaved_edits);
    EXPECT_EQ(empty.row_count(), 1u);
}

}  // namespace
}  // namespace speedvane
