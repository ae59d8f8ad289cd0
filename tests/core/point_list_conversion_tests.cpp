/*
 * Runs point lists through convert() or the batch call start() on real files in a temporary
 * folder, then compares the GPX bytes, the status box, the error boxes and what is left on disk. A
 * fixture holds the folder and a fake host whose table, unit, notation and flags decide the
 * distances; the tests change these before a conversion, or during one through the host's event
 * hook. On success the list is renamed to .old and the GPX file stands beside it; on failure the
 * list and an earlier GPX file must stay as they were. The host collects messages and status text
 * across conversions, so tests that convert more than once either clear them or expect the joined
 * text. Tests built on permission bits or file size limits are compiled on POSIX systems only.
 */
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/stat.h>
#endif

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "conversion/point_list_conversion.h"
#include "support/expected_gpx.h"
#include "support/fake_host.h"
#include "support/hostile_input.h"
#include "support/temp_folder.h"

namespace speedvane {
namespace {

namespace fs = std::filesystem;
using testing::all_bytes;
using testing::kMegabyte;
using testing::read_bytes;
#if !defined(_WIN32)  // for the cases of permission bits and of file size limits
using testing::FileSizeLimit;
using testing::running_as_root;
#endif

using testing::extension_block;
using testing::waypoint;
// An expected GPX file is this header, the waypoints in list order, then the footer. A list
// without points gives just the two joined.
const std::string& kHeader = testing::kGpxHeader;
const std::string& kFooter = testing::kGpxFooter;

// Placed at the output path before a conversion. The text is no GPX at all, so a comparison shows
// at once whether the file was replaced or left alone.
const std::string kEarlierGpx = "an earlier GPX file\r\n";

std::string line(const std::string& element, const std::string& text) {
    return testing::element_line(element, text);
}

// A waypoint with two fields, and one with a name and the Unknown row's 250 feet.
std::string bare_waypoint(const std::string& lat, const std::string& lon) {
    // Latitude comes first here, but a list line gives the longitude first: the line "3,4" is
    // expected as bare_waypoint("4", "3"). Swapping the two in a new case makes a right conversion
    // look wrong.
    return waypoint(lat, lon, "");
}
// The comment element is added only when a comment is given, since a list line without a fourth
// field yields no cmt element.
std::string named_waypoint(const std::string& lat, const std::string& lon, const std::string& name,
                           const std::string& comment = "") {
    std::string inner = line("name", name);
    if (!comment.empty()) {
        inner += line("cmt", comment);
    }
    // 76.22 is 250 feet in metres, 250 / 3.28 = 76.2195 rounded to two decimals. It holds only
    // while the host is in mph and the row for unknown speeds still says 250, and for names
    // without a speed tag.
    return waypoint(lat, lon, inner + extension_block("76.22"));
}

// What the status box says of a failed list, from the error box's text: the kind and the
// line ("Invalid latitude in line 2"), or the kind alone.
std::string summary_of(const std::string& error) {
    // Cuts off the leading "Error : ". The text must be at least that long, because substr throws
    // when its start lies past the end.
    const std::string description = error.substr(std::string("Error : ").size());
    const std::size_t place_end = description.find(" of 'Fixed.csv'");
    // With a place, the cut falls before " of 'Fixed.csv'" and keeps the line number. Without one,
    // as in "File already exists: 'Fixed.csv.old' is a folder", it falls at the first colon and
    // leaves "File already exists". Only lists titled Fixed.csv are recognised by the first cut.
    return description.substr(0,
                              place_end != std::string::npos ? place_end : description.find(':'));
}

// Fixture for one test: a folder and a host that starts in mph and in Standard mode, where a
// tagged point gives one waypoint. GoogleTest builds a new object for each test, so table edits
// and flags don't leak from one test to the next, but they do last through the loops inside a
// test.
class ConversionTest : public ::testing::Test {
  protected:
    // The titles take row 0, so the data rows are 1 (speed 30, distance 100) and 2 (unknown speed,
    // distance 250). Tests address them by these numbers in set_cell, and rows they append start
    // at 3. A point tagged @30 therefore gets 100, and one with no tag gets 250.
    ConversionTest() {
        host.table.set_titles(alert_table_titles("mph"));
        host.table.append_row({"Fixed", "30", "100", "2"});
        host.table.append_row({"Fixed", "Unknown", "250", ""});
    }

    // Writes the list as ftitle in the folder and converts it.
    void convert_list(const std::string& bytes, const std::string& ftitle = "Fixed.csv") {
        // The list is written anew on each call because a successful conversion renames it to
        // .old; a loop that only called convert() again would find no list.
        folder.write(ftitle, bytes);
        convert((folder / ftitle).string(), ftitle, host);
    }
    std::string gpx(const std::string& name = "Fixed.gpx") const {
        return read_bytes(folder / name);
    }
    // Joins the box texts, one per line, and checks title and icon on the way; an empty result
    // means that no box was shown. Boxes from earlier conversions are still included unless the
    // test cleared them.
    std::string errors() const {
        std::string text;
        for (const auto& shown : host.fake_dialogs.messages) {
            EXPECT_EQ(shown.title, "An error has occured");
            EXPECT_EQ(shown.icon, MessageIcon::Critical);
            text += shown.text + "\n";
        }
        return text;
    }

    // A list converted in a folder that already holds a GPX file, checked for everything the
    // user sees and everything left on disk.
    struct ListCase {
        const char* name;
        // A function and not a string, so a list of 50 MB exists only while its own case runs and
        // not for the whole table of cases.
        std::function<std::string()> list;
        // Success: the GPX body between header and footer, or nothing to skip the comparison
        // (then only its size is checked against min_gpx_size); failure: the error box text.
        std::optional<std::string> gpx_body;
        // Empty means the list must convert. Any text here sends check() to the failure half,
        // where gpx_body, items and min_gpx_size are not looked at.
        std::string error;
        // Counts lines, comment lines included, not waypoints: a comment followed by one point is
        // 2.
        std::uint64_t items = 0;
        std::size_t min_gpx_size = 0;
    };
    // Each case gets a folder of its own, so the listings are exact and nothing from an earlier
    // case can hide a leftover. The host is the fixture's and is shared, which is why its status
    // box and messages are emptied before the conversion.
    void check(const ListCase& c) {
        SCOPED_TRACE(c.name);
        testing::TempFolder scratch;
        const std::string list = c.list();
        scratch.write("Fixed.csv", list);
        scratch.write("Fixed.gpx", kEarlierGpx);
        host.status_box.clear();
        host.fake_dialogs.messages.clear();
        convert((scratch / "Fixed.csv").string(), "Fixed.csv", host);

        if (c.error.empty()) {
            // front() is evaluated only when the expectation fails, that is when at least one box
            // exists, so an empty list of messages does no harm here.
            EXPECT_TRUE(host.fake_dialogs.messages.empty())
                << host.fake_dialogs.messages.front().text;
            EXPECT_EQ(host.status_box,
                      "Converted 'Fixed.csv' - " + std::to_string(c.items) + " Items\r\n");
            // An exact listing: the list must be gone under its own name, and a temporary file
            // left behind would show up as an extra entry.
            EXPECT_EQ(scratch.listing(), "Fixed.csv.old\nFixed.gpx\n");
            // A plain comparison inside EXPECT_TRUE reports only true or false. EXPECT_EQ would
            // print both strings on a mismatch, and some of these are 50 MB.
            EXPECT_TRUE(read_bytes(scratch / "Fixed.csv.old") == list);
            const std::string gpx = read_bytes(scratch / "Fixed.gpx");
            EXPECT_TRUE(testing::is_valid_utf8(gpx));
            // An engaged but empty body still compares the whole file, as header plus footer; only
            // a missing body skips to the check of both ends and the size.
            if (c.gpx_body) {
                EXPECT_EQ(gpx, kHeader + *c.gpx_body + kFooter);
                if (testing::kReadersRun) {
                    EXPECT_EQ(testing::xmllint_problem(scratch / "Fixed.gpx"), "");
                }
            } else {
                EXPECT_TRUE(gpx.starts_with(kHeader) && gpx.ends_with(kFooter));
                EXPECT_GE(gpx.size(), c.min_gpx_size);
            }
            return;
        }
        // ASSERT and not EXPECT: it leaves the function when the count is wrong, and the next line
        // takes front(), which needs a message to be there.
        ASSERT_EQ(host.fake_dialogs.messages.size(), 1u);
        const auto& shown = host.fake_dialogs.messages.front();
        EXPECT_EQ(shown.text, c.error);
        EXPECT_EQ(shown.title, "An error has occured");
        EXPECT_EQ(shown.icon, MessageIcon::Critical);
        // Holds for huge fields too, because a quoted field is cut: a latitude of 50 MB appears as
        // its first 40 digits and "...".
        EXPECT_LT(shown.text.size(), 200u);
        // The status line is derived from the expected error and not from the one shown, so the
        // box and the status box are checked independently of each other.
        EXPECT_EQ(host.status_box, "Not converted 'Fixed.csv': " + summary_of(c.error) + "\r\n");
        EXPECT_EQ(scratch.listing(), "Fixed.csv\nFixed.gpx\n");  // no temporary, no .old
        EXPECT_TRUE(read_bytes(scratch / "Fixed.csv") == list);
        EXPECT_EQ(read_bytes(scratch / "Fixed.gpx"), kEarlierGpx);
    }

    testing::TempFolder folder;
    testing::FakeHost host;
};

// Covers the four shapes of a line: comment, point with tag and comment, point with a name only,
// bare point. The fields are longitude, latitude, name, comment. Four lines count as 4 items
// although only three are points.
const std::string kWorkedExample =
    "; speed cameras\r\n"
    "-0.1234,51.5678,Camera@30,On the bridge\r\n"
    "-0.2000,51.6000,Junction\r\n"
    "-0.3000,51.7000\r\n";

TEST_F(ConversionTest, WorkedExampleMatchesTheGoldenFilesInBothAlertTypes) {
    for (bool always : {true, false}) {
        SCOPED_TRACE(always ? "Always Shown" : "Standard");
        host.always = always;
        // The status box and the event counter add up over conversions; without these resets the
        // second round would see two status lines and 8 events. The files are left in place on
        // purpose of the listing checked after the loop.
        host.status_box.clear();
        host.events_processed = 0;
        convert_list(kWorkedExample);
        const std::string golden =
            read_bytes(fs::path(SPEEDVANE_GOLDEN_DIR) /
                       (always ? "worked_example_always.gpx" : "worked_example_standard.gpx"));
        // Ends the test when the golden file yields no bytes, so a wrong path is reported as such
        // and not as a difference in the GPX text.
        ASSERT_FALSE(golden.empty());
        EXPECT_EQ(gpx(), golden);
        EXPECT_EQ(host.status_box, "Converted 'Fixed.csv' - 4 Items\r\n");
        EXPECT_EQ(read_bytes(folder / "Fixed.csv.old"), kWorkedExample);
        EXPECT_FALSE(fs::exists(folder / "Fixed.csv"));
        EXPECT_EQ(errors(), "");
        EXPECT_EQ(host.events_processed, 4u);  // one turn of the window per line
    }
    // The second run replaced the GPX file and the earlier .old file; nothing else is left.
    EXPECT_EQ(folder.listing(), "Fixed.csv.old\nFixed.gpx\n");
}

TEST_F(ConversionTest, FeetBecomeMetresWithTwoDecimalsInEveryNotation) {
    // The expected values follow feet / 3.28, rounded to two decimals: 100 / 3.28 = 30.4878 gives
    // 30.49, and 328 gives exactly 100.00. A factor of 0.3048 would give 30.48 for the first and
    // fail. Zero and negative distances are converted like the others, not refused.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"100", "30.49"}, {"328", "100.00"}, {"500", "152.44"}, {"0", "0.00"}, {"-10", "-3.05"}};
    // The notation governs how numbers in the table are read. The GPX text keeps the period in
    // both rounds, so the same expected strings serve both.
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
    // 12.5 feet / 3.28 = 3.811, written as 3.81. Read without regard to the notation, "12,5" would
    // be no number or a different one.
    host.table.set_cell(1, AlertColumn::Distance, "12,5");
    convert_list("1,2,Cam@30\r\n");
    EXPECT_NE(gpx().find("<Proximity>3.81</Proximity>"), std::string::npos);
}

TEST_F(ConversionTest, KphDistancesAreWrittenAsTheyStand) {
    host.mph = false;
    // In kph nothing is calculated: "12.5" comes out with its one decimal and is not padded to
    // "12.50".
    host.table.set_cell(1, AlertColumn::Distance, "12.5");
    convert_list("1,2,Cam@30\r\n3,4,Cam@0\r\n");
    EXPECT_EQ(gpx(), kHeader +
                         waypoint("2", "1", line("name", "Cam@30") + extension_block("12.5")) +
                         // the tag 0 and no row for it: the block without a Proximity element
                         waypoint("4", "3", line("name", "Cam") + extension_block("")) + kFooter);
    // The point tagged @0 has no Proximity, yet no line about missing distances follows. A speed
    // of 0 counts as a deliberate tag and not as a speed the table fails to serve.
    EXPECT_EQ(host.status_box, "Converted 'Fixed.csv' - 2 Items\r\n");
}

struct LineCase {
    const char* name;
    std::string list;
    // True asks for Always Shown, where a point tagged with a speed above 0 gives a second
    // waypoint whose name has '-' in place of '@'.
    bool always;
    std::string body;  // the GPX lines between the header and </gpx>
};

TEST_F(ConversionTest, PointLines) {
    // With kph the table's 400 and 250 reach the GPX file unchanged, so a body shows directly
    // which row served the point.
    host.mph = false;
    host.table.set_cell(1, AlertColumn::Distance, "400");
    host.table.set_cell(2, AlertColumn::Distance, "250");
    const std::string p400 = extension_block("400");
    const std::string p250 = extension_block("250");
    // Quotes are dropped before a line is judged: the case that opens with three quotes and then
    // ';' is a comment, and "Ca"m@30" becomes Cam@30. Blanks are kept, so " 1" stays " 1" in the
    // attribute. In "Cam@-1" the tag is not accepted, so the name stays whole, the distance is the
    // 250 of the unknown speed and no second waypoint follows even in Always Shown. "@0" is cut
    // from the name and gives no distance.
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
        {"comment line behind quotes", "\"\"\";1,2,\"\"Cam\"\r\n", true, ""},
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
        // errors() reads every message still stored, so one failing case would otherwise make the
        // cases after it fail as well.
        host.fake_dialogs.messages.clear();
        convert_list(c.list);
        EXPECT_EQ(errors(), "");
        EXPECT_EQ(gpx(), kHeader + c.body + kFooter);
    }
}

// A table without a row for an unknown speed cannot serve points whose speed has no row:
// they get no Proximity in either unit, the list converts, and one line names them.
TEST_F(ConversionTest, PointsNoRowServesAreNamedInAStatusLineInBothUnits) {
    // Leaves no row for an unknown speed under either type. Speed 30 is served by the first row,
    // and the second row is for 60, which no point carries.
    host.table.clear_data_rows();
    host.table.append_row({"Fixed", "30", "328", ""});
    host.table.append_row({"Unknown", "60", "500", ""});
    for (const bool mph : {true, false}) {
        SCOPED_TRACE(mph ? "mph" : "kph");
        host.mph = mph;
        host.status_box.clear();
        host.fake_dialogs.messages.clear();
        convert_list("1,2,Cam@30\r\n3,4,Cam@45\r\n5,6,Cam\r\n7,8,Cam@0\r\n9,10,Cam@45\r\n");
        EXPECT_EQ(errors(), "");
        EXPECT_EQ(gpx(),
                  kHeader +
                      waypoint("2", "1",
                               line("name", "Cam@30") + extension_block(mph ? "100.00" : "328")) +
                      waypoint("4", "3", line("name", "Cam@45") + extension_block("")) +
                      waypoint("6", "5", line("name", "Cam") + extension_block("")) +
                      waypoint("8", "7", line("name", "Cam") + extension_block("")) +
                      waypoint("10", "9", line("name", "Cam@45") + extension_block("")) + kFooter);
        EXPECT_EQ(host.status_box,
                  "Converted 'Fixed.csv' - 5 Items\r\n"
                  "3 points got no alert distance: the table has no row for their speed nor for "
                  "an unknown speed (45 in lines 2 and 5, no speed in line 3); add a row with the "
                  "speed Unknown to give them one\r\n");
    }
}

TEST_F(ConversionTest, EmptyAndCommentOnlyListsGiveThreeLines) {
    convert_list("", "X.csv");
    EXPECT_EQ(gpx("X.gpx"), kHeader + kFooter);
    // The last comment has no line end and is still counted, hence 3 items. A wholly empty file
    // has 0 lines, not one empty line, which would be an error.
    convert_list("; one\r\n; two\r\n;three", "Y.csv");
    EXPECT_EQ(gpx("Y.gpx"), kHeader + kFooter);
    // Both lines stand in the box because it is not cleared in between: each conversion appends
    // its own.
    EXPECT_EQ(host.status_box, "Converted 'X.csv' - 0 Items\r\nConverted 'Y.csv' - 3 Items\r\n");
    EXPECT_TRUE(fs::exists(folder / "X.csv.old"));
    EXPECT_TRUE(fs::exists(folder / "Y.csv.old"));
}

TEST_F(ConversionTest, CountsPastSixteenBitsAndUsesTheLastFourCharactersRule) {
    std::string list;
    // 40,000 comments and one point make 40,001, which a signed 16-bit counter, ending at 32,767,
    // could not hold.
    for (int i = 0; i < 40000; ++i) {
        list += "; line\r\n";
    }
    list += "1,2\r\n";
    convert_list(list, "points.text");
    EXPECT_EQ(host.status_box, "Converted 'points.text' - 40001 Items\r\n");
    // Four characters are dropped whatever they are: "points.text" loses "text", keeps its dot and
    // gains ".gpx", which gives two dots.
    EXPECT_EQ(gpx("points..gpx"), kHeader + waypoint("2", "1", "") + kFooter);
    // Dropping the characters a, f, é and s leaves "C". Since é takes two bytes in UTF-8, dropping
    // four bytes would leave "Ca".
    EXPECT_EQ(gpx_path_for("/maps/Caf\xC3\xA9s"), "/maps/C.gpx");  // characters, not bytes
}

// Dropping four characters never reaches into the folder part or leaves no file name: the GPX
// file lies beside its list, always.
TEST_F(ConversionTest, ShortNamesKeepTheirGpxFileInTheirFolder) {
    // A file name of four characters or fewer has nothing left after the cut, so ".gpx" is added
    // to the whole name. "Café" is five bytes but four characters and belongs to this group;
    // "a.csv" has five characters and is cut to "a".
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
    // The file a cut across the separator would hit: ".../maps/abc" less "/abc" is ".../maps", and
    // with ".gpx" added that is this file. It must keep its text while the output goes to
    // maps/abc.gpx.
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
    // The full box text without the newline that errors() adds after each message.
    std::string error;
};

// Every line that cannot be converted ends the list with one error box naming its kind, line
// and file, then the cause and what to do; the status box keeps the kind and the line.
TEST_F(ConversionTest, LineFailuresLeaveEverythingAsItWasAndSayWhatToDo) {
    // Latitude is judged before longitude: in "lon,lat,..." both fail and the error names the
    // latitude. With decimal commas, "-0,1234,..." puts 1234 in the latitude field. The hint on
    // field order comes with 90.5, which could be a longitude, and not with 190.5, which could
    // not. A word is taken for a header only while no point precedes it. The NUL case passes its
    // length of 14, because a string built from the literal alone would end at the NUL.
    const std::vector<FailureCase> cases = {
        {"blank line", "1,2\r\n\r\n3,4\r\n", true,
         "Error : Subscript out of range in line 2 of 'Fixed.csv': line 2 is blank: delete it"},
        {"blank line at the end", "1,2\r\n\r\n", true,
         "Error : Subscript out of range in line 2 of 'Fixed.csv': line 2 is blank: delete it"},
        {"blanks only", "1,2\r\n \t \r\n", true,
         "Error : Subscript out of range in line 2 of 'Fixed.csv': line 2 holds only blanks: "
         "delete it"},
        {"blank before the comment mark", " ;note\r\n", true,
         "Error : Subscript out of range in line 1 of 'Fixed.csv': line 1 begins with a blank "
         "before ';': delete the blank to make it a comment"},
        {"no comma", "1,2\r\nCamera on the bridge\r\n", true,
         "Error : Subscript out of range in line 2 of 'Fixed.csv': line 2 has no comma: write the "
         "longitude, the latitude, the name and the comment with a comma between each two"},
        {"semicolons", "-0.1234;51.5678;Camera@30\r\n", true,
         "Error : Subscript out of range in line 1 of 'Fixed.csv': the fields of line 1 are "
         "separated by semicolons: save the list with commas"},
        {"semicolons and a comma in the comment", "-0.1234;51.5678;Camera@30;North, A1\r\n", true,
         "Error : Invalid latitude in line 1 of 'Fixed.csv': the fields of line 1 are separated "
         "by semicolons: save the list with commas"},
        {"tabs", "-0.1234\t51.5678\tCamera@30\r\n", true,
         "Error : Subscript out of range in line 1 of 'Fixed.csv': the fields of line 1 are "
         "separated by tabs: save the list with commas"},
        {"header row", "lon,lat,name,comment\r\n1,2\r\n", true,
         "Error : Invalid latitude in line 1 of 'Fixed.csv': line 1 looks like a header row "
         "('lat'): delete it or begin it with ';'"},
        {"header row after comments", "; cameras\r\nLongitude,Latitude,Name\r\n", true,
         "Error : Invalid latitude in line 2 of 'Fixed.csv': line 2 looks like a header row "
         "('Latitude'): delete it or begin it with ';'"},
        {"a word after a point is no header", "1,2\r\n3,lat\r\n", true,
         "Error : Invalid latitude in line 2 of 'Fixed.csv': 'lat' is not a number: write the "
         "latitude in decimal degrees, such as 51.5"},
        {"latitude beyond 90", "1,90.5\r\n", true,
         "Error : Invalid latitude in line 1 of 'Fixed.csv': '90.5' lies outside -90 to 90 (a "
         "line gives the longitude first, then the latitude)"},
        {"latitude far beyond 90", "1,190.5\r\n", true,
         "Error : Invalid latitude in line 1 of 'Fixed.csv': '190.5' lies outside -90 to 90"},
        {"longitude 180", "180,1\r\n", true,
         "Error : Invalid longitude in line 1 of 'Fixed.csv': '180' lies outside -180 to 180 (180 "
         "itself excluded): write -180 for it"},
        {"longitude beyond 180", "-200.5,1\r\n", true,
         "Error : Invalid longitude in line 1 of 'Fixed.csv': '-200.5' lies outside -180 to 180"},
        {"longitude no number", "east,1\r\n1,2\r\n", true,
         "Error : Invalid longitude in line 1 of 'Fixed.csv': 'east' is not a number: write the "
         "longitude in decimal degrees, such as -0.1234"},
        {"longitude with a unit", "1,2\r\n3E,4\r\n", true,
         "Error : Invalid longitude in line 2 of 'Fixed.csv': '3E' is not a number: write the "
         "longitude in decimal degrees, such as -0.1234"},
        {"comma decimals shift the fields", "-0,1234,51,5678,Cam\r\n", false,
         "Error : Invalid latitude in line 1 of 'Fixed.csv': the numbers are written with decimal "
         "commas (-0,1234...): save the list with decimal points"},
        {"speed no number", "1,2,Cam@fast\r\n", true,
         "Error : Type mismatch in line 1 of 'Fixed.csv': the speed 'fast' is not a number: write "
         "the speed in digits after the '@' (Camera@30)"},
        {"empty speed", "1,2,Cam@\r\n", true,
         "Error : Type mismatch in line 1 of 'Fixed.csv': the name ends in '@' without a speed: "
         "write the speed after it (Camera@30) or delete the '@'"},
        {"second at sign", "1,2,A@B@30\r\n", true,
         "Error : Type mismatch in line 1 of 'Fixed.csv': the speed 'B@30' is not a number: a "
         "name holds one '@', right before its speed"},
        {"NUL inside a line", std::string("1,2\r\n3,4,C\0m\r\n", 14), true,
         "Error : Invalid character in line 2 of 'Fixed.csv': U+0000 is a character a GPX file "
         "cannot hold: delete it from the line"},
        {"escape character", "1,2,\x1B[31m\r\n", true,
         "Error : Invalid character in line 1 of 'Fixed.csv': U+001B is a character a GPX file "
         "cannot hold: delete it from the line"},
        {"noncharacter", "1,2,\xEF\xBF\xBF\r\n", true,
         "Error : Invalid character in line 1 of 'Fixed.csv': U+FFFF is a character a GPX file "
         "cannot hold: delete it from the line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.mph = c.mph;
        host.fake_dialogs.messages.clear();
        host.status_box.clear();
        // Written again for each case, so every comparison starts from a known file even if the
        // case before it replaced the output.
        folder.write("Fixed.gpx", "an older GPX file");
        convert_list(c.list);
        EXPECT_EQ(errors(), c.error + "\n");
        // Measured on the expected text, which the line above has just compared with the one
        // shown. A new message has to stay under 200 bytes as well.
        EXPECT_LT(c.error.size(), 200u);
        EXPECT_EQ(gpx(), "an older GPX file");
        EXPECT_EQ(read_bytes(folder / "Fixed.csv"), c.list);
        // The kind and the line, as the error box opens with them.
        const std::size_t kind_end = c.error.find(" of 'Fixed.csv'");
        EXPECT_EQ(host.status_box,
                  "Not converted 'Fixed.csv': " + c.error.substr(8, kind_end - 8) + "\r\n");
        EXPECT_EQ(folder.listing(), "Fixed.csv\nFixed.gpx\n");  // no temporary file left
    }
}

// A distance in the table that is no number fails the list against the table's row and its
// unit file, in both units, whichever way the lookup reached the row; the error box names the
// list too, since a batch shows one box for each list that met the row.
TEST_F(ConversionTest, ABadDistanceIsNamedByItsRowInTheUnitFile) {
    // Becomes row 3, and the next one row 4, after the fixture's two. Their mere presence fails
    // nothing: a distance is judged when a point's lookup reaches its row.
    host.table.append_row({"Fixed", "60", "abc", ""});
    // The middle character is the letter O and not a zero, so the cell looks like 100 but is no
    // number.
    host.table.append_row({"Unknown", "Unknown", "1O0", ""});
    struct Case {
        const char* list;
        bool mph;
        // A null pointer marks a list that must convert.
        const char* error;
    };
    const std::vector<Case> cases = {
        {"1,2\r\n3,4,Cam@60\r\n", true,
         "Error : Type mismatch in row 3 of 'mph.csv' while converting 'Fixed.csv': the "
         "distance 'abc' is not a number: type a number into that row of the table, or correct "
         "the file"},
        {"1,2,Cam@60\r\n", false,
         "Error : Type mismatch in row 3 of 'kph.csv' while converting 'Fixed.csv': the "
         "distance 'abc' is not a number: type a number into that row of the table, or correct "
         "the file"},
        {"1,2,Cam@45\r\n", true, nullptr},  // the Fixed row for an unknown speed serves it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        host.mph = c.mph;
        host.fake_dialogs.messages.clear();
        host.status_box.clear();
        convert_list(c.list);
        if (c.error == nullptr) {
            EXPECT_EQ(errors(), "");
            continue;
        }
        EXPECT_EQ(errors(), std::string(c.error) + "\n");
        // The status box names the row and its unit file only; "while converting" is left out, as
        // the list's name already opens the line.
        EXPECT_EQ(host.status_box,
                  std::string("Not converted 'Fixed.csv': Type mismatch in row 3 of '") +
                      (c.mph ? "mph" : "kph") + ".csv'\r\n");
    }
    // Row 2 no longer matches type Fixed, so speed 45 falls through to row 4, which has both type
    // and speed Unknown. In the loop above row 2 served the same list, which shows that a row of
    // the point's own type for an unknown speed goes before the one of type Unknown. The last case
    // left the unit at mph, hence 'mph.csv'.
    host.table.set_cell(2, AlertColumn::Type, "Mobile");  // now only type Unknown serves 45
    host.fake_dialogs.messages.clear();
    convert_list("1,2,Cam@45\r\n");
    EXPECT_EQ(errors(),
              "Error : Type mismatch in row 4 of 'mph.csv' while converting 'Fixed.csv': the "
              "distance '1O0' is not a number: type a number into that row of the table, or "
              "correct the file\n");
}

TEST_F(ConversionTest, FileFailures) {
    // A path that ends in a separator has no file name to convert. This and the missing list each
    // add one box, and errors() returns the two in that order.
    convert("maps/", "", host);
    convert((folder / "Missing.csv").string(), "Missing.csv", host);
    EXPECT_EQ(errors(),
              "Error : Invalid argument: 'maps/' names no file: name the lists in that folder, "
              "not the folder\n"
              "Error : File not found: 'Missing.csv' is not there: check its name and folder\n");
    EXPECT_EQ(folder.listing(), "");  // no GPX file for a list that cannot be opened

    // Picking a GPX file as a point list must not let the output replace its own input.
    host.fake_dialogs.messages.clear();
    // "Fixed.gpx" less its last four characters plus ".gpx" is "Fixed.gpx" again, so input and
    // output would be one file. The refusal must come before anything is written, as the unchanged
    // bytes below confirm.
    convert_list("1,2\r\n", "Fixed.gpx");
    EXPECT_EQ(errors(),
              "Error : Invalid argument: 'Fixed.gpx' would be overwritten by its GPX file: give "
              "the list a name that ends in .csv\n");
    EXPECT_EQ(read_bytes(folder / "Fixed.gpx"), "1,2\r\n");
}

// A folder at the name the list is renamed to fails before the earlier GPX file is replaced,
// and is never deleted, empty or not.
TEST_F(ConversionTest, FolderAtTheOldNameFailsBeforeAnythingIsReplaced) {
    for (bool empty : {true, false}) {
        SCOPED_TRACE(empty ? "empty folder" : "folder with content");
        // Clears the folder of the round before, so each round begins with exactly the kind of
        // folder it names.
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
                  "is: rename or move that folder\n");
        EXPECT_EQ(gpx(), "an earlier GPX file");
        // No line number here: the error concerns a file and not a line of the list, so the status
        // box keeps the kind alone.
        EXPECT_EQ(host.status_box, "Not converted 'Fixed.csv': File already exists\r\n");
        host.status_box.clear();
        EXPECT_EQ(read_bytes(folder / "Fixed.csv"), "1,2\r\n");
        EXPECT_TRUE(fs::is_directory(folder / "Fixed.csv.old"));
        // The listing shows top-level names only and is the same for an empty and a filled folder,
        // so the file inside needs its own check after the loop. The last round is the one that
        // wrote it.
        EXPECT_EQ(folder.listing(), "Fixed.csv\nFixed.csv.old\nFixed.gpx\n");
    }
    EXPECT_EQ(read_bytes(folder / "Fixed.csv.old" / "inside"), "kept");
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
    // Lengths of 9, 10 and 8 bytes with a common start, then two tags equal as numbers but not as
    // text. "7.50" and "7.5" have rows of their own, so a lookup by numeric value would give both
    // the same distance and fail.
    for (std::string speed : {"123456789", "1234567890", "12345678", "7.50", "7.5"}) {
        speeds.push_back(speed);
    }
    for (std::size_t row = 0; row < speeds.size(); ++row) {
        // Distances run from 1000 to 1074, one per row, so a wrong distance in the output tells
        // which row was used by mistake.
        host.table.append_row({"Fixed", speeds[row], std::to_string(1000 + row), ""});
    }
    std::string list;
    std::string expected = kHeader;
    for (int pass = 0; pass < 3; ++pass) {
        for (std::size_t i = 0; i < speeds.size(); ++i) {
            // There are 75 speeds, and 7 shares no factor with 75, so each pass visits each row
            // exactly once but out of order: 0, 7, 14 ... 70, 2, 9. The pass number shifts the
            // start, so a tag returns only after many others have been looked up.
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
        // One line in ten is a comment, which leaves 900,000 points; the item count still includes
        // the comments.
        list += (i % 10 == 0) ? "; comment\r\n" : "-0.1234,51.5678,Camera@30,On the bridge\r\n";
    }
    host.mph = false;
    convert_list(list);
    EXPECT_EQ(errors(), "");
    EXPECT_EQ(host.status_box, "Converted 'Fixed.csv' - 1000000 Items\r\n");
    // The last progress report has to equal the size of the list, so a reader that skipped or
    // repeated a block would show here.
    EXPECT_EQ(host.last_progress_bytes, list.size());
    const std::string one =
        waypoint("51.5678", "-0.1234",
                 line("name", "Camera@30") + line("cmt", "On the bridge") + extension_block("100"));
    // The waypoints are identical, so the exact size follows by multiplication, and one lost or
    // doubled point changes it. This avoids holding a second copy of the whole output for a
    // comparison.
    EXPECT_EQ(fs::file_size(folder / "Fixed.gpx"),
              kHeader.size() + kFooter.size() + 900'000 * one.size());
}

TEST_F(ConversionTest, BinaryHugeAndOddlyEncodedListsAreConvertedOrRefusedWithTheirLine) {
    const std::string fifty_mb(50 * kMegabyte, 'N');
    // In the third place, "" asks for a file of header and footer, while {} means no body: either
    // the case fails, or only the size is checked. An invalid UTF-8 sequence is read byte by byte
    // as Windows-1252: a lone C3 becomes Ã, and the three bytes of an encoded surrogate become
    // three characters. The 50 MB latitude is all digits, so it is reported as out of range and
    // not as no number.
    const std::vector<ListCase> cases = {
        {"empty file", [] { return std::string(); }, "", "", 0},
        {"binary bytes",
         all_bytes,
         {},
         "Error : Invalid character in line 1 of 'Fixed.csv': U+0000 is a character a GPX file "
         "cannot hold: delete it from the line"},
        {"bytes 0x80 to 0xFF read as Windows-1252",
         [] { return std::string("1,2,\x80\x81\x8D\x9F\xA0\xE9\xFF\r\n"); },
         // Euro sign, the undefined 0x81 and 0x8D as C1 controls, Y diaeresis, no-break space,
         // e acute, y diaeresis.
         named_waypoint("2", "1", "\xE2\x82\xAC\xC2\x81\xC2\x8D\xC5\xB8\xC2\xA0\xC3\xA9\xC3\xBF"),
         "", 1},
        {"one line of 50 MB without a comma",
         [] { return std::string(50 * kMegabyte, 'x'); },
         {},
         "Error : Subscript out of range in line 1 of 'Fixed.csv': line 1 has no comma: write the "
         "longitude, the latitude, the name and the comment with a comma between each two"},
        {"a latitude of 50 MB",
         [] { return "1," + std::string(50 * kMegabyte, '9'); },
         {},
         "Error : Invalid latitude in line 1 of 'Fixed.csv': '" + std::string(40, '9') +
             "...' lies outside -90 to 90"},
        {"a name of 50 MB",
         [&] { return "1,2," + fifty_mb + "\r\n"; },
         {},
         "",
         1,
         50 * kMegabyte + kHeader.size()},
        {"1,000,000 fields on one line",
         [] {
             // Starts with four fields; the loop adds 999,996 more to reach 1,000,000. Only the
             // first four may appear in the waypoint.
             std::string line = "1,2,Cam,Note";
             for (int field = 4; field < 1000000; ++field) {
                 line += ",x";
             }
             return line;
         },
         named_waypoint("2", "1", "Cam", "Note"), "", 1},
        {"invalid UTF-8 read as Windows-1252", [] { return std::string("1,2,Caf\xE9 \x80\r\n"); },
         named_waypoint("2", "1", "Caf\xC3\xA9 \xE2\x82\xAC"), "", 1},
        {"truncated UTF-8 sequence", [] { return std::string("1,2,A\xC3"); },
         named_waypoint("2", "1", "A\xC3\x83"), "", 1},
        {"encoded surrogate", [] { return std::string("1,2,\xED\xA0\x80"); },
         named_waypoint("2", "1", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"), "", 1},
        {"valid UTF-8 passes unchanged", [] { return std::string("1,2,\xE6\x9D\xB1\xE4\xBA\xAC"); },
         named_waypoint("2", "1", "\xE6\x9D\xB1\xE4\xBA\xAC"), "", 1},
        {"byte order mark before a comment",
         [] { return std::string("\xEF\xBB\xBF; cameras\r\n1,2,Cam\r\n"); },
         named_waypoint("2", "1", "Cam"), "", 2},
        {"byte order mark before a point", [] { return std::string("\xEF\xBB\xBF-1.5,2"); },
         bare_waypoint("2", "-1.5"), "", 1},
        {"byte order mark on a later line is part of the longitude",
         [] { return std::string("1,2\r\n\xEF\xBB\xBF-3,4\r\n"); },
         {},
         "Error : Invalid longitude in line 2 of 'Fixed.csv': '\xEF\xBB\xBF-3' is not a number: "
         "write the longitude in decimal degrees, such as -0.1234"},
        {"a long field cut inside a character in the message",
         [] {
             // The single byte in front shifts the two-byte characters to odd places. The cut at
             // 40 bytes would then split the twentieth é (1 + 19 * 2 = 39), so the message keeps
             // 19 of them, 39 bytes in all, and stays valid UTF-8.
             std::string lat = "a";
             for (int i = 0; i < 30; ++i) {
                 lat += "\xC3\xA9";
             }
             return "1," + lat;
         },
         {},
         "Error : Invalid latitude in line 1 of 'Fixed.csv': 'a\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3"
         "\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3"
         "\xA9\xC3\xA9\xC3\xA9\xC3\xA9...' is not a number: write the latitude in decimal "
         "degrees, such as 51.5"},
    };
    for (const ListCase& c : cases) {
        check(c);
    }
}

// A line ends at CR LF, at a lone LF and at a lone CR (lists saved on other systems read as the
// same lines); CR CR and LF CR are two line ends, so they leave an empty line between them.
TEST_F(ConversionTest, LoneCarriageReturnsAndLineFeedsEachEndOneLine) {
    // Shared by the cases that differ only in their line ends, which must not change a byte of the
    // output.
    const std::string four_points = bare_waypoint("2", "1") + bare_waypoint("4", "3") +
                                    bare_waypoint("6", "5") + bare_waypoint("8", "7");
    // The CR of the first line end is the last byte of the reader's first 1 MB block.
    const std::string long_first = "1,2,Cam," + std::string(kMegabyte - 1 - 8, 'c');
    const std::vector<ListCase> cases = {
        {"lone LF", [] { return std::string("1,2\n3,4\n5,6\n7,8\n"); }, four_points, "", 4},
        {"lone CR", [] { return std::string("1,2\r3,4\r5,6\r7,8\r"); }, four_points, "", 4},
        {"mixed, last line without end", [] { return std::string("1,2\r\n3,4\r5,6\n7,8"); },
         four_points, "", 4},
        {"CR CR is two line ends",
         [] { return std::string("1,2\r\r3,4\r"); },
         {},
         "Error : Subscript out of range in line 2 of 'Fixed.csv': line 2 is blank: delete it"},
        {"LF CR is two line ends",
         [] { return std::string("1,2\n\r3,4"); },
         {},
         "Error : Subscript out of range in line 2 of 'Fixed.csv': line 2 is blank: delete it"},
        {"CR LF split between read blocks", [&] { return long_first + "\r\n3,4\r\n"; },
         named_waypoint("2", "1", "Cam", std::string(kMegabyte - 1 - 8, 'c')) +
             bare_waypoint("4", "3"),
         "", 2},
    };
    for (const ListCase& c : cases) {
        check(c);
    }
}

// ---------------------------------------------------------------------------------------------
// Lists that vanish or cannot be read, folders and files that refuse the write, a full disk.

class RefusedFileTest : public ConversionTest {
  protected:
    // Runs the batch over one chosen file and returns the one error box's text.
    std::string convert_chosen(const fs::path& path) {
        // The batch takes pairs of full path and title; the title is what messages show, as with
        // convert().
        host.chosen = {{path.string(), path.filename().string()}};
        host.fake_dialogs.messages.clear();
        host.status_box.clear();
        start(host, host.chosen);
        // Reports a wrong count as a failure and returns an empty text, which then fails the
        // caller's comparison too. An ASSERT macro cannot be used here, because it returns without
        // a value and this function returns a string.
        if (host.fake_dialogs.messages.size() != 1) {
            ADD_FAILURE() << host.fake_dialogs.messages.size() << " error boxes";
            return {};
        }
        return host.fake_dialogs.messages.front().text;
    }
    bool status_logged_conversion() const {
        // The capital C matters: a refused list is logged as "Not converted '...", which this
        // search does not match.
        return host.status_box.find("Converted '") != std::string::npos;
    }

    const std::string list = "1,2,Cam@30\r\n3,4\r\n";
};

TEST_F(RefusedFileTest, ListThatVanishedBeforeTheConversionIsNotFound) {
    folder.write("Fixed.gpx", kEarlierGpx);
    EXPECT_EQ(convert_chosen(folder / "Fixed.csv"),
              "Error : File not found: 'Fixed.csv' is not there: check its name and folder");
    EXPECT_FALSE(status_logged_conversion());
    EXPECT_EQ(folder.listing(), "Fixed.gpx\n");
    EXPECT_EQ(read_bytes(folder / "Fixed.gpx"), kEarlierGpx);
}

TEST_F(RefusedFileTest, ListThatCannotBeOpenedIsRefusedWithTheReason) {
    struct Case {
        const char* name;
        fs::path list_path;
        std::string error;
    };
    // A path that goes on below this file cannot be opened, whoever runs the test, so this case
    // needs no permission bits and works for root too.
    folder.write("blocker", "a regular file");
    fs::create_directory(folder / "Folder.csv");
    const std::vector<Case> cases = {
        {"list replaced by a folder", folder / "Folder.csv",
         "Error : Access denied: cannot open 'Folder.csv': Is a directory: choose the lists in "
         "that folder, not the folder"},
#if defined(_WIN32)  // Windows finds no such path, where POSIX systems find no folder
        {"path through a regular file", folder / "blocker" / "Fixed.csv",
         "Error : File not found: 'Fixed.csv' is not there: check its name and folder"},
#else
        {"path through a regular file", folder / "blocker" / "Fixed.csv",
         "Error : Access denied: cannot open 'Fixed.csv': Not a directory"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(convert_chosen(c.list_path), c.error);
        EXPECT_FALSE(status_logged_conversion());
    }
    // Neither refused list may leave a GPX file or an .old entry behind.
    EXPECT_EQ(folder.listing(), "Folder.csv\nblocker\n");
    EXPECT_TRUE(fs::is_empty(folder / "Folder.csv"));
}

#if !defined(_WIN32)  // permission bits are POSIX: on Windows a folder or a file is never
                      // unreadable by them
TEST_F(RefusedFileTest, UnreadableListIsRefused) {
    if (running_as_root()) {
        GTEST_SKIP() << "root reads a file without read permission; the path through a regular "
                        "file stands in for an unopenable list";
    }
    folder.write("Fixed.csv", list);
    // Takes away every permission bit of the list, but not of the folder, so the folder can still
    // be listed and the file removed at the end.
    fs::permissions(folder / "Fixed.csv", fs::perms::none);
    EXPECT_EQ(convert_chosen(folder / "Fixed.csv"),
              "Error : Access denied: cannot open 'Fixed.csv': Permission denied: copy the list "
              "into a folder of your own and convert the copy");
    EXPECT_EQ(folder.listing(), "Fixed.csv\n");
}
#endif

// The list is read from its open file to the end; before its GPX file replaces the earlier
// one, the list is found gone, and the conversion fails as not found, changing nothing.
TEST_F(RefusedFileTest, ListThatVanishesDuringTheConversionIsNotFound) {
    if (testing::running_under_wine()) {
        GTEST_SKIP() << "Wine keeps the name of a removed open file and does not report its "
                        "pending removal";
    }
    folder.write("Fixed.csv", list);
    folder.write("Fixed.gpx", kEarlierGpx);
    // Runs after each of the two lines. The second call finds nothing, and fs::remove then returns
    // false without throwing.
    host.on_events = [&](testing::FakeHost&) { fs::remove(folder / "Fixed.csv"); };
    EXPECT_EQ(convert_chosen(folder / "Fixed.csv"),
              "Error : File not found: 'Fixed.csv' was removed while it was converted");
    EXPECT_FALSE(status_logged_conversion());
    EXPECT_EQ(folder.listing(), "Fixed.gpx\n");
    EXPECT_EQ(read_bytes(folder / "Fixed.gpx"), kEarlierGpx);
}

TEST_F(RefusedFileTest, ExistingGpxThatMayNotBeReplacedIsLeftAsItWas) {
    struct Case {
        const char* name;
        // Runs after the common clean-up in the loop and sets up only what stands at the GPX path.
        std::function<void()> prepare;
        std::string error;
        std::string listing;
    };
    const std::vector<Case> cases = {
        {"read-only GPX file",
         [&] {
             folder.write("Fixed.gpx", kEarlierGpx);
             fs::permissions(folder / "Fixed.gpx", fs::perms::owner_read | fs::perms::group_read);
         },
         "Error : Access denied: 'Fixed.gpx' is read-only and was not replaced: make it writable "
         "or delete it",
         "Fixed.csv\nFixed.gpx\n"},
        {"a folder at the GPX path", [&] { fs::create_directory(folder / "Fixed.gpx"); },
         "Error : Access denied: 'Fixed.gpx' is a folder, not a file: rename or move that folder",
         "Fixed.csv\nFixed.gpx\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Writable again first: Windows removes no read-only file.
        std::error_code ec;
        // In the first round there is no such file yet; the error code overload takes that
        // quietly, where the other one would throw.
        fs::permissions(folder / "Fixed.gpx", fs::perms::owner_write, fs::perm_options::add, ec);
        fs::remove_all(folder / "Fixed.gpx");
        folder.write("Fixed.csv", list);
        c.prepare();
        EXPECT_EQ(convert_chosen(folder / "Fixed.csv"), c.error);
        EXPECT_FALSE(status_logged_conversion());
        EXPECT_EQ(folder.listing(), c.listing);
        EXPECT_EQ(read_bytes(folder / "Fixed.csv"), list);
        // True for the read-only case only. Where a folder stands at the path there are no bytes
        // to compare, and the check after the loop covers it.
        if (fs::is_regular_file(folder / "Fixed.gpx")) {
            EXPECT_EQ(read_bytes(folder / "Fixed.gpx"), kEarlierGpx);
        }
    }
    EXPECT_TRUE(fs::is_directory(folder / "Fixed.gpx"));
}

#if !defined(_WIN32)  // permission bits are POSIX: on Windows a folder or a file is never
                      // unreadable by them
TEST_F(RefusedFileTest, FolderThatCannotBeWrittenKeepsTheList) {
    if (running_as_root()) {
        GTEST_SKIP() << "root writes into a read-only folder; the full-disk tests stand in for a "
                        "refused write";
    }
    folder.write("Fixed.csv", list);
    folder.write("Fixed.gpx", kEarlierGpx);
    // Without the write bit the folder can be entered and the list read, but no new file can be
    // created in it. The failure thus comes at the GPX file and not at opening the list.
    fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(convert_chosen(folder / "Fixed.csv"),
              "Error : Access denied: cannot create 'Fixed.gpx': Permission denied: copy the list "
              "into a folder of your own and convert the copy");
    // Restored before the remaining checks, and so that the temporary folder can be emptied when
    // the test ends.
    fs::permissions(folder.path(), fs::perms::owner_all);
    EXPECT_EQ(folder.listing(), "Fixed.csv\nFixed.gpx\n");
    EXPECT_EQ(read_bytes(folder / "Fixed.gpx"), kEarlierGpx);
}
#endif

#if !defined(_WIN32)  // file size limits are POSIX calls (setrlimit)
TEST_F(RefusedFileTest, FullDiskDuringTheGpxWriteKeepsTheListAndTheEarlierGpx) {
    std::string big_list;
    for (int point = 0; point < 20000; ++point) {
        big_list += "1,2,Cam@30,a comment that makes the GPX file grow\r\n";
    }
    // The GPX file is some 9 MB, written a block of 1 MiB at a time while the next one fills:
    // the disk fills inside the first block, or several blocks later.
    for (rlim_t limit : {rlim_t{64 * 1024}, rlim_t{3 * 1024 * 1024 + 17}}) {
        SCOPED_TRACE(limit);
        folder.write("Fixed.csv", big_list);
        folder.write("Fixed.gpx", kEarlierGpx);
        std::string error;
        {
            // The limit stands in for a full disk, with "File too large" as the system's reason.
            // It covers the conversion alone: the next round writes a list of about 1 MB, which
            // would itself run into the 64 KiB limit if that still held.
            FileSizeLimit full_disk(limit);
            error = convert_chosen(folder / "Fixed.csv");
        }
        EXPECT_EQ(error,
                  "Error : Write error: cannot write 'Fixed.gpx': File too large: make room on the "
                  "disk and try again");
        EXPECT_FALSE(status_logged_conversion());
        EXPECT_EQ(folder.listing(), "Fixed.csv\nFixed.gpx\n");
        EXPECT_TRUE(read_bytes(folder / "Fixed.csv") == big_list);
        EXPECT_EQ(read_bytes(folder / "Fixed.gpx"), kEarlierGpx);
    }
}
#endif

#if !defined(_WIN32)  // file size limits are POSIX calls (setrlimit)
// A file size limit (ulimit -f) that the GPX file stays under is no reason to fail: the space
// the writer reserves ahead of its data must not count against it, since reaching past the
// limit raises SIGXFSZ, which ends the program. Run in a child with that signal's default
// action.
TEST_F(RefusedFileTest, FileSizeLimitAboveTheGpxSizeLetsALongConversionFinish) {
    std::string big_list;
    for (int point = 0; point < 20000; ++point) {
        big_list += "1,2,Cam@30,a comment that makes the GPX file grow\r\n";
    }
    folder.write("Fixed.csv", big_list);
    host.chosen = {{(folder / "Fixed.csv").string(), "Fixed.csv"}};
    // A first run without a limit gives the bytes and the size that the limited run is measured
    // against.
    start(host, host.chosen);
    ASSERT_TRUE(host.fake_dialogs.messages.empty());
    const std::string gpx = read_bytes(folder / "Fixed.gpx");
    ASSERT_GT(gpx.size(), 4u << 20);  // several blocks, each reserving more room than is left
    struct stat written {};
    ASSERT_EQ(stat((folder / "Fixed.gpx").c_str(), &written), 0);
    // st_blocks counts units of 512 bytes that the file really occupies, unlike its length. Space
    // reserved past the end and not released would show here; 64 KiB is allowed for rounding by
    // the file system.
    EXPECT_LE(static_cast<std::uint64_t>(written.st_blocks) * 512, gpx.size() + 64 * 1024)
        << "the room reserved ahead was not given back";

    // In this style the child starts the test program anew and runs this test from its beginning.
    // It so has its own temporary folder and its own first conversion, and does not inherit a
    // process with running threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The first run renamed the list, so it is written again and the .old file removed before the
    // second run.
    folder.write("Fixed.csv", big_list);
    fs::remove(folder / "Fixed.csv.old");
    auto convert_under_the_limit = [&] {
        // An ignored signal would turn the overrun into an ordinary write error; the default
        // action ends the child, which cannot be mistaken for success.
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        // Only the soft limit is lowered. It leaves 64 KiB above the finished size, less than one
        // block of 1 MiB, so a reservation counted as file length would pass it although the data
        // never does.
        limit.rlim_cur = gpx.size() + 64 * 1024;
        setrlimit(RLIMIT_FSIZE, &limit);
        start(host, host.chosen);
        const bool converted =
            host.fake_dialogs.messages.empty() && read_bytes(folder / "Fixed.gpx") == gpx;
        // The child ends with exit(), which runs no destructors: its folder goes here.
        std::filesystem::remove_all(folder.path());
        // Code 0 needs both: no error box, and the same bytes as the run without a limit. Ending
        // by a signal is no exit with a code, so EXPECT_EXIT tells that apart as well.
        std::exit(converted ? 0 : 1);
    };
    EXPECT_EXIT(convert_under_the_limit(), ::testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
}  // namespace speedvane
