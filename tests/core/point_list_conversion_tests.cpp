#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "conversion/point_list_conversion.h"
#include "support/expected_gpx.h"
#include "support/fake_host.h"
#include "support/temp_folder.h"

namespace speedvane {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;

using testing::extension_block;
using testing::waypoint;
const std::string& kHeader = testing::kGpxHeader;
const std::string& kFooter = testing::kGpxFooter;

std::string line(const std::string& element, const std::string& text) {
    return testing::element_line(element, text);
}

class ConversionTest : public ::testing::Test {
  protected:
    ConversionTest() {
        host.table.set_titles(alert_table_titles("mph"));
        host.table.append_row({"Fixed", "30", "100", "2"});
        host.table.append_row({"Fixed", "Unknown", "250", ""});
    }

    // Writes the list as ftitle in the folder and converts it.
    void convert_list(const std::string& bytes, const std::string& ftitle = "Fixed.csv") {
        folder.write(ftitle, bytes);
        convert((folder / ftitle).string(), ftitle, host);
    }
    std::string gpx(const std::string& name = "Fixed.gpx") const {
        return read_bytes(folder / name);
    }
    std::string errors() const {
        std::string text;
        for (const auto& shown : host.fake_dialogs.messages) {
            EXPECT_EQ(shown.title, "An error has occured");
            EXPECT_EQ(shown.icon, MessageIcon::Critical);
            text += shown.text + "\n";
        }
        return text;
    }

    testing::TempFolder folder;
    testing::FakeHost host;
};

const std::string kWorkedExample =
    "; speed cameras\r\n"
    "-0.1234,51.5678,Camera@30,On the bridge\r\n"
    "-0.2000,51.6000,Junction\r\n"
    "-0.3000,51.7000\r\n";

TEST_F(ConversionTest, WorkedExampleMatchesTheGoldenFilesInBothAlertTypes) {
    for (bool always : {true, false}) {
        SCOPED_TRACE(always ? "Always Shown" : "Standard");
        host.always = always;
        host.status_box.clear();
        convert_list(kWorkedExample);
        const std::string golden =
            read_bytes(fs::path(SPEEDVANE_GOLDEN_DIR) /
                       (always ? "worked_example_always.gpx" : "worked_example_standard.gpx"));
        ASSERT_FALSE(golden.empty());
        EXPECT_EQ(gpx(), golden);
        EXPECT_EQ(host.status_box, "Converted 'Fixed.csv' - 4 Items\r\n");
        EXPECT_EQ(read_bytes(folder / "Fixed.csv.old"), kWorkedExample);
        EXPECT_FALSE(fs::exists(folder / "Fixed.csv"));
        EXPECT_EQ(errors(), "");
        EXPECT_EQ(host.events_processed % 4, 0u);  // one turn of the window per line
    }
    // The second run replaced the GPX file and the earlier .old file; nothing else is left.
    EXPECT_EQ(folder.listing(), "Fixed.csv.old\nFixed.gpx\n");
}

TEST_F(ConversionTest, FeetBecomeMetresWithTwoDecimalsInEveryNotation) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"100", "30.49"}, {"328", "100.00"}, {"500", "152.44"}, {"0", "0.00"}, {"-10", "-3.05"}};
    for (NumberNotation notation : {NumberNotation::period(), NumberNotation::comma()}) {
        for (const auto& [feet, metres] : cases) {
            SCOPED_TRACE(feet + (notation.decimal_separator == ',' ? " comma" : " period"));
            host.notation = notation;
            host.table.set_cell(1, AlertColumn::Distance, feet);
            convert_list("1,2,Cam@30\r\n");
            EXPECT_EQ(gpx(),
                      kHeader +
                          waypoint("2", "1", line("name", "Cam@30") + extension_block(metres)) +
                          kFooter);
        }
    }
    // A table distance in the comma notation is read in that notation.
    host.notation = NumberNotation::comma();
    host.table.set_cell(1, AlertColumn::Distance, "12,5");
    convert_list("1,2,Cam@30\r\n");
    EXPECT_NE(gpx().find("<Proximity>3.81</Proximity>"), std::string::npos);
}

TEST_F(ConversionTest, KphDistancesAreWrittenAsTheyStand) {
    host.mph = false;
    host.table.set_cell(1, AlertColumn::Distance, "12.5");
    convert_list("1,2,Cam@30\r\n3,4,Cam@45\r\n");
    EXPECT_EQ(gpx(),
              kHeader + waypoint("2", "1", line("name", "Cam@30") + extension_block("12.5")) +
                  // no row for 45: the block without a Proximity element
                  waypoint("4", "3", line("name", "Cam@45") + extension_block("")) + kFooter);
    EXPECT_EQ(host.status_box, "Converted 'Fixed.csv' - 2 Items\r\n");
}

struct LineCase {
    const char* name;
    std::string list;
    bool always;
    std::string body;  // the GPX lines between the header and </gpx>
};

TEST_F(ConversionTest, PointLines) {
    host.mph = false;
    host.table.set_cell(1, AlertColumn::Distance, "400");
    host.table.set_cell(2, AlertColumn::Distance, "250");
    const std::string p400 = extension_block("400");
    const std::string p250 = extension_block("250");
    const std::vector<LineCase> cases = {
        {"two fields after a tagged point", "1,2,Cam@30\r\n1.5,2.5\r\n", true,
         waypoint("2", "1", line("name", "Cam@30") + p400) +
             waypoint("2", "1", line("name", "Cam-30") + p400) + waypoint("2.5", "1.5", "")},
        {"tagged point in Standard", "1,2,Cam@30\r\n", false,
         waypoint("2", "1", line("name", "Cam@30") + p400)},
        {"speed 0 names the point and adds no waypoint", "1,2,Cam@0\r\n", true,
         waypoint("2", "1", line("name", "Cam") + extension_block(""))},
        {"speed -1 is no tag", "1,2,Cam@-1\r\n", true,
         waypoint("2", "1", line("name", "Cam@-1") + p250)},
        {"no tag", "1,2,Cam\r\n", true, waypoint("2", "1", line("name", "Cam") + p250)},
        {"quotes removed everywhere", "\"1\",\"2\",\"Ca\"m@30\",\"On \"the\" bridge\"\r\n", false,
         waypoint("2", "1", line("name", "Cam@30") + line("cmt", "On the bridge") + p400)},
        {"fifth and later fields ignored", "1,2,Cam@30,Note,x,y\r\n", false,
         waypoint("2", "1", line("name", "Cam@30") + line("cmt", "Note") + p400)},
        {"comment line", ";1,2,Cam\r\n", true, ""},
        {"blank before coordinates stays", " 1, 2,Cam\r\n", false,
         waypoint(" 2", " 1", line("name", "Cam") + p250)},
        {"reserved characters escaped", "1,2,A&B <1>@30,x>y & z\r\n", true,
         waypoint("2", "1",
                  line("name", "A&amp;B &lt;1&gt;@30") + line("cmt", "x&gt;y &amp; z") + p400) +
             waypoint("2", "1", line("name", "A&amp;B &lt;1&gt;-30") + p400)},
        {"Windows-1252 name decoded", "1,2,Caf\xE9 \x80\r\n", false,
         waypoint("2", "1", line("name", "Caf\xC3\xA9 \xE2\x82\xAC") + p250)},
        {"UTF-8 name unchanged", "1,2,Caf\xC3\xA9\r\n", false,
         waypoint("2", "1", line("name", "Caf\xC3\xA9") + p250)},
        {"byte order mark skipped", "\xEF\xBB\xBF;comment\r\n-1,2\r\n", false,
         waypoint("2", "-1", "")},
        {"byte order mark before a point", "\xEF\xBB\xBF-1,2\r\n", false, waypoint("2", "-1", "")},
        {"LF-only line ends", "1,2\n3,4\n", false, waypoint("2", "1", "") + waypoint("4", "3", "")},
        {"last line without line end", "1,2", false, waypoint("2", "1", "")},
        {"edge coordinates", "-180,-90\r\n179.999,90\r\n", false,
         waypoint("-90", "-180", "") + waypoint("90", "179.999", "")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.always = c.always;
        host.fake_dialogs.messages.clear();
        convert_list(c.list);
        EXPECT_EQ(errors(), "");
        EXPECT_EQ(gpx(), kHeader + c.body + kFooter);
    }
}

TEST_F(ConversionTest, EmptyAndCommentOnlyListsGiveThreeLines) {
    convert_list("", "X.csv");
    EXPECT_EQ(gpx("X.gpx"), kHeader + kFooter);
    convert_list("; one\r\n; two\r\n;three", "Y.csv");
    EXPECT_EQ(gpx("Y.gpx"), kHeader + kFooter);
    EXPECT_EQ(host.status_box, "Converted 'X.csv' - 0 Items\r\nConverted 'Y.csv' - 3 Items\r\n");
    EXPECT_TRUE(fs::exists(folder / "X.csv.old"));
    EXPECT_TRUE(fs::exists(folder / "Y.csv.old"));
}

TEST_F(ConversionTest, CountsPastSixteenBitsAndUsesTheLastFourCharactersRule) {
    std::string list;
    for (int i = 0; i < 40000; ++i) {
        list += "; line\r\n";
    }
    list += "1,2\r\n";
    convert_list(list, "points.text");
    EXPECT_EQ(host.status_box, "Converted 'points.text' - 40001 Items\r\n");
    EXPECT_EQ(gpx("points..gpx"), kHeader + waypoint("2", "1", "") + kFooter);
    EXPECT_EQ(gpx_path_for("/maps/Caf\xC3\xA9s"), "/maps/C.gpx");  // characters, not bytes
}

// Dropping four characters never reaches into the folder part or leaves no file name: the GPX
// file lies beside its list, always.
TEST_F(ConversionTest, ShortNamesKeepTheirGpxFileInTheirFolder) {
    const std::vector<std::pair<std::string, std::string>> names = {
        {"lp/maps/abc", "lp/maps/abc.gpx"},
        {"lp/maps/Caf\xC3\xA9", "lp/maps/Caf\xC3\xA9.gpx"},
        {"lp/maps/.csv", "lp/maps/.csv.gpx"},
        {"abc", "abc.gpx"},
        {"/x/a.csv", "/x/a.gpx"},
        {"/x/points.text", "/x/points..gpx"},
    };
    for (const auto& [list, gpx_path] : names) {
        EXPECT_EQ(gpx_path_for(list), gpx_path);
    }
    fs::create_directories(folder / "maps");
    folder.write("maps.gpx", "a user's file beside the folder");
    folder.write("maps/abc", "1,2\r\n");
    convert((folder / "maps" / "abc").string(), "abc", host);
    EXPECT_EQ(errors(), "");
    EXPECT_EQ(read_bytes(folder / "maps.gpx"), "a user's file beside the folder");
    EXPECT_EQ(read_bytes(folder / "maps" / "abc.gpx"), kHeader + waypoint("2", "1", "") + kFooter);
    EXPECT_EQ(read_bytes(folder / "maps" / "abc.old"), "1,2\r\n");
}

struct FailureCase {
    const char* name;
    std::string list;
    bool mph;
    std::string error;
};

TEST_F(ConversionTest, LineFailuresLeaveEverythingAsItWas) {
    const std::vector<FailureCase> cases = {
        {"blank line", "1,2\r\n\r\n3,4\r\n", true,
         "Error : Subscript out of range in line 2 of 'Fixed.csv'"},
        {"blank line at the end", "1,2\r\n\r\n", true,
         "Error : Subscript out of range in line 2 of 'Fixed.csv'"},
        {"blank before the comment mark", " ;note\r\n", true,
         "Error : Subscript out of range in line 1 of 'Fixed.csv'"},
        {"speed no number", "1,2,Cam@fast\r\n", true,
         "Error : Type mismatch in line 1 of 'Fixed.csv': the speed 'fast' is not a number"},
        {"empty speed", "1,2,Cam@\r\n", true,
         "Error : Type mismatch in line 1 of 'Fixed.csv': the speed '' is not a number"},
        {"second at sign", "1,2,A@B@30\r\n", true,
         "Error : Type mismatch in line 1 of 'Fixed.csv': the speed 'B@30' is not a number"},
        {"mph without a row", "1,2,Cam@45\r\n", true,
         "Error : Type mismatch in line 1 of 'Fixed.csv': no alert distance applies to the "
         "speed '45'"},
        {"header line", "lon,lat,name,comment\r\n1,2\r\n", true,
         "Error : Invalid latitude 'lat' in line 1 of 'Fixed.csv'"},
        {"latitude beyond 90", "1,90.5\r\n", true,
         "Error : Invalid latitude '90.5' in line 1 of 'Fixed.csv'"},
        {"longitude 180", "180,1\r\n", true,
         "Error : Invalid longitude '180' in line 1 of 'Fixed.csv'"},
        {"comma decimals shift the fields", "-0,1234,51,5678,Cam\r\n", false,
         "Error : Invalid latitude '1234' in line 1 of 'Fixed.csv'"},
        {"NUL inside a line", std::string("1,2\r\n3,4,C\0m\r\n", 14), true,
         "Error : Invalid character U+0000 in line 2 of 'Fixed.csv'"},
        {"escape character", "1,2,\x1B[31m\r\n", true,
         "Error : Invalid character U+001B in line 1 of 'Fixed.csv'"},
        {"noncharacter", "1,2,\xEF\xBF\xBF\r\n", true,
         "Error : Invalid character U+FFFF in line 1 of 'Fixed.csv'"},
    };
    host.table.append_row({"Fixed", "60", "abc", ""});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.mph = c.mph;
        host.fake_dialogs.messages.clear();
        host.status_box.clear();
        folder.write("Fixed.gpx", "an older GPX file");
        convert_list(c.list);
        EXPECT_EQ(errors(), c.error + "\n");
        EXPECT_EQ(gpx(), "an older GPX file");
        EXPECT_EQ(read_bytes(folder / "Fixed.csv"), c.list);
        EXPECT_EQ(host.status_box, "");
        EXPECT_EQ(folder.listing(), "Fixed.csv\nFixed.gpx\n");  // no temporary file left
    }
    host.mph = true;
    host.fake_dialogs.messages.clear();
    convert_list("1,2,Cam@60\r\n");
    EXPECT_EQ(errors(),
              "Error : Type mismatch in line 1 of 'Fixed.csv': the alert distance 'abc' is not a "
              "number\n");
    host.mph = false;
    host.fake_dialogs.messages.clear();
    convert_list("1,2,Cam@60\r\n");
    EXPECT_EQ(errors(),
              "Error : Type mismatch in line 1 of 'Fixed.csv': the alert distance 'abc' is not a "
              "number\n");
}

TEST_F(ConversionTest, FileFailures) {
    convert("maps/", "", host);
    convert((folder / "Missing.csv").string(), "Missing.csv", host);
    EXPECT_EQ(errors(),
              "Error : Invalid argument: 'maps/' names no file\n"
              "Error : File not found: 'Missing.csv'\n");
    EXPECT_EQ(folder.listing(), "");  // no GPX file for a list that cannot be opened

    // Picking a GPX file as a point list must not let the output replace its own input.
    host.fake_dialogs.messages.clear();
    convert_list("1,2\r\n", "Fixed.gpx");
    EXPECT_EQ(errors(),
              "Error : Invalid argument: 'Fixed.gpx' would be overwritten by its GPX "
              "file\n");
    EXPECT_EQ(read_bytes(folder / "Fixed.gpx"), "1,2\r\n");
}

TEST_F(ConversionTest, ReadOnlyGpxFileIsNotReplaced) {
    folder.write("Fixed.gpx", "kept");
    fs::permissions(folder / "Fixed.gpx",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    convert_list("1,2\r\n");
    EXPECT_EQ(errors(), "Error : Access denied: 'Fixed.gpx' is read-only and was not replaced\n");
    EXPECT_EQ(gpx(), "kept");
    EXPECT_TRUE(fs::exists(folder / "Fixed.csv"));
    EXPECT_EQ(host.status_box, "");
}

// A folder at the name the list is renamed to fails before the earlier GPX file is replaced,
// and is never deleted, empty or not.
TEST_F(ConversionTest, FolderAtTheOldNameFailsBeforeAnythingIsReplaced) {
    for (bool empty : {true, false}) {
        SCOPED_TRACE(empty ? "empty folder" : "folder with content");
        fs::remove_all(folder / "Fixed.csv.old");
        fs::create_directories(folder / "Fixed.csv.old");
        if (!empty) {
            folder.write("Fixed.csv.old/inside", "kept");
        }
        folder.write("Fixed.gpx", "an earlier GPX file");
        host.fake_dialogs.messages.clear();
        convert_list("1,2\r\n");
        EXPECT_EQ(errors(),
                  "Error : File already exists: 'Fixed.csv.old' is a folder and was left as it "
                  "is\n");
        EXPECT_EQ(gpx(), "an earlier GPX file");
        EXPECT_EQ(host.status_box, "");
        EXPECT_EQ(read_bytes(folder / "Fixed.csv"), "1,2\r\n");
        EXPECT_TRUE(fs::is_directory(folder / "Fixed.csv.old"));
        EXPECT_EQ(folder.listing(), "Fixed.csv\nFixed.csv.old\nFixed.gpx\n");
    }
    EXPECT_EQ(read_bytes(folder / "Fixed.csv.old" / "inside"), "kept");
}

TEST_F(ConversionTest, GpxFolderThatCannotBeWritten) {
    if (testing::running_as_root()) {
        GTEST_SKIP() << "permission bits do not stop root";
    }
    folder.write("Fixed.csv", "1,2\r\n");
    fs::permissions(folder.path(), fs::perms::owner_write, fs::perm_options::remove);
    convert((folder / "Fixed.csv").string(), "Fixed.csv", host);
    fs::permissions(folder.path(), fs::perms::owner_write, fs::perm_options::add);
    EXPECT_NE(errors().find("Error : Access denied: cannot create 'Fixed.gpx'"), std::string::npos);
    EXPECT_EQ(folder.listing(), "Fixed.csv\n");
}

TEST_F(ConversionTest, TableEditsDuringAConversionTakePartAtOnce) {
    host.mph = false;
    int turns = 0;
    host.on_events = [&](testing::FakeHost& h) {
        if (++turns == 1) {
            h.table.set_cell(1, AlertColumn::Distance, "777");
        }
    };
    convert_list("1,2,Cam@30\r\n3,4,Cam@30\r\n");
    EXPECT_EQ(gpx(), kHeader + waypoint("2", "1", line("name", "Cam@30") + extension_block("100")) +
                         waypoint("4", "3", line("name", "Cam@30") + extension_block("777")) +
                         kFooter);
}

// Many different speed tags, in an order that keeps returning to earlier ones, each find the
// distance of their own row: more tags than the converter keeps at hand, tags of nine bytes
// and more, and tags that differ in their last byte or their length only.
TEST_F(ConversionTest, EveryOneOfManySpeedTagsFindsItsOwnRow) {
    host.mph = false;
    host.table.clear_data_rows();
    std::vector<std::string> speeds;
    for (int i = 1; i <= 70; ++i) {
        speeds.push_back(std::to_string(i));
    }
    for (std::string speed : {"123456789", "1234567890", "12345678", "7.50", "7.5"}) {
        speeds.push_back(speed);
    }
    for (std::size_t row = 0; row < speeds.size(); ++row) {
        host.table.append_row({"Fixed", speeds[row], std::to_string(1000 + row), ""});
    }
    std::string list;
    std::string expected = kHeader;
    for (int pass = 0; pass < 3; ++pass) {
        for (std::size_t i = 0; i < speeds.size(); ++i) {
            const std::size_t row = (i * 7 + static_cast<std::size_t>(pass)) % speeds.size();
            const std::string name = "P@" + speeds[row];
            list += "1,2," + name + "\r\n";
            expected += waypoint("2", "1",
                                 line("name", name) + extension_block(std::to_string(1000 + row)));
        }
    }
    convert_list(list);
    EXPECT_EQ(errors(), "");
    EXPECT_EQ(gpx(), expected + kFooter);
}

TEST_F(ConversionTest, FlagsAreReadOncePerFile) {
    host.mph = false;
    host.on_events = [](testing::FakeHost& h) {
        h.mph = true;
        h.always = true;
    };
    convert_list("1,2,Cam@30\r\n3,4,Cam@30\r\n");
    EXPECT_EQ(gpx(), kHeader + waypoint("2", "1", line("name", "Cam@30") + extension_block("100")) +
                         waypoint("4", "3", line("name", "Cam@30") + extension_block("100")) +
                         kFooter);
}

TEST_F(ConversionTest, AMillionLinesStreamWithAnExactCount) {
    std::string list;
    list.reserve(30'000'000);
    for (int i = 0; i < 1'000'000; ++i) {
        list += (i % 10 == 0) ? "; comment\r\n" : "-0.1234,51.5678,Camera@30,On the bridge\r\n";
    }
    host.mph = false;
    convert_list(list);
    EXPECT_EQ(errors(), "");
    EXPECT_EQ(host.status_box, "Converted 'Fixed.csv' - 1000000 Items\r\n");
    EXPECT_EQ(host.last_progress_bytes, list.size());
    const std::string one =
        waypoint("51.5678", "-0.1234",
                 line("name", "Camera@30") + line("cmt", "On the bridge") + extension_block("100"));
    EXPECT_EQ(fs::file_size(folder / "Fixed.gpx"),
              kHeader.size() + kFooter.size() + 900'000 * one.size());
}

}  // namespace
}  // namespace speedvane
