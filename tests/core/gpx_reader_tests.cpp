// Real GPX readers read what the conversion writes: xmllint checks well-formedness and the
// GPX 1.1 + GpxExtensions v2 schemas and reads the Proximity values back; GPSBabel reads
// every waypoint back with its name, coordinates and comment.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "conversion/point_list_conversion.h"
#include "support/fake_host.h"
#include "support/shell_command.h"
#include "support/temp_folder.h"

namespace speedvane {
namespace {

namespace fs = std::filesystem;

using testing::CommandResult;
using testing::parse_csv;
using testing::run_command;
using testing::shell_quoted;
using testing::tool_installed;

// A point as GPSBabel should read it back. Latitude comes first here but second in the lists, so
// the list line "-0.1234,51.5678" is expected as {51.5678, -0.1234}.
struct Waypoint {
    double lat;
    double lon;
    std::string name;     // empty: the point has no name
    std::string comment;  // empty: no comment
};

struct ReaderCase {
    const char* name;
    std::string list;
    bool mph;
    // When set, a point with a speed gets a second waypoint at the same place: Camera@30 is
    // followed by Camera-30, which has no comment. Junction has no speed and stays single.
    bool always;
    std::vector<Waypoint> waypoints;
    // Compared as exact text and in file order, with a line break after each value, the last one
    // included.
    std::string proximities;  // the Proximity texts, one a line
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReaderCase. Without it, a failure would print the case as raw bytes.
void PrintTo(const ReaderCase& c, std::ostream* out) {
    *out << c.name;
}

class GpxReaderTest : public ::testing::TestWithParam<ReaderCase> {
  protected:
    // Converts the case's list and returns the GPX file's path.
    fs::path produce() {
        const ReaderCase& c = GetParam();
        host.mph = c.mph;
        host.always = c.always;
        // The list is named Fixed.csv, so the Fixed rows apply: speed 30 takes 100 and a name
        // without a speed takes 250. In kph these are written unchanged; in mph they become 30.49
        // and 76.22, which is division by 3.28 rounded to two places. The row with 300 is a decoy:
        // its value appears in no expected text.
        host.table.append_row({"Fixed", "30", "100", ""});
        host.table.append_row({"Fixed", "Unknown", "250", ""});
        host.table.append_row({"Unknown", "Unknown", "300", ""});
        folder.write("Fixed.csv", c.list);
        convert((folder / "Fixed.csv").string(), "Fixed.csv", host);
        // The message is read only when the check fails, so messages[0] isn't touched while the
        // list is empty. EXPECT, because ASSERT can't be used in a function that returns a value.
        EXPECT_TRUE(host.fake_dialogs.messages.empty()) << host.fake_dialogs.messages[0].text;
        return folder / "Fixed.gpx";
    }

    testing::TempFolder folder;
    testing::FakeHost host;
};

TEST_P(GpxReaderTest, ValidAgainstTheGpxAndExtensionSchemas) {
    // A missing tool fails the test instead of skipping it, so an incomplete machine can't pass
    // unnoticed.
    ASSERT_TRUE(tool_installed("xmllint"));
    const fs::path gpx = produce();
    // With --nonet xmllint fetches nothing, so the schemas have to be found on local disk.
    CommandResult valid =
        run_command("xmllint --noout --nonet --schema " + shell_quoted(testing::gpx_schema()) +
                    " " + shell_quoted(gpx));
    EXPECT_EQ(valid.exit_code, 0) << valid.output;
}

TEST_P(GpxReaderTest, ReadersReadEveryWaypointBack) {
    const ReaderCase& c = GetParam();
    ASSERT_TRUE(tool_installed("xmllint"));
    ASSERT_TRUE(tool_installed("gpsbabel"));
    const fs::path gpx = produce();
    CommandResult well_formed = run_command("xmllint --noout --nonet " + shell_quoted(gpx));
    EXPECT_EQ(well_formed.exit_code, 0) << well_formed.output;

    // Proximity belongs to the extension's namespace, for which --xpath has no prefix, so the
    // element is matched by its local name.
    CommandResult proximity = run_command(
        "xmllint --nonet --xpath '//*[local-name()=\"Proximity\"]/text()' " + shell_quoted(gpx));
    if (c.proximities.empty()) {
        EXPECT_NE(proximity.exit_code, 0);  // xmllint: "XPath set is empty"
    } else {
        EXPECT_EQ(proximity.output, c.proximities);
    }

    CommandResult babel =
        run_command("gpsbabel -i gpx -f " + shell_quoted(gpx) + " -o unicsv -F -");
    ASSERT_EQ(babel.exit_code, 0) << babel.output;
    auto rows = parse_csv(babel.output);
    // One row more than the waypoints, for the titles. The count also catches a point that was
    // dropped or written twice.
    ASSERT_EQ(rows.size(), c.waypoints.size() + 1) << babel.output;
    // The columns GPSBabel writes depend on what the waypoints hold: find them by title.
    auto column = [&](const std::string& title) -> std::ptrdiff_t {
        const auto& titles = rows.front();
        auto found = std::find(titles.begin(), titles.end(), title);
        // -1 marks a missing column, since 0 is a valid index. Description may be missing when no
        // waypoint has a comment, so it is checked only where one is expected.
        return found == titles.end() ? -1 : found - titles.begin();
    };
    const auto lat = column("Latitude"), lon = column("Longitude"), name = column("Name"),
               description = column("Description");
    ASSERT_TRUE(lat >= 0 && lon >= 0 && name >= 0) << babel.output;
    for (std::size_t i = 0; i < c.waypoints.size(); ++i) {
        SCOPED_TRACE("waypoint " + std::to_string(i + 1));
        const auto& row = rows[i + 1];
        const auto& expected = c.waypoints[i];
        // Guards the lookups below: a short row would otherwise be read past its end.
        ASSERT_EQ(row.size(), rows.front().size()) << babel.output;
        EXPECT_DOUBLE_EQ(std::stod(row[lat]), expected.lat);
        EXPECT_DOUBLE_EQ(std::stod(row[lon]), expected.lon);
        // For a point without a name the column isn't compared, so whatever GPSBabel puts there is
        // accepted.
        if (!expected.name.empty()) {
            EXPECT_EQ(row[name], expected.name);
        }
        if (!expected.comment.empty()) {
            // GPSBabel shows a waypoint's comment as its description.
            ASSERT_GE(description, 0) << babel.output;
            EXPECT_EQ(row[description], expected.comment);
        }
    }
}

// In the Windows-1252 case the byte E9 becomes the UTF-8 pair C3 A9, while a name already in UTF-8
// in the same list stays as it is, so the encoding can't be settled once for the whole file. The
// literals are split after \xDF and \x9F because the following e would be read as another hex
// digit. In the worked example the nameless fourth point has no Proximity, hence three values for
// four waypoints.
INSTANTIATE_TEST_SUITE_P(
    Outputs, GpxReaderTest,
    ::testing::Values(
        ReaderCase{"worked_example_mph_always",
                   "; speed cameras\r\n-0.1234,51.5678,Camera@30,On the bridge\r\n"
                   "-0.2000,51.6000,Junction\r\n-0.3000,51.7000\r\n",
                   true,
                   true,
                   {{51.5678, -0.1234, "Camera@30", "On the bridge"},
                    {51.5678, -0.1234, "Camera-30", ""},
                    {51.6, -0.2, "Junction", ""},
                    {51.7, -0.3, "", ""}},
                   "30.49\n30.49\n76.22\n"},
        ReaderCase{"escaped_names_kph",
                   "-1.5,52.25,A&B <x>@30,\"fish & chips\" > 3\r\n2,-3,Tom's <Bar>\r\n",
                   false,
                   false,
                   {{52.25, -1.5, "A&B <x>@30", "fish & chips > 3"}, {-3, 2, "Tom's <Bar>", ""}},
                   "100\n250\n"},
        ReaderCase{"windows_1252_and_byte_order_mark",
                   "\xEF\xBB\xBF; list\r\n-1.5,52.25,Caf\xE9@30,Stra\xDF"
                   "e \x80 5\r\n2,-3,Caf\xC3\xA9 UTF-8\r\n",
                   true,
                   true,
                   {{52.25, -1.5, "Caf\xC3\xA9@30",
                     "Stra\xC3\x9F"
                     "e \xE2\x82\xAC 5"},
                    {52.25, -1.5, "Caf\xC3\xA9-30", ""},
                    {-3, 2, "Caf\xC3\xA9 UTF-8", ""}},
                   "30.49\n30.49\n76.22\n"},
        // The tag 0 asks for no alert: a waypoint without a Proximity.
        ReaderCase{"kph_without_a_distance",
                   "1,2,Nowhere@0\r\n",
                   false,
                   false,
                   {{2, 1, "Nowhere", ""}},
                   ""}),
    [](const ::testing::TestParamInfo<ReaderCase>& info) { return info.param.name; });

}  // namespace
}  // namespace speedvane
