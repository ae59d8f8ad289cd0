// "Also Write GPI" outside the GPI writer itself: its line in settings.ini, and the conversion
// of a list into both files, which replace their earlier files only when both are complete.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "conversion/point_list_conversion.h"
#include "gpi/area_tree.h"
#include "gpi/gpi_records.h"
#include "settings/settings_file.h"
#include "support/bmp_file.h"
#include "support/fake_host.h"
#include "support/gpi_decoder.h"
#include "support/immutable_flag.h"
#include "support/shell_command.h"
#include "support/temp_folder.h"

namespace speedvane {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::set_immutable;

// Each case writes one settings.ini and loads it into a fresh WindowSettings, so a mark the file
// does not set has to come out as unchecked. The GPI mark needs the exact value True, and a
// repeated key takes its last entry. In gpi=True=False the value is the text between the first and
// second =, which gives True.
TEST(AlsoWriteGpiSetting, ReadFromItsLine) {
    struct Case {
        const char* name;
        std::string file;
        bool gpi;
        // Expected Always Shown mark. It shows whether a line stops the reading of the alert type:
        // always=True still counts after a bare gpi line but not when a bare units line follows.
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
        // Each line stands on its own: a bare units or always line ends the reading of the
        // units and alert type, and leaves the GPI mark before or after it as it is.
        {"a bare always line after it", "gpi=True\r\nalways\r\n", true, false},
        {"a bare units line after it", "units=kph\r\nalways=True\r\ngpi=True\r\nunits\r\n", true,
         false},
        {"a bare units line before it", "units\r\ngpi=True\r\n", true, false},
        {"its last entry after a bare line", "gpi=True\r\nunits\r\ngpi=False\r\n", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so no settings.ini from the case before can be read.
        testing::TempFolder folder;
        folder.write("settings.ini", c.file);
        WindowSettings state;
        load_settings(folder.path(), state);
        EXPECT_EQ(state.menu_also_gpi, c.gpi);
        EXPECT_EQ(state.menu_alert_always, c.always);
    }
}

// Saves, checks the exact bytes, then loads the file into a second object and compares the whole
// state. The second save shows that an unchecked mark removes the line and does not write
// gpi=False.
TEST(AlsoWriteGpiSetting, WrittenAsAThirdLineOnlyWhileChecked) {
    testing::TempFolder folder;
    WindowSettings state;
    state.units = "kph";
    // The unit text and the menu marks must agree here. Loading sets them from the same line, so a
    // mismatched state would not compare equal after the round trip.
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

// Columns are longitude, latitude, name with an optional @speed, and comment. The four lines are a
// comment, a full point, a point with a name only and a bare point, so three of them give
// waypoints.
const std::string kWorkedExample =
    "; speed cameras\r\n"
    "-0.1234,51.5678,Camera@30,On the bridge\r\n"
    "-0.2000,51.6000,Junction\r\n"
    "-0.3000,51.7000\r\n";

// Shared set-up for the conversion tests. A test adjusts host first, then convert_list writes the
// list into folder and converts it there, and errors and gpi_points read back the outcome. Both
// folder and host last for the whole test, so a test that converts several times clears what it
// does not want carried over.
class GpiConversionTest : public ::testing::Test {
  protected:
    GpiConversionTest() {
        host.table.set_titles(alert_table_titles("mph"));
        // A row is matched by the list's title and a speed, and its third column is the distance.
        // With mph titles that distance is in feet: 100 becomes 30.48 and is stored as 30 metres.
        // With kph titles it is already in metres.
        host.table.append_row({"Fixed", "30", "100", "2"});
        // Applies to named points that have no row for their speed. 250 feet are 76.2 metres,
        // stored as 76. In these tests a bare point, which has no name field, gets no distance
        // from it.
        host.table.append_row({"Fixed", "Unknown", "250", ""});
        host.gpi = true;
        host.gpi_icon = fs::path(SPEEDVANE_DATA_DIR) / "speed-camera.bmp";
    }

    // The file name also supplies the title used for the table lookup and for points without a
    // name, so Fixed.csv matches the rows titled Fixed. A successful conversion renames the list
    // to the same name with .old added.
    void convert_list(const std::string& bytes, const std::string& ftitle = "Fixed.csv") {
        folder.write(ftitle, bytes);
        convert((folder / ftitle).string(), ftitle, host);
    }
    // Joins every dialog text shown so far, so an empty result means no conversion has failed.
    // Messages add up over several conversions unless the test clears them.
    std::string errors() const {
        std::string text;
        for (const auto& shown : host.fake_dialogs.messages) {
            text += shown.text + "\n";
        }
        return text;
    }
    // Flattens the areas into one list in the order the file holds them. That is the order of the
    // list only as long as the areas do not regroup the points, so tests with spread-out points
    // should sort or look points up by name.
    std::vector<testing::DecodedPoint> gpi_points(const std::string& name = "Fixed.gpi") const {
        const testing::DecodedGpi file = testing::GpiDecoder(read_bytes(folder / name)).decode();
        // A file cut short before its end record could still decode into some points, so the end
        // is checked separately.
        EXPECT_TRUE(file.ended);
        std::vector<testing::DecodedPoint> points;
        for (const auto& area : file.areas) {
            points.insert(points.end(), area.points.begin(), area.points.end());
        }
        return points;
    }

    testing::TempFolder folder;
    testing::FakeHost host;
};

// Proximity is in metres and speed in centimetres per second, the units of the decoded alert. 0
// stands for no distance or no speed alert.
struct ExpectedPoi {
    const char* name;
    const char* comment;
    std::uint16_t proximity;
    std::uint16_t speed;
};

// Runs the same list with Standard and then Always Shown in one folder, so the second pass also
// replaces the files of the first.
TEST_F(GpiConversionTest, WorkedExampleGivesOnePoiPerWaypoint) {
    for (const bool always : {false, true}) {
        SCOPED_TRACE(always ? "Always Shown" : "Standard");
        host.always = always;
        host.status_box.clear();
        convert_list(kWorkedExample);
        ASSERT_EQ(errors(), "");
        // The count follows the four lines of the list, the comment line included, not the
        // waypoints. It stays 4 although the passes give three and four POIs.
        EXPECT_EQ(host.status_box, "Converted 'Fixed.csv' - 4 Items\r\n");
        EXPECT_EQ(
            read_bytes(folder / "Fixed.gpx"),
            read_bytes(fs::path(SPEEDVANE_GOLDEN_DIR) /
                       (always ? "worked_example_always.gpx" : "worked_example_standard.gpx")));
        // 30 mph is 13.4112 m/s, stored as 1341. Junction has no speed, so it takes the Unknown
        // row's 76 metres, and the bare line takes the title Fixed with no alert.
        std::vector<ExpectedPoi> expected = {
            {"Camera", "On the bridge", 30, 1341}, {"Junction", "", 76, 0}, {"Fixed", "", 0, 0}};
        if (always) {
            // Always Shown adds a second POI right after the one with a speed. The copy has the
            // speed in its name and the same distance, but no speed alert and no comment.
            expected.insert(expected.begin() + 1, ExpectedPoi{"Camera-30", "", 30, 0});
        }
        const auto points = gpi_points();
        // The sizes must match before the loop, which indexes expected by the positions in points.
        ASSERT_EQ(points.size(), expected.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_EQ(points[i].name, expected[i].name);
            EXPECT_EQ(points[i].comment, expected[i].comment);
            EXPECT_EQ(points[i].alert.proximity_metres, expected[i].proximity);
            EXPECT_EQ(points[i].alert.speed_centimetres_per_second, expected[i].speed);
        }
        const testing::DecodedGpi file =
            testing::GpiDecoder(read_bytes(folder / "Fixed.gpi")).decode();
        EXPECT_EQ(file.category, "Fixed");
        // The clock's time, and one second later for the second file in the folder.
        EXPECT_EQ(file.created, 1592222400u - 631065600u + (always ? 1 : 0));
        EXPECT_EQ(folder.listing(), "Fixed.csv.old\nFixed.gpi\nFixed.gpx\n");
        // These two calls take away only the renamed list. The GPX and GPI files stay, so the next
        // pass has earlier files to replace.
        fs::rename(folder / "Fixed.csv.old", folder / "Fixed.csv");
        fs::remove(folder / "Fixed.csv");
    }
}

// The GPI file gets every waypoint the GPX file gets, in every form a line takes (bare, with a
// comment, escaped, the Always Shown copy, speed 0, quoted fields), with the texts as they
// stand before any escaping and the table's Proximity.
TEST_F(GpiConversionTest, TheGpiFileGetsEveryWaypointOfTheGpxFile) {
    host.always = true;
    host.mph = false;
    // An empty table is needed because the fixture's one was given mph titles and rows, whose
    // distances would be read in feet.
    host.table = AlertTable();
    host.table.set_titles(alert_table_titles("kph"));
    host.table.append_row({"Fixed", "30", "100", "2"});
    host.table.append_row({"Fixed", "Unknown", "250", ""});
    convert_list("1,2,Cam@30,Note\r\n3,4\r\n5,6,A&B\r\n7,8,Z@0\r\n\"9\",\"10\",Y\r\n");
    ASSERT_EQ(errors(), "");
    auto seen = [](double lat, double lon, const std::string& rest) {
        return std::to_string(gpi::to_semicircles(lat)) + " " +
               std::to_string(gpi::to_semicircles(lon)) + " " + rest;
    };
    // The speed 30 now means km/h: 8.333 m/s, stored as 833, with the distance 100 kept in metres.
    // The bare point and the one tagged @0 get no distance, while A&B and the quoted Y fall to the
    // Unknown row's 250.
    std::vector<std::string> expected = {
        seen(2, 1, "name=Cam cmt=Note proximity=100 speed=833"),
        seen(2, 1, "name=Cam-30 proximity=100"),
        seen(4, 3, "name=Fixed"),
        seen(6, 5, "name=A&B proximity=250"),
        seen(8, 7, "name=Z"),
        seen(10, 9, "name=Y proximity=250"),
    };
    std::vector<std::string> points;
    for (const testing::DecodedPoint& point : gpi_points()) {
        std::string text = std::to_string(point.latitude) + " " + std::to_string(point.longitude) +
                           " name=" + point.name;
        if (point.has_comment) {
            text += " cmt=" + point.comment;
        }
        // A distance or speed of 0 is left out of the text, so a missing alert and an alert
        // holding zeros compare as equal.
        if (point.has_alert && point.alert.proximity_metres != 0) {
            text += " proximity=" + std::to_string(point.alert.proximity_metres);
        }
        if (point.has_alert && point.alert.speed_centimetres_per_second != 0) {
            text += " speed=" + std::to_string(point.alert.speed_centimetres_per_second);
        }
        points.push_back(text);
    }
    // The areas group the points by place, not in the list's order.
    std::sort(points.begin(), points.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(points, expected);
    const std::string gpx = read_bytes(folder / "Fixed.gpx");
    std::size_t gpx_waypoints = 0;
    // Counts opening waypoint tags. The search resumes one character after the last hit, otherwise
    // it would find the same tag for ever.
    for (std::size_t at = gpx.find("<wpt "); at != std::string::npos;
         at = gpx.find("<wpt ", at + 1)) {
        ++gpx_waypoints;
    }
    EXPECT_EQ(gpx_waypoints, points.size());
    EXPECT_NE(gpx.find("<name>A&amp;B</name>"), std::string::npos);
}

// A list large enough for its GPI file to be made on several threads and sent to the file in
// blocks made apart: every point arrives once, with its own texts.
TEST_F(GpiConversionTest, EveryPointOfALargeListArrivesOnce) {
    constexpr std::size_t kPoints = 100000;
    // Keeps the test meaningful: if the threshold for threads rises above the size of this list,
    // the build fails instead of the test quietly covering only the single-threaded path.
    static_assert(kPoints >= gpi::AreaTree::kPointsForThreads);
    std::string list;
    for (std::size_t i = 0; i < kPoints; ++i) {
        // Spread over Europe without a pattern the cuts could follow.
        const std::size_t lon = i * 7919 % 40000;
        // Both multipliers are coprime to their moduli, so a pair of longitude and latitude
        // repeats only after 200000 steps, the least common multiple of 40000 and 25000. All
        // 100000 positions therefore differ.
        const std::size_t lat = i * 104729 % 25000;
        list += std::to_string(lon / 1000) + "." + std::to_string(1000 + lon % 1000).substr(1) +
                "," + std::to_string(35 + lat / 1000) + "." +
                std::to_string(1000 + lat % 1000).substr(1) + ",P" + std::to_string(i) + "@30,C" +
                std::to_string(i) + "\r\n";
    }
    convert_list(list);
    ASSERT_EQ(errors(), "");
    const auto points = gpi_points();
    ASSERT_EQ(points.size(), kPoints);
    // One counter per list line. The name carries the line's index, and since its @30 tag is not
    // kept in the name, the digits after P are the whole index.
    std::vector<int> seen(kPoints, 0);
    for (const testing::DecodedPoint& point : points) {
        ASSERT_EQ(point.name.front(), 'P');
        const std::size_t i = std::stoul(point.name.substr(1));
        // Must stop the test here, because i is used as an index into seen on the next line.
        ASSERT_LT(i, kPoints);
        ++seen[i];
        EXPECT_EQ(point.comment, "C" + std::to_string(i));
    }
    // Counting the entries that are exactly 1 catches lost and doubled points alike. The total
    // alone would not, as one lost point and one doubled point cancel out.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<std::ptrdiff_t>(kPoints));
}

// The only row is for the speed 50, with no Unknown row to fall back on. The first point finds its
// row and keeps 200 as metres, and the second, without a speed, matches nothing.
TEST_F(GpiConversionTest, KilometresPerHourReadTheSpeedInKph) {
    host.mph = false;
    host.table = AlertTable();
    host.table.set_titles(alert_table_titles("kph"));
    host.table.append_row({"Fixed", "50", "200", "2"});
    convert_list("13.4,52.5,Blitzer@50,Ortseingang\r\n13.5,52.6,Ohne\r\n");
    ASSERT_EQ(errors(), "");
    const auto points = gpi_points();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].alert.proximity_metres, 200);
    EXPECT_EQ(points[0].alert.speed_centimetres_per_second, 1389);  // 50 km/h
    EXPECT_FALSE(points[1].has_alert) << "no row applies: an empty Proximity, no alert";
}

// The speed alert keeps the point's own speed when its distance is the one for an unknown
// speed, and a speed at the end of the title is the speed of the points without one.
TEST_F(GpiConversionTest, SpeedAlertsKeepThePointsSpeed) {
    host.mph = false;
    host.table = AlertTable();
    host.table.set_titles(alert_table_titles("kph"));
    // No row has this list's title, so the rows titled Unknown apply. Blitzer@55 has no row for 55
    // and takes the distance 300 but keeps its own 55 km/h, 15.278 m/s or 1528. Ohne takes 50 from
    // the title and so finds the row with 200.
    host.table.append_row({"Unknown", "50", "200", "2"});
    host.table.append_row({"Unknown", "Unknown", "300", ""});
    convert_list("13.4,52.5,Blitzer@55\r\n13.5,52.6,Ohne\r\n13.6,52.7,Depot@0\r\n", "Radar@50.csv");
    ASSERT_EQ(errors(), "");
    const auto points = gpi_points("Radar@50.gpi");
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].name, "Blitzer");  // the speed alert carries its tag
    EXPECT_EQ(points[0].alert.proximity_metres, 300);
    EXPECT_EQ(points[0].alert.speed_centimetres_per_second, 1528);  // 55 km/h
    EXPECT_EQ(points[1].name, "Ohne");
    EXPECT_EQ(points[1].alert.proximity_metres, 200);
    EXPECT_EQ(points[1].alert.speed_centimetres_per_second, 1389);  // 50 km/h, from the title
    EXPECT_EQ(points[2].name, "Depot");
    EXPECT_FALSE(points[2].has_alert) << "the tag 0 wants no alert";
}

// The GPX file and the renaming of the list do not depend on the GPI mark.
TEST_F(GpiConversionTest, WithoutTheMarkNoGpiFileIsWritten) {
    host.gpi = false;
    convert_list(kWorkedExample);
    ASSERT_EQ(errors(), "");
    EXPECT_EQ(folder.listing(), "Fixed.csv.old\nFixed.gpx\n");
}

// The expected names are what cutting the last four characters gives, whatever they are:
// points.text becomes points. and then points..gpi. The name abc is too short to be cut and stays
// whole. The .old ending is added to the full name instead.
TEST_F(GpiConversionTest, TheGpiFileTakesTheGpxFilesNameRule) {
    convert_list("1,2\r\n", "points.text");
    convert_list("1,2\r\n", "abc");
    ASSERT_EQ(errors(), "");
    EXPECT_EQ(folder.listing(),
              "abc.gpi\nabc.gpx\nabc.old\npoints..gpi\npoints..gpx\npoints.text.old\n");
}

// A failure of either file fails the list, and then neither earlier file has changed: the
// pair is both earlier files, never a new GPX file beside the earlier GPI file. Some cases
// strike while the list converts (after its first line), once both targets were checked.
TEST_F(GpiConversionTest, AFailureLeavesBothEarlierFilesAsTheyWere) {
    // prepare changes the folder before the conversion starts, during changes it from the host's
    // event callback. An empty function means there is no such step, and error only has to occur
    // somewhere in the dialog text.
    struct Case {
        const char* name;
        std::string list;
        std::function<bool(const testing::TempFolder&)> prepare;  // false: cannot be made here
        std::function<bool(const testing::TempFolder&)> during;
        const char* error;
    };
    const auto gpi_folder = [](const testing::TempFolder& folder) {
        // The file has to go first, since a folder cannot be made under its name. The inner folder
        // makes the new one non-empty and lets the checks at the end see that it was left alone.
        fs::remove(folder / "Fixed.gpi");
        fs::create_directories(folder / "Fixed.gpi" / "inside");
        return true;
    };
    const auto gpi_immutable = [](const testing::TempFolder& folder) {
        // Returns false where the attribute cannot be set, for example without the needed rights
        // or file system support. The case is then skipped rather than failed.
        return set_immutable(folder / "Fixed.gpi", true);
    };
    const std::vector<Case> cases = {
        {"a bad line", kWorkedExample + "\r\n", {}, {}, "Subscript out of range in line 5"},
        {"the GPI path is a folder",
         kWorkedExample,
         gpi_folder,
         {},
         "Access denied: 'Fixed.gpi' is a folder, not a file: rename or move that folder\n"},
        {"the GPI file is read-only",
         kWorkedExample,
         [](const testing::TempFolder& folder) {
             // On POSIX systems a rename over a file needs write permission for its folder, not
             // for the file, so the refusal expected here has to come from looking at the file's
             // own mode.
             fs::permissions(folder / "Fixed.gpi", fs::perms::owner_write,
                             fs::perm_options::remove);
             return true;
         },
         {},
         "Access denied: 'Fixed.gpi' is read-only and was not replaced: make it writable or "
         "delete it\n"},
        {"the GPI file is immutable",
         kWorkedExample,
         gpi_immutable,
         {},
         "Access denied: 'Fixed.gpi' is immutable or append-only and cannot be replaced: clear "
         "that attribute first (chattr -i -a, as root)\n"},
        {"a folder made at the GPI path during the run",
         kWorkedExample,
         {},
         gpi_folder,
         "Access denied: 'Fixed.gpi' is a folder, not a file: rename or move that folder\n"},
        {"the GPI file made immutable during the run",
         kWorkedExample,
         {},
         gpi_immutable,
         "Access denied: cannot replace 'Fixed.gpi': Operation not permitted: clear that "
         "attribute first (chattr -i -a, as root)\n"},
        {"the GPX file made immutable during the run",
         kWorkedExample,
         {},
         [](const testing::TempFolder& folder) {
             return set_immutable(folder / "Fixed.gpx", true);
         },
         "Access denied: cannot replace 'Fixed.gpx': Operation not permitted: clear that "
         "attribute first (chattr -i -a, as root)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempFolder case_folder;
        case_folder.write("Fixed.gpx", "earlier GPX");
        case_folder.write("Fixed.gpi", "earlier GPI");
        if (c.prepare && !c.prepare(case_folder)) {
            std::cout << "skipped: " << c.name << " cannot be made here\n";
            continue;
        }
        // Taken before the list is written, so the final check can put Fixed.csv in front of it.
        // That fits the sorted listing because Fixed.csv comes before Fixed.gpi and Fixed.gpx.
        std::string listing_before = case_folder.listing();
        case_folder.write("Fixed.csv", c.list);
        host.fake_dialogs.messages.clear();
        host.status_box.clear();
        bool made = true;
        // The callback refers to locals of this loop pass, so it must not outlive the pass. It is
        // reset right after convert, also for cases where it never ran a step.
        host.on_events = [&](testing::FakeHost& h) {
            if (c.during) {
                made = c.during(case_folder);
                // The earlier files as they are now, without the list and the run's own
                // hidden files.
                listing_before.clear();
                std::istringstream names(case_folder.listing());
                for (std::string name; std::getline(names, name);) {
                    // Names starting with a dot are the run's temporary files, present at this
                    // moment but expected to be gone at the end.
                    if (name[0] != '.' && name != "Fixed.csv") {
                        listing_before += name + "\n";
                    }
                }
                // Makes the step happen once. Keep it last: the assignment can destroy the running
                // closure, so nothing captured may be used after it.
                h.on_events = nullptr;
            }
        };
        convert((case_folder / "Fixed.csv").string(), "Fixed.csv", host);
        host.on_events = nullptr;
        // Clear both flags before any continue or assertion below, as an immutable file could not
        // be deleted with the temporary folder.
        set_immutable(case_folder / "Fixed.gpx", false);
        set_immutable(case_folder / "Fixed.gpi", false);
        if (!made) {
            std::cout << "skipped: " << c.name << " cannot be made here\n";
            continue;
        }
        EXPECT_NE(errors().find(c.error), std::string::npos) << errors();
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(host.status_box.rfind("Not converted 'Fixed.csv': ", 0), 0u) << host.status_box;
        // The search is case-sensitive, so the lower-case word in the Not converted line does not
        // match.
        EXPECT_EQ(host.status_box.find("Converted"), std::string::npos) << host.status_box;
        EXPECT_EQ(read_bytes(case_folder / "Fixed.gpx"), "earlier GPX");
        if (fs::is_regular_file(case_folder / "Fixed.gpi")) {
            EXPECT_EQ(read_bytes(case_folder / "Fixed.gpi"), "earlier GPI");
        } else {
            // For the cases that put a folder at the GPI path there are no earlier bytes to
            // compare, and the untouched inner folder is the evidence instead.
            EXPECT_TRUE(fs::is_directory(case_folder / "Fixed.gpi" / "inside"));
        }
        EXPECT_EQ(case_folder.listing(), "Fixed.csv\n" + listing_before)
            << "the list keeps its name, no temporary file is left";
        fs::permissions(case_folder.path(), fs::perms::owner_all, fs::perm_options::add);
    }
}

// Here the list and its GPI output would be the same path. The listing shows that the refusal
// comes before anything is written or renamed: no GPX file and no .old file.
TEST_F(GpiConversionTest, AListNamedLikeItsGpiFileIsRefused) {
    convert_list(kWorkedExample, "Fixed.gpi");
    EXPECT_NE(errors().find("'Fixed.gpi' would be overwritten by its GPI file: give the list a "
                            "name that ends in .csv\n"),
              std::string::npos)
        << errors();
    EXPECT_EQ(folder.listing(), "Fixed.gpi\n");
}

#if !defined(_WIN32)  // GPSBabel is a Linux program (see support/shell_command.h)
// Reads the file with an independent program. The file stores the name Camera with a speed of 1341
// cm/s, and with units=s GPSBabel reports that as Camera@30. The bare point has no distance, so
// its Proximity is empty.
TEST_F(GpiConversionTest, GpsbabelReadsTheConvertedSampleLists) {
    ASSERT_TRUE(testing::tool_installed("gpsbabel"));
    host.always = true;
    convert_list(kWorkedExample);
    ASSERT_EQ(errors(), "");
    const testing::CommandResult babel =
        testing::run_command("gpsbabel -i garmin_gpi,units=s -f " +
                                 testing::shell_quoted(folder / "Fixed.gpi") + " -o unicsv -F -",
                             false);
    ASSERT_EQ(babel.exit_code, 0);
    const auto records = testing::csv_records(babel.output);
    ASSERT_EQ(records.size(), 4u) << babel.output;
    std::vector<std::string> names;
    names.reserve(records.size());
    for (auto record : records) {
        names.push_back(record["Name"] + "/" + record["Proximity"]);
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"Camera@30/30", "Camera-30/30", "Junction/76", "Fixed/"}));
}

// The colour of every pixel of a decoded bitmap, row by row from the top.
std::vector<std::uint32_t> colours_of(const testing::DecodedBitmap& bitmap) {
    std::vector<std::uint32_t> colours;
    for (const std::uint8_t index : bitmap.pixels) {
        colours.push_back(bitmap.palette.at(index));
    }
    return colours;
}

// A BMP beside the list with the list's name is its POIs' icon, 8 or 24 bits, pixels and
// transparent colour as they are; every POI refers to it, and GPSBabel reads the file.
TEST_F(GpiConversionTest, ABmpBesideTheListIsItsIcon) {
    // Six pixels of a 3 x 2 image. The first and last have the transparent colour. The 8-bit case
    // reaches the same six colours through the indices 0, 1, 2, 3, 4, 0 into its own palette.
    const std::vector<std::uint32_t> colours = {0xFF00FF, 0xD01010, 0xFFFFFF,
                                                0x000000, 0x3070C0, 0xFF00FF};
    struct Case {
        const char* name;
        std::string bmp;
    };
    const Case cases[] = {
        {"24 bits", testing::bmp_file(3, 2, 24, colours)},
        {"8 bits", testing::bmp_file(3, 2, 8, {0, 1, 2, 3, 4, 0},
                                     {0xFF00FF, 0xD01010, 0xFFFFFF, 0x000000, 0x3070C0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.clear();
        host.status_box.clear();
        folder.write("Fixed.bmp", c.bmp);
        convert_list(kWorkedExample);
        ASSERT_EQ(errors(), "");
        EXPECT_EQ(host.status_box, "Converted 'Fixed.csv' - 4 Items\r\n");
        const testing::DecodedGpi file =
            testing::GpiDecoder(read_bytes(folder / "Fixed.gpi")).decode();
        ASSERT_TRUE(file.has_bitmap);
        EXPECT_EQ(file.bitmap.width, 3);
        EXPECT_EQ(file.bitmap.height, 2);
        // A pixel takes one byte as a palette index, and rows are padded to a multiple of 4, so 3
        // pixels take 4 bytes.
        EXPECT_EQ(file.bitmap.row_size, 4);
        EXPECT_EQ(file.bitmap.transparent, 0xFF00FFu);
        EXPECT_EQ(colours_of(file.bitmap), colours);
        for (const auto& point : gpi_points()) {
            EXPECT_TRUE(point.has_bitmap_reference);
            EXPECT_EQ(point.bitmap_reference, 0);
        }
        // The checks of the decoder above run in any case; only the reading by GPSBabel depends on
        // this switch.
        if (!testing::kReadersRun) {
            continue;
        }
        ASSERT_TRUE(testing::tool_installed("gpsbabel"));
        const testing::CommandResult babel = testing::run_command(
            "gpsbabel -i garmin_gpi -f " + testing::shell_quoted(folder / "Fixed.gpi") +
                " -o unicsv -F -",
            false);
        ASSERT_EQ(babel.exit_code, 0) << babel.output;
        EXPECT_EQ(testing::csv_records(babel.output).size(), 3u) << babel.output;
    }
}

// A BMP that cannot be used: the list converts all the same, with the delivered icon, and the
// status box says why in one line after the Converted line.
TEST_F(GpiConversionTest, ABmpThatCannotBeUsedGivesTheDeliveredIconAndALine) {
    std::string compressed = testing::bmp_file(3, 2, 24, std::vector<std::uint32_t>(6, 0));
    // Byte 30 is the low byte of the BMP compression field: 14 bytes of file header plus offset 16
    // in the info header. Any value but 0 there marks the pixels as encoded.
    compressed[30] = 1;
    struct Case {
        const char* name;
        std::string bmp;  // empty: a folder of that name
        const char* why;
    };
    const Case cases[] = {
        {"not a BMP", "GIF89a", "it is not a BMP file"},
        {"compressed", compressed, "it is compressed"},
        {"too large", testing::bmp_file(80, 80, 24, std::vector<std::uint32_t>(6400, 0)),
         "it is 80 x 80 pixels, where at most 64 x 64 can be used"},
        {"a folder", "", "it cannot be read"},
    };
    // Converts once with no BMP beside the list, to have the delivered icon's pixels and palette
    // for comparison. The ASSERT follows outside, because gtest's fatal assertions need a function
    // returning void and this lambda returns a value.
    const testing::DecodedGpi delivered_file = [&] {
        convert_list(kWorkedExample);
        return testing::GpiDecoder(read_bytes(folder / "Fixed.gpi")).decode();
    }();
    ASSERT_TRUE(delivered_file.has_bitmap);
    EXPECT_EQ(delivered_file.bitmap.width, 22);
    EXPECT_EQ(delivered_file.bitmap.height, 22);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.clear();
        host.status_box.clear();
        if (c.bmp.empty()) {
            fs::create_directory(folder / "Fixed.bmp");
        } else {
            folder.write("Fixed.bmp", c.bmp);
        }
        convert_list(kWorkedExample);
        ASSERT_EQ(errors(), "");
        EXPECT_EQ(host.status_box, std::string("Converted 'Fixed.csv' - 4 Items\r\n") +
                                       "The icon 'Fixed.bmp' was not used: " + c.why +
                                       "; 'Fixed.gpi' has the delivered icon\r\n");
        const testing::DecodedGpi file =
            testing::GpiDecoder(read_bytes(folder / "Fixed.gpi")).decode();
        ASSERT_TRUE(file.has_bitmap);
        EXPECT_EQ(file.bitmap.pixels, delivered_file.bitmap.pixels);
        EXPECT_EQ(file.bitmap.palette, delivered_file.bitmap.palette);
        if (testing::kReadersRun) {
            const testing::CommandResult babel = testing::run_command(
                "gpsbabel -i garmin_gpi -f " + testing::shell_quoted(folder / "Fixed.gpi") +
                    " -o unicsv -F -",
                false);
            ASSERT_EQ(babel.exit_code, 0) << babel.output;
            EXPECT_EQ(testing::csv_records(babel.output).size(), 3u) << babel.output;
        }
    }

    // Without the delivered icon too, the file has none, and the line says so.
    folder.clear();
    host.status_box.clear();
    // This stays changed for the rest of the test, so it has to come after the cases that expect
    // the delivered icon.
    host.gpi_icon = folder / "gone.bmp";
    convert_list(kWorkedExample);
    ASSERT_EQ(errors(), "");
    EXPECT_EQ(host.status_box,
              "Converted 'Fixed.csv' - 4 Items\r\nThe delivered icon '" +
                  (folder / "gone.bmp").string() +
                  "' was not used: it cannot be read; 'Fixed.gpi' has no icon\r\n");
    const testing::DecodedGpi bare = testing::GpiDecoder(read_bytes(folder / "Fixed.gpi")).decode();
    EXPECT_FALSE(bare.has_bitmap);
    for (const auto& point : gpi_points()) {
        EXPECT_FALSE(point.has_bitmap_reference);
    }
}

// A point without a name shows the list's title; a name loses its final "@" and speed, which
// its speed alert carries, and nothing else. The GPX file keeps every name as it stands.
TEST_F(GpiConversionTest, NamesWithoutTheirSpeedTagAndNeverEmpty) {
    // Rows for -5 and 0 show that the table does not decide what happens to the name. Camera@-5
    // has a row and still keeps its tag, as no speed alert carries a negative speed, while
    // Camera@0 loses its tag and gets speed 0.
    host.table.append_row({"Fixed", "-5", "50", ""});
    host.table.append_row({"Fixed", "0", "50", ""});
    convert_list(
        "-0.1,51.5,Camera@30,c\r\n"
        "-0.1,51.5\r\n"
        "-0.1,51.5,,no name\r\n"
        "-0.1,51.5,@30\r\n"
        "-0.1,51.5,Camera@0\r\n"
        "-0.1,51.5,Camera@-1\r\n"
        "-0.1,51.5,Camera@-5\r\n");
    ASSERT_EQ(errors(), "");
    struct Expected {
        const char* name;
        std::uint16_t speed;
    };
    // The name @30 is empty once its tag is gone, so it shows the title Fixed but keeps the speed
    // 1341. All the points share one position, and the comparison goes by the order of the lines.
    const std::vector<Expected> expected = {
        {"Camera", 1341}, {"Fixed", 0},     {"Fixed", 0},     {"Fixed", 1341},
        {"Camera", 0},    {"Camera@-1", 0}, {"Camera@-5", 0},
    };
    const auto points = gpi_points();
    ASSERT_EQ(points.size(), expected.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(points[i].name, expected[i].name);
        EXPECT_EQ(points[i].alert.speed_centimetres_per_second, expected[i].speed);
    }
    const std::string gpx = read_bytes(folder / "Fixed.gpx");
    EXPECT_NE(gpx.find("<name>Camera@30</name>"), std::string::npos);
    EXPECT_NE(gpx.find("<name>@30</name>"), std::string::npos);
    // From the third line, whose name field is present but empty: the GPX file keeps it empty
    // where the GPI file shows the title.
    EXPECT_NE(gpx.find("<name></name>"), std::string::npos);
}

// Lists whose texts all fit the Western code page give 1252 files, any other 65001; GPSBabel
// reads the names and comments back as they were either way.
TEST_F(GpiConversionTest, WesternTextsGiveCodePage1252AndOthersUtf8) {
    // GPSBabel is required only when the readers are to run; then a missing program fails the test
    // instead of skipping the check.
    ASSERT_TRUE(!testing::kReadersRun || testing::tool_installed("gpsbabel"));
    host.mph = false;
    host.table = AlertTable();
    host.table.set_titles(alert_table_titles("kph"));
    host.table.append_row({"Fixed", "Unknown", "250", ""});
    struct Case {
        const char* name;
        std::string list;  // as the file holds it
        std::uint16_t code_page;
        std::string names;  // as GPSBabel reads them back, name/comment;...
    };
    // Some literals are split before an e because a hex escape takes in every hex digit that
    // follows. In the Cyrillic list the second line would fit 1252 by itself, but the code page
    // holds for the whole file, so one text outside it turns all of them to UTF-8.
    const Case cases[] = {
        {"Windows-1252 bytes",
         "2.35,48.85,Caf\xE9 cr\xE8me,Entr\xE9"
         "e 5 \x80\r\n",
         1252,
         "Caf\xC3\xA9 cr\xC3\xA8me/Entr\xC3\xA9"
         "e 5 \xE2\x82\xAC;"},
        {"UTF-8 with accents and the euro sign",
         "2.35,48.85,\xC5\x92uvre \xE2\x80\x9Cn\xC2\xB0 1\xE2\x80\x9D,5 \xE2\x82\xAC\r\n", 1252,
         "\xC5\x92uvre \xE2\x80\x9Cn\xC2\xB0 1\xE2\x80\x9D/5 \xE2\x82\xAC;"},
        {"Cyrillic",
         "37.62,55.75,\xD0\x9A\xD0\xB0\xD0\xBC\xD0\xB5\xD1\x80\xD0\xB0,"
         "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0\r\n"
         "37.63,55.76,Plain,caf\xC3\xA9\r\n",
         65001,
         "\xD0\x9A\xD0\xB0\xD0\xBC\xD0\xB5\xD1\x80\xD0\xB0/"
         "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0;Plain/caf\xC3\xA9;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.clear();
        convert_list(c.list);
        ASSERT_EQ(errors(), "");
        const std::string bytes = read_bytes(folder / "Fixed.gpi");
        EXPECT_EQ(testing::GpiDecoder(bytes).decode().code_page, c.code_page);
        if (!testing::kReadersRun) {
            continue;
        }
        const testing::CommandResult babel = testing::run_command(
            "gpsbabel -i garmin_gpi -f " + testing::shell_quoted(folder / "Fixed.gpi") +
                " -o unicsv -F -",
            false);
        ASSERT_EQ(babel.exit_code, 0) << babel.output;
        std::string names;
        for (auto record : testing::csv_records(babel.output)) {
            // GPSBabel gives the comment in its Description column. The expected text is UTF-8 for
            // both code pages, so the byte 0x80 of a 1252 list comes back as the three bytes of
            // the euro sign.
            names += record["Name"] + "/" + record["Description"] + ";";
        }
        EXPECT_EQ(names, c.names);
    }
}
#endif

}  // namespace
}  // namespace speedvane
