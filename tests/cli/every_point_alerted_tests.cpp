// Lists as drivers keep them, converted from the command line with the delivered alert tables
// in both units: every named point gets an alert distance, or a status line or an error says
// which did not and why. Each case checks the GPX file's names and Proximity values, the
// status lines, the error and the exit status.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "cli/console_conversion.h"
#include "support/temp_folder.h"

namespace speedvane::cli {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;

// Each waypoint of a GPX file as "name=proximity" ("name=" without a Proximity).
std::vector<std::string> names_and_proximities(const std::string& gpx) {
    // Static, so the pattern is compiled on the first call only. The comment and the Proximity are
    // optional groups, so a waypoint without them still matches. A waypoint laid out in another
    // way is skipped, and the shorter result then fails the comparison with the expected names.
    static const std::regex waypoint(
        "<wpt [^>]*>\r\n<name>([^<]*)</name>\r\n(?:<cmt>[^<]*</cmt>\r\n)?<extensions>\r\n"
        "<WaypointExtension [^>]*>\r\n(?:<Proximity>([^<]*)</Proximity>\r\n)?");
    std::vector<std::string> found;
    // The iterator keeps references into the text and the pattern, so both must outlive the loop.
    // A default-made iterator marks the end.
    for (auto it = std::sregex_iterator(gpx.begin(), gpx.end(), waypoint);
         it != std::sregex_iterator(); ++it) {
        // A group that took no part in the match yields an empty text. A point without a Proximity
        // therefore comes out as "Depot=", not as an error.
        found.push_back((*it)[1].str() + "=" + (*it)[2].str());
    }
    return found;
}

// The cases fill this in by position, so a field added or moved here must be added or moved in
// each of them. The printer keeps a failure message to the case's name instead of a dump of its
// bytes.
struct ListCase {
    // Becomes the last part of the test's name, so it must be unique in the suite and hold only
    // letters, digits and underscores.
    const char* name;
    const char* units;
    // When true, each point that has a distance is expected twice, the second time with '-' for
    // '@': "F@30" is followed by "F-30" with the same Proximity.
    bool always_shown;
    std::string ftitle;
    std::string list;
    std::vector<std::string> waypoints;  // name=proximity, in file order
    // Written without the last line end, which the test adds. The same holds for the error below,
    // where an empty text means that nothing at all may appear on standard error.
    std::string status;                  // the lines between the batch's start and finish
    std::string error;                   // standard error
    int exit_status;
    friend void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }
};

// Each case gets its own fixture and so its own folders and streams; nothing written by one
// conversion can be seen by the next.
class EveryPointAlertedTest : public ::testing::TestWithParam<ListCase> {
  protected:
    // Both delivered tables are copied, whichever units the case asks for, so the choice between
    // them is left to the conversion. The copies stand in a temporary folder, away from the data
    // folder.
    EveryPointAlertedTest() {
        program.write("mph.csv", read_bytes(fs::path(SPEEDVANE_DATA_DIR) / "mph.csv"));
        program.write("kph.csv", read_bytes(fs::path(SPEEDVANE_DATA_DIR) / "kph.csv"));
        // A fixed text for the time lets the whole output be compared exactly.
        console.local_date_time_text = [] { return std::string("T"); };
    }

    testing::TempFolder program;
    testing::TempFolder lists;
    // Members are initialised in the order they are declared, so the two streams must stay above
    // the console that is built on them.
    std::ostringstream out;
    std::ostringstream err;
    Console console{out, err};
};

// One conversion is run for each case, then everything it left behind is compared: exit status,
// both streams and the files. These are EXPECT checks, so one mismatch does not hide the others.
TEST_P(EveryPointAlertedTest, NamedPointsGetADistanceOrTheUserIsTold) {
    const ListCase& c = GetParam();
    lists.write(c.ftitle, c.list);
    const int status = convert_from_console(
        program.path(),
        {{(lists.path() / c.ftitle).string()}, std::string(c.units), c.always_shown}, console);
    EXPECT_EQ(status, c.exit_status);
    // The status is framed by the batch's start and finish lines. "Converted 'Fixed.csv' - 2
    // Items" gets its own line end and then a blank line before "Finished"; an empty status would
    // add no line end of its own.
    EXPECT_EQ(out.str(), "Started converting at T...\n\n" + c.status +
                             (c.status.empty() ? "" : "\n") + "\nFinished converting at T.\n");
    EXPECT_EQ(err.str(), c.error.empty() ? "" : c.error + "\n");
    const fs::path gpx = lists.path() / fs::path(c.ftitle).replace_extension(".gpx");
    if (c.exit_status == kExitConverted) {
        EXPECT_EQ(names_and_proximities(read_bytes(gpx)), c.waypoints);
    } else {
        // A failure must leave no GPX file, not even a partial one, and the list must still be
        // there under its own name with its bytes unchanged, ready to be corrected and converted
        // again.
        EXPECT_FALSE(fs::exists(gpx));
        EXPECT_EQ(read_bytes(lists / c.ftitle), c.list);
    }
}

// Two cases convert these same bytes, one with each table. Namespace variables of one file are
// initialised from top to bottom, so this must stay above the cases that use it.
const std::string kMphSample =
    read_bytes(fs::path(SPEEDVANE_DATA_DIR) / "examples" / "Fixed-cameras-mph.csv");

INSTANTIATE_TEST_SUITE_P(
    Lists, EveryPointAlertedTest,
    ::testing::Values(
        ListCase{"mph_sample_in_mph",
                 "mph",
                 false,
                 "Fixed-cameras-mph.csv",
                 kMphSample,
                 {"Maple Avenue, eastbound@25=167.68", "Route 9 at Cedar Lane@35=234.76",
                  "Quarry Road@45=301.83", "Hillcrest Parkway@55=368.90",
                  "State Route 77, mile 104@65=435.98", "Old Mill Bridge@15=100.61",
                  "Harbor Street camera=304.88"},
                 "Converted 'Fixed-cameras-mph.csv' - 9 Items",
                 "",
                 kExitConverted},
        // The km/h table has no rows for 55 and 65: those two take the Fixed row for an
        // unknown speed, and the title's "mph" is pointed out first.
        ListCase{
            "mph_sample_in_kph",
            "kph",
            false,
            "Fixed-cameras-mph.csv",
            kMphSample,
            {"Maple Avenue, eastbound@25=104", "Route 9 at Cedar Lane@35=146", "Quarry Road@45=188",
             "Hillcrest Parkway@55=300", "State Route 77, mile 104@65=300", "Old Mill Bridge@15=63",
             "Harbor Street camera=300"},
            "Warning: 'Fixed-cameras-mph.csv' is named for mph but is converted with the "
            "KPH table; switch the units to MPH if its speeds are in mph\n"
            "Converted 'Fixed-cameras-mph.csv' - 9 Items\n"
            "2 points have speeds with no row in the table (55 in line 6, 65 in line 7) "
            "and got the distance for an unknown speed",
            "",
            kExitConverted},
        ListCase{"kph_title_in_mph",
                 "mph",
                 false,
                 "Mobile-kmh.csv",
                 "1,2,Van@30\r\n",
                 {"Van@30=268.29"},
                 "Warning: 'Mobile-kmh.csv' is named for kmh but is converted with the MPH "
                 "table; switch the units to KPH if its speeds are in km/h\n"
                 "Converted 'Mobile-kmh.csv' - 1 Items",
                 "",
                 kExitConverted},
        ListCase{"unit_word_inside_a_word",
                 "kph",
                 false,
                 "Triumph Road.csv",
                 "1,2,Cam@30\r\n",
                 {"Cam@30=150"},
                 "Converted 'Triumph Road.csv' - 1 Items",
                 "",
                 kExitConverted},
        // Speeds no table has, many times over: the first lines of each speed are named.
        ListCase{"speeds_without_rows_in_mph",
                 "mph",
                 true,
                 "Unknown.csv",
                 "1,2,A@57\r\n1,2,B@57\r\n1,2,C@90\r\n1,2,D@57\r\n1,2,E@57\r\n1,2,F@30\r\n",
                 {"A@57=365.85", "A-57=365.85", "B@57=365.85", "B-57=365.85", "C@90=365.85",
                  "C-90=365.85", "D@57=365.85", "D-57=365.85", "E@57=365.85", "E-57=365.85",
                  "F@30=241.46", "F-30=241.46"},
                 "Converted 'Unknown.csv' - 6 Items\n"
                 "5 points have speeds with no row in the table (57 in lines 1, 2, 4 and 1 "
                 "more, 90 in line 3) and got the distance for an unknown speed",
                 "",
                 kExitConverted},
        ListCase{"one_point_without_a_row",
                 "kph",
                 false,
                 "Light.csv",
                 "; red lights\r\n1,2,Junction@55,Main road\r\n",
                 {"Junction@55=150"},
                 "Converted 'Light.csv' - 2 Items\n"
                 "1 point has a speed with no row in the table (55 in line 2) and got the "
                 "distance for an unknown speed",
                 "",
                 kExitConverted},
        // The tag 0 wants no alert: no Proximity, no copy, no fallback, in both units.
        ListCase{"tag_0_in_mph",
                 "mph",
                 true,
                 "Fixed.csv",
                 "1,2,Depot@0\r\n3,4,Cam@30\r\n",
                 {"Depot=", "Cam@30=201.22", "Cam-30=201.22"},
                 "Converted 'Fixed.csv' - 2 Items",
                 "",
                 kExitConverted},
        ListCase{"tag_0_in_kph",
                 "kph",
                 true,
                 "Fixed.csv",
                 "1,2,Depot@0\r\n",
                 {"Depot="},
                 "Converted 'Fixed.csv' - 1 Items",
                 "",
                 kExitConverted},
        // "@50" at the end of the title: points without a tag of their own are 50 points
        // whose names stay as written; a point's own tag still counts.
        ListCase{"speed_in_the_title",
                 "kph",
                 true,
                 "FR_SPEED_CAMERA@50.csv",
                 "1,2,Radar\r\n3,4,Radar@30\r\n5,6,Radar@-1\r\n7,8\r\n",
                 {"Radar=250", "Radar-50=250", "Radar@30=150", "Radar-30=150", "Radar@-1=250",
                  "Radar-50=250"},
                 "Converted 'FR_SPEED_CAMERA@50.csv' - 4 Items",
                 "",
                 kExitConverted},
        ListCase{"speed_in_the_title_without_a_row",
                 "kph",
                 false,
                 "Cameras@55.csv",
                 "1,2,Radar\r\n3,4,Radar\r\n",
                 {"Radar=350", "Radar=350"},
                 "Converted 'Cameras@55.csv' - 2 Items\n"
                 "2 points have a speed with no row in the table (55 in lines 1 and 2) and got "
                 "the distance for an unknown speed",
                 "",
                 kExitConverted},
        ListCase{"speed_0_in_the_title",
                 "mph",
                 true,
                 "Depots@0.csv",
                 "1,2,Depot\r\n",
                 {"Depot="},
                 "Converted 'Depots@0.csv' - 1 Items",
                 "",
                 kExitConverted},
        ListCase{"doubled_quotes",
                 "kph",
                 false,
                 "Mobile.csv",
                 "1,2,\"The \"\"Old\"\" Bridge@30\",\"said \"\"slow\"\"\"\r\n",
                 {"The \"Old\" Bridge@30=167"},
                 "Converted 'Mobile.csv' - 1 Items",
                 "",
                 kExitConverted},
        // Lists that cannot be converted say where, why and what to do, and keep their name.
        ListCase{"header_row",
                 "kph",
                 false,
                 "Fixed.csv",
                 "lon,lat,name,comment\r\n1,2,Cam@50\r\n",
                 {},
                 "Not converted 'Fixed.csv': Invalid latitude in line 1",
                 "Error : Invalid latitude in line 1 of 'Fixed.csv': line 1 looks like a header "
                 "row ('lat'): delete it or begin it with ';'",
                 kExitFailed},
        ListCase{
            "semicolons",
            "mph",
            false,
            "Fixed.csv",
            "-0.1234;51.5678;Camera@30\r\n",
            {},
            "Not converted 'Fixed.csv': Subscript out of range in line 1",
            "Error : Subscript out of range in line 1 of 'Fixed.csv': the fields of line 1 are "
            "separated by semicolons: save the list with commas",
            kExitFailed},
        ListCase{"blank_line",
                 "mph",
                 false,
                 "Fixed.csv",
                 "1,2,Cam@30\r\n\r\n3,4,Cam@40\r\n",
                 {},
                 "Not converted 'Fixed.csv': Subscript out of range in line 2",
                 "Error : Subscript out of range in line 2 of 'Fixed.csv': line 2 is blank: delete "
                 "it",
                 kExitFailed}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace speedvane::cli
