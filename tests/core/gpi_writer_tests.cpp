// The GPI writer: the worked example byte for byte, GPSBabel reading every point back from a
// table of lists, GPSBabel's own GPI of the same points decoded beside ours, and generated
// point sets whose areas must nest and hold every point once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/number_reading.h"
#include "gpi/alert_values.h"
#include "gpi/area_tree.h"
#include "gpi/creation_time.h"
#include "gpi/gpi_records.h"
#include "gpi/gpi_writer.h"
#include "support/gpi_decoder.h"
#include "support/shell_command.h"
#include "support/temp_folder.h"

namespace speedvane {
namespace {

using gpi::GpiPoint;
using gpi::GpiWriter;
using testing::DecodedArea;
using testing::DecodedGpi;
using testing::DecodedPoint;
using testing::GpiDecoder;

// 2020-06-15 12:00:00 UTC: tests write with this clock, so their files are reproducible.
const std::chrono::system_clock::time_point kCreated =
    std::chrono::sys_days{std::chrono::year{2020} / 6 / 15} + std::chrono::hours{12};
constexpr std::uint32_t kCreatedGarmin = 1592222400u - 631065600u;

// A waypoint as the conversion hands it on: the texts of the GPX file (before XML escaping)
// and its Proximity.
struct Waypoint {
    double lat;
    double lon;
    std::string name;
    std::string comment;
    std::optional<double> proximity;
};

// The speed of a name's tag, as the conversion carries it: the number after the "@" when it
// is above 0.
std::optional<double> tag_speed(const std::string& name, bool miles_per_hour) {
    const std::size_t at = name.rfind('@');
    if (at == std::string::npos) {
        return std::nullopt;
    }
    const std::optional<double> speed = parse_plain_decimal(name.substr(at + 1));
    return gpi::metres_per_second(speed && *speed > 0 ? speed : std::nullopt, miles_per_hour);
}

std::string write_gpi(const std::string& title, const std::vector<Waypoint>& waypoints,
                      bool miles_per_hour) {
    GpiWriter writer(title, kCreatedGarmin);
    for (const Waypoint& waypoint : waypoints) {
        writer.add(GpiPoint{waypoint.lat, waypoint.lon, waypoint.name, waypoint.comment,
                            waypoint.proximity, tag_speed(waypoint.name, miles_per_hour)});
    }
    TextBlock out;
    std::size_t calls = 0;
    writer.write(out, [&calls] { ++calls; });
    EXPECT_GE(calls, waypoints.size());
    return std::string(out.view());
}

void collect_points(const DecodedArea& area, std::vector<DecodedPoint>& points) {
    points.insert(points.end(), area.points.begin(), area.points.end());
    for (const DecodedArea& inner : area.areas) {
        collect_points(inner, points);
    }
}

std::vector<DecodedPoint> all_points(const DecodedGpi& file) {
    std::vector<DecodedPoint> points;
    for (const DecodedArea& area : file.areas) {
        collect_points(area, points);
    }
    return points;
}

// The worked example: mph, file title Fixed.csv, 100 ft for the speed 30 and 250 ft without.
const std::vector<Waypoint> kWorkedStandard = {
    {51.5678, -0.1234, "Camera@30", "On the bridge", 30.49},
    {51.6000, -0.2000, "Junction", "", 76.22},
    {51.7000, -0.3000, "", "", std::nullopt},
};
const std::vector<Waypoint> kWorkedAlways = {
    {51.5678, -0.1234, "Camera@30", "On the bridge", 30.49},
    {51.5678, -0.1234, "Camera-30", "", 30.49},
    {51.6000, -0.2000, "Junction", "", 76.22},
    {51.7000, -0.3000, "", "", std::nullopt},
};

std::string from_hex(std::string_view hex) {
    std::string bytes;
    std::string digits;
    for (char c : hex) {
        if (std::isxdigit(static_cast<unsigned char>(c))) {
            digits += c;
        }
    }
    for (std::size_t at = 0; at + 1 < digits.size(); at += 2) {
        bytes += static_cast<char>(std::stoi(digits.substr(at, 2), nullptr, 16));
    }
    return bytes;
}

TEST(GpiWriter, WorkedExampleByteForByte) {
    // Reviewed record by record against docs/gpi-format.md.
    const std::string expected = from_hex(
        // Header1: type 0, flags 0, 21 bytes; "GRMREC00", created (0x394A16C0), two zero
        // flags, the name "Fixed"
        "0000 0000 1500 0000  4752 4d52 4543 3030  c016 4a39  00 00  0500 4669 7865 64"
        // Header2: type 1, flags 0, 12 bytes; "POI", three zeros, "00", code page 65001, 0
        "0100 0000 0c00 0000  504f 49 000000 3030  e9fd 0000"
        // POI group: type 9, extra data, 227 bytes, all of them counted as its main part too;
        // the category "Fixed" in English
        "0900 0800 e300 0000 e300 0000  0900 0000 454e 0500 4669 7865 64"
        // Area: type 8, extra data, 202 bytes, 23 of them its main part; max lat 51.7, max lon
        // -0.1234, min lat 51.5678, min lon -0.3; then 0, 1 and 1: a point within has an alert
        "0800 0800 ca00 0000 1700 0000  a2b2 c324 2589 e9ff aaa1 ab24 fd62 c9ff"
        "0000 0000 0100 01"
        // Waypoint: type 2, extra data, 77 bytes, 28 main; lat 51.5678, lon -0.1234, 1, and 1
        // for its alert; the name "Camera@30"
        "0200 0800 4d00 0000 1c00 0000  aaa1 ab24 2589 e9ff 0100 01"
        "0d00 0000 454e 0900 4361 6d65 7261 4033 30"
        // Alert: type 3, 12 bytes; 30 m (30.49), 1341 cm/s (30 mph), GPSBabel's eight bytes
        // with 5 for an alert with a speed
        "0300 0000 0c00 0000  1e00 3d05  0001 1000 0101 0510"
        // Comment: type 10, 21 bytes; "On the bridge"
        "0a00 0000 1500 0000  1100 0000 454e 0d00 4f6e 2074 6865 2062 7269 6467 65"
        // Waypoint "Junction": 47 bytes, 27 main; lat 51.6, lon -0.2
        "0200 0800 2f00 0000 1b00 0000  4b7e b124 5397 dbff 0100 01"
        "0c00 0000 454e 0800 4a75 6e63 7469 6f6e"
        // Alert: 76 m (76.22), no speed, 4 for a distance alone
        "0300 0000 0c00 0000  4c00 0000  0001 1000 0101 0410"
        // Waypoint without a name, a comment or an alert (0): 19 bytes; lat 51.7, lon -0.3
        "0200 0800 1300 0000 1300 0000  a2b2 c324 fd62 c9ff 0100 00"
        "0400 0000 454e 0000"
        // End: type 0xFFFF, flags 0, 0 bytes
        "ffff 0000 0000 0000");
    const std::string written = write_gpi("Fixed", kWorkedStandard, true);
    EXPECT_EQ(written, expected);
}

// One row of a list: the waypoint and what the file must hold for it.
struct Row {
    Waypoint waypoint;
    std::uint16_t proximity;  // metres in the Alert; 0: none
    std::uint16_t speed;      // hundredths of a metre per second; 0: none
};

struct ListCase {
    const char* label;
    const char* title;
    bool miles_per_hour;
    std::vector<Row> rows;
};

std::ostream& operator<<(std::ostream& out, const ListCase& list) {
    return out << list.label;
}

std::vector<Row> rows_of(const std::vector<Waypoint>& waypoints,
                         const std::vector<std::pair<std::uint16_t, std::uint16_t>>& alerts) {
    std::vector<Row> rows;
    for (std::size_t i = 0; i < waypoints.size(); ++i) {
        rows.push_back(Row{waypoints[i], alerts[i].first, alerts[i].second});
    }
    return rows;
}

// Cut after the first é: 1024 bytes are kept.
const std::string kLongName = std::string(1022, 'x') + "\xC3\xA9\xC3\xA9";
const std::string kLongComment = std::string(1022, 'y') + "\xC3\xA9\xC3\xA9";

const ListCase kLists[] = {
    {"worked example, mph, Standard", "Fixed", true,
     rows_of(kWorkedStandard, {{30, 1341}, {76, 0}, {0, 0}})},
    {"worked example, mph, Always Shown", "Fixed", true,
     rows_of(kWorkedAlways, {{30, 1341}, {30, 0}, {76, 0}, {0, 0}})},
    {"kph, Always Shown",
     "Mobile",
     false,
     {{{48.1372, 11.5756, "Blitzer@50", "Ortseingang", 400}, 400, 1389},
      {{48.1372, 11.5756, "Blitzer-50", "", 400}, 400, 0},
      {{-33.8688, 151.2093, "Tunnel@80.5", "", 12.5}, 13, 2236},
      {{-33.8689, -151.2093, "Bridge", "", 0.4}, 0, 0}}},
    {"mph, Standard, escapes and text beyond ASCII",
     "Caf\xC3\xA9s",
     true,
     {{{40.7128, -74.006, "A&B <C> > D", "Tom & Jerry's <corner>", 152.44}, 152, 0},
      {{35.6762, 139.6503, "\xE6\x9D\xB1\xE4\xBA\xAC@40",
        "Stra\xC3\x9F"
        "e \xF0\x9F\x98\x80",
        30.49},
       30,
       1788},
      {{-89.9999999, -179.9999999, "Pole@", "", 100}, 100, 0}}},
    {"kph, a point without a Proximity",
     "Fixed",
     false,
     {{{52.52, 13.405, "Cam@40", "no row applies", std::nullopt}, 0, 1111},
      {{52.53, 13.406, "Cam", "", std::nullopt}, 0, 0}}},
    {"a name longer than the file keeps",
     "Long",
     false,
     {{{10.0, 20.0, kLongName, kLongComment, 50}, 50, 0}}},
};

std::vector<Waypoint> waypoints_of(const ListCase& list) {
    std::vector<Waypoint> waypoints;
    for (const Row& row : list.rows) {
        waypoints.push_back(row.waypoint);
    }
    return waypoints;
}

// The text the file keeps: a name or comment past 1024 bytes is cut before the character that
// would pass them.
std::string kept(const std::string& text) {
    return text.size() > 1024 ? text.substr(0, 1024) : text;
}

class GpiLists : public ::testing::TestWithParam<ListCase> {};

TEST_P(GpiLists, DecodesToEveryWaypointWithItsAlerts) {
    const ListCase& list = GetParam();
    const DecodedGpi file =
        GpiDecoder(write_gpi(list.title, waypoints_of(list), list.miles_per_hour)).decode();
    EXPECT_EQ(file.signature, "GRMREC00");
    EXPECT_EQ(file.created, kCreatedGarmin);
    EXPECT_EQ(file.code_page, 65001);
    EXPECT_EQ(file.category, list.title);
    EXPECT_EQ(file.file_name, list.title);
    EXPECT_TRUE(file.ended);
    const std::vector<DecodedPoint> points = all_points(file);
    ASSERT_EQ(points.size(), list.rows.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Row& row = list.rows[i];
        SCOPED_TRACE(row.waypoint.name.substr(0, 40));
        EXPECT_EQ(points[i].name, kept(row.waypoint.name));
        EXPECT_EQ(points[i].has_comment, !row.waypoint.comment.empty());
        EXPECT_EQ(points[i].comment, kept(row.waypoint.comment));
        EXPECT_EQ(points[i].latitude, gpi::to_semicircles(row.waypoint.lat));
        EXPECT_EQ(points[i].longitude, gpi::to_semicircles(row.waypoint.lon));
        const bool alert = row.proximity != 0 || row.speed != 0;
        EXPECT_EQ(points[i].has_alert, alert);
        EXPECT_EQ(points[i].alert_flag, alert ? 1 : 0);
        EXPECT_EQ(points[i].alert.proximity_metres, row.proximity);
        EXPECT_EQ(points[i].alert.speed_centimetres_per_second, row.speed);
        if (alert) {
            EXPECT_EQ(points[i].alert.constant_bytes, std::string("\x00\x01\x10\x00\x01\x01", 6) +
                                                          (row.speed != 0 ? '\x05' : '\x04') +
                                                          '\x10');
        }
        EXPECT_TRUE(points[i].other_records.empty());
    }
}

#if !defined(_WIN32)  // GPSBabel is a Linux program (see support/shell_command.h)
TEST_P(GpiLists, GpsbabelReadsEveryPoiBack) {
    ASSERT_TRUE(testing::tool_installed("gpsbabel"));
    const ListCase& list = GetParam();
    testing::TempFolder folder;
    folder.write("list.gpi", write_gpi(list.title, waypoints_of(list), list.miles_per_hour));
    const testing::CommandResult babel =
        testing::run_command("gpsbabel -i garmin_gpi -f " +
                                 testing::shell_quoted(folder / "list.gpi") + " -o unicsv -F -",
                             false);
    ASSERT_EQ(babel.exit_code, 0) << babel.output;
    const auto records = testing::csv_records(babel.output);
    ASSERT_EQ(records.size(), list.rows.size()) << babel.output;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Row& row = list.rows[i];
        auto record = records[i];
        SCOPED_TRACE(row.waypoint.name.substr(0, 40));
        const std::string name = kept(row.waypoint.name);
        EXPECT_EQ(record["Name"], name);
        // GPSBabel shows the name as the description of a point without a comment.
        EXPECT_EQ(record["Description"],
                  row.waypoint.comment.empty() ? name : kept(row.waypoint.comment));
        // unicsv prints six decimals; a semicircle is 8.4e-8 degrees.
        EXPECT_NEAR(std::stod(record["Latitude"]), row.waypoint.lat, 0.6e-6);
        EXPECT_NEAR(std::stod(record["Longitude"]), row.waypoint.lon, 0.6e-6);
        EXPECT_EQ(record["Proximity"], row.proximity != 0 ? std::to_string(row.proximity) : "");
    }

    // Its GPX writer, a second reader of the same records: one waypoint each, with its name.
    const testing::CommandResult gpx = testing::run_command(
        "gpsbabel -i garmin_gpi -f " + testing::shell_quoted(folder / "list.gpi") + " -o gpx -F -",
        false);
    ASSERT_EQ(gpx.exit_code, 0) << gpx.output;
    std::size_t waypoints = 0;
    for (std::size_t at = gpx.output.find("<wpt "); at != std::string::npos;
         at = gpx.output.find("<wpt ", at + 1)) {
        ++waypoints;
    }
    EXPECT_EQ(waypoints, list.rows.size()) << gpx.output;
    for (const Row& row : list.rows) {
        const std::string name = kept(row.waypoint.name);
        if (!name.empty() && name.find_first_of("&<>") == std::string::npos) {
            EXPECT_NE(gpx.output.find("<name>" + name + "</name>"), std::string::npos) << name;
        }
    }
}
#endif

INSTANTIATE_TEST_SUITE_P(Lists, GpiLists, ::testing::ValuesIn(kLists));

// Generated point sets: every point lies in exactly one area, every area holds either points
// (at most 128) or areas, each area's bounds are the smallest box around what it holds, its
// alert byte tells whether a point within has an alert, and GPSBabel reads the whole file.
enum class Spread { World, City, OnePlace, Edges, Line };

struct GeneratedSet {
    const char* label;
    std::size_t count;
    Spread spread;
    unsigned seed;
    bool read_by_gpsbabel;
};

std::ostream& operator<<(std::ostream& out, const GeneratedSet& set) {
    return out << set.label;
}

std::vector<Waypoint> generate(const GeneratedSet& set) {
    std::mt19937 random(set.seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Waypoint> waypoints;
    for (std::size_t i = 0; i < set.count; ++i) {
        double lat = 0;
        double lon = 0;
        switch (set.spread) {
            case Spread::World:
                lat = -90 + 180 * unit(random);
                lon = -180 + 360 * unit(random);
                break;
            case Spread::City:
                lat = 51.5 + 0.01 * unit(random);
                lon = -0.1 + 0.01 * unit(random);
                break;
            case Spread::OnePlace:
                lat = 48.8566;
                lon = 2.3522;
                break;
            case Spread::Edges: {
                const double lats[] = {-90, 90, 0, -89.9999999, 89.9999999};
                const double lons[] = {-180, 179.9999999, 0, -179.9999999};
                lat = lats[random() % 5];
                lon = lons[random() % 4];
                break;
            }
            case Spread::Line:
                lat = 10.0;
                lon = -180 + 360 * unit(random);
                break;
        }
        const bool alert = i % 3 != 0;
        waypoints.push_back(Waypoint{lat, lon, "P" + std::to_string(i) + (i % 5 == 0 ? "@50" : ""),
                                     i % 2 == 0 ? "c" + std::to_string(i) : "",
                                     alert ? std::optional<double>(10.0 + i % 500) : std::nullopt});
    }
    return waypoints;
}

struct AreaFacts {
    gpi::Bounds bounds;
    bool alert = false;
};

// Checks one area and everything in it; counts the points by name.
AreaFacts check_area(const DecodedArea& area, std::map<std::string, int>& seen,
                     const std::map<std::string, Waypoint>& expected, std::size_t depth,
                     std::size_t& deepest) {
    deepest = std::max(deepest, depth);
    AreaFacts facts;
    EXPECT_NE(area.areas.empty(), area.points.empty()) << "an area holds points or areas";
    EXPECT_LE(area.points.size(), gpi::AreaTree::kMaxPointsPerArea);
    for (const DecodedPoint& point : area.points) {
        facts.bounds.include(point.latitude, point.longitude);
        facts.alert = facts.alert || point.has_alert;
        ++seen[point.name];
        const auto found = expected.find(point.name);
        if (found == expected.end()) {
            ADD_FAILURE() << "a point that was not added: " << point.name;
            continue;
        }
        EXPECT_EQ(point.latitude, gpi::to_semicircles(found->second.lat));
        EXPECT_EQ(point.longitude, gpi::to_semicircles(found->second.lon));
        EXPECT_EQ(point.comment, found->second.comment);
    }
    for (const DecodedArea& inner : area.areas) {
        const AreaFacts inner_facts = check_area(inner, seen, expected, depth + 1, deepest);
        EXPECT_GE(area.max_latitude, inner.max_latitude);
        EXPECT_GE(area.max_longitude, inner.max_longitude);
        EXPECT_LE(area.min_latitude, inner.min_latitude);
        EXPECT_LE(area.min_longitude, inner.min_longitude);
        facts.bounds.include(inner_facts.bounds);
        facts.alert = facts.alert || inner_facts.alert;
    }
    EXPECT_EQ(area.max_latitude, facts.bounds.max_latitude);
    EXPECT_EQ(area.max_longitude, facts.bounds.max_longitude);
    EXPECT_EQ(area.min_latitude, facts.bounds.min_latitude);
    EXPECT_EQ(area.min_longitude, facts.bounds.min_longitude);
    EXPECT_EQ(area.trailer, std::string("\0\0\0\0\x01\0", 6) + (facts.alert ? '\x01' : '\0'));
    return facts;
}

class GpiGeneratedSets : public ::testing::TestWithParam<GeneratedSet> {};

TEST_P(GpiGeneratedSets, EveryPointInExactlyOneOfNestedAreas) {
    const GeneratedSet& set = GetParam();
    const std::vector<Waypoint> waypoints = generate(set);
    const std::string bytes = write_gpi("Generated", waypoints, false);
    const DecodedGpi file = GpiDecoder(bytes).decode();
    EXPECT_TRUE(file.ended);
    std::map<std::string, Waypoint> expected;
    for (const Waypoint& waypoint : waypoints) {
        expected.emplace(waypoint.name, waypoint);
    }
    std::map<std::string, int> seen;
    std::size_t deepest = 0;
    ASSERT_EQ(file.areas.size(), waypoints.empty() ? 0u : 1u) << "one outermost area";
    for (const DecodedArea& area : file.areas) {
        check_area(area, seen, expected, 1, deepest);
    }
    EXPECT_EQ(seen.size(), waypoints.size());
    for (const auto& [name, times] : seen) {
        EXPECT_EQ(times, 1) << name;
    }
    // Four areas a level, each with at most 9/16 of the points (each of the two cuts leaves at
    // most three quarters), down to at most 128: a depth of O(log n).
    std::size_t levels = 1;
    for (std::size_t points = waypoints.size(); points > gpi::AreaTree::kMaxPointsPerArea;
         points = (points * 9 + 15) / 16) {
        ++levels;
    }
    EXPECT_LE(deepest, levels);

    if (!set.read_by_gpsbabel || !testing::kReadersRun) {
        return;
    }
    ASSERT_TRUE(testing::tool_installed("gpsbabel"));
    testing::TempFolder folder;
    folder.write("set.gpi", bytes);
    const testing::CommandResult babel =
        testing::run_command("gpsbabel -i garmin_gpi -f " +
                                 testing::shell_quoted(folder / "set.gpi") + " -o unicsv -F -",
                             false);
    ASSERT_EQ(babel.exit_code, 0);
    std::map<std::string, int> read_back;
    for (auto& record : testing::csv_records(babel.output)) {
        ++read_back[record["Name"]];
    }
    EXPECT_EQ(read_back, seen);
}

INSTANTIATE_TEST_SUITE_P(
    Sets, GpiGeneratedSets,
    ::testing::Values(GeneratedSet{"empty", 0, Spread::World, 1, true},
                      GeneratedSet{"one point", 1, Spread::World, 2, true},
                      GeneratedSet{"one full area", 128, Spread::World, 3, true},
                      GeneratedSet{"one past a full area", 129, Spread::City, 4, true},
                      GeneratedSet{"world, 5000", 5000, Spread::World, 5, true},
                      GeneratedSet{"city, 20000", 20000, Spread::City, 6, true},
                      GeneratedSet{"one place, 1000", 1000, Spread::OnePlace, 7, true},
                      GeneratedSet{"poles and the date line, 3000", 3000, Spread::Edges, 8, true},
                      GeneratedSet{"one latitude, 2000", 2000, Spread::Line, 9, true},
                      GeneratedSet{"world, 200000", 200000, Spread::World, 10, false}));

#if !defined(_WIN32)  // GPSBabel is a Linux program (see support/shell_command.h)
// GPSBabel's own GPI of the same waypoints (its garmin_gpi writer with alerts, mph, the
// category Fixed and no bitmap), decoded beside ours: the records agree where the format
// leaves no choice, and differ only where docs/gpi-format.md says why.
TEST(GpiWriter, AgreesWithGpsbabelsOwnGpiWhereTheFormatLeavesNoChoice) {
    ASSERT_TRUE(testing::tool_installed("gpsbabel"));
    std::vector<Waypoint> waypoints = kWorkedAlways;
    // 150 ft: GPSBabel cuts 45.73 m to 45, the writer rounds it to 46.
    waypoints.push_back(Waypoint{51.8, -0.4, "Bridge@40", "", 45.73});

    // GPSBabel reads a Proximity only in the GpxExtensions v3 form.
    std::ostringstream gpx;
    gpx << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" creator=\"test\""
        << " xmlns:gpxx=\"http://www.garmin.com/xmlschemas/GpxExtensions/v3\">\n";
    for (const Waypoint& waypoint : waypoints) {
        gpx << "<wpt lat=\"" << waypoint.lat << "\" lon=\"" << waypoint.lon << "\">";
        if (!waypoint.name.empty()) {
            gpx << "<name>" << waypoint.name << "</name>";
        }
        if (!waypoint.comment.empty()) {
            gpx << "<cmt>" << waypoint.comment << "</cmt>";
        }
        if (waypoint.proximity) {
            gpx << "<extensions><gpxx:WaypointExtension><gpxx:Proximity>" << *waypoint.proximity
                << "</gpxx:Proximity></gpxx:WaypointExtension></extensions>";
        }
        gpx << "</wpt>\n";
    }
    gpx << "</gpx>\n";
    testing::TempFolder folder;
    folder.write("in.gpx", gpx.str());
    const testing::CommandResult babel =
        testing::run_command("gpsbabel -i gpx -f " + testing::shell_quoted(folder / "in.gpx") +
                             " -o garmin_gpi,alerts=1,units=s,category=Fixed,hide=1 -F " +
                             testing::shell_quoted(folder / "babel.gpi"));
    ASSERT_EQ(babel.exit_code, 0) << babel.output;
    std::ifstream in(folder / "babel.gpi", std::ios::binary);
    const std::string babel_bytes((std::istreambuf_iterator<char>(in)), {});

    const DecodedGpi theirs = GpiDecoder(babel_bytes).decode();
    const DecodedGpi ours = GpiDecoder(write_gpi("Fixed", waypoints, true)).decode();

    // The same: the signature, Header1's flags, Header2 but for its code page, the category,
    // one area with the same bounds and trailer.
    EXPECT_EQ(ours.signature, theirs.signature);
    EXPECT_EQ(ours.header1_flags, theirs.header1_flags);
    EXPECT_EQ(ours.obfuscation, theirs.obfuscation);
    EXPECT_EQ(ours.header2.substr(0, 8), theirs.header2.substr(0, 8));
    EXPECT_EQ(ours.header2.substr(10), theirs.header2.substr(10));
    EXPECT_EQ(ours.category, theirs.category);
    ASSERT_EQ(ours.areas.size(), 1u);
    ASSERT_EQ(theirs.areas.size(), 1u);
    const DecodedArea& our_area = ours.areas[0];
    const DecodedArea& their_area = theirs.areas[0];
    EXPECT_EQ(our_area.max_latitude, their_area.max_latitude);
    EXPECT_EQ(our_area.max_longitude, their_area.max_longitude);
    EXPECT_EQ(our_area.min_latitude, their_area.min_latitude);
    EXPECT_EQ(our_area.min_longitude, their_area.min_longitude);
    EXPECT_EQ(our_area.trailer, their_area.trailer);

    // Different on purpose: the file's name (GPSBabel writes "my.gpi" for every file), the
    // code page (GPSBabel's default is Windows-1252, which cannot hold every name).
    EXPECT_EQ(theirs.file_name, "my.gpi");
    EXPECT_EQ(ours.file_name, "Fixed");
    EXPECT_EQ(theirs.code_page, 1252);
    EXPECT_EQ(ours.code_page, 65001);

    // The points: GPSBabel orders an area's points by name, ours keep the list's order; GPSBabel
    // names a point without a name WPT004 after its place in the list.
    std::map<std::string, DecodedPoint> their_points;
    for (const DecodedPoint& point : their_area.points) {
        their_points[point.name] = point;
    }
    ASSERT_EQ(our_area.points.size(), waypoints.size());
    ASSERT_EQ(their_points.size(), waypoints.size());
    for (const DecodedPoint& our : our_area.points) {
        SCOPED_TRACE(our.name);
        const auto found = their_points.find(our.name.empty() ? "WPT004" : our.name);
        ASSERT_NE(found, their_points.end());
        const DecodedPoint& their = found->second;
        EXPECT_EQ(our.latitude, their.latitude);
        EXPECT_EQ(our.longitude, their.longitude);
        EXPECT_EQ(our.one, their.one);
        EXPECT_EQ(our.name_language, their.name_language);
        EXPECT_EQ(our.has_alert, their.has_alert);
        EXPECT_EQ(our.alert.speed_centimetres_per_second, their.alert.speed_centimetres_per_second);
        EXPECT_EQ(our.alert.constant_bytes, their.alert.constant_bytes);
        if (our.name == "Bridge@40") {
            EXPECT_EQ(our.alert.proximity_metres, 46);    // 45.73 rounded
            EXPECT_EQ(their.alert.proximity_metres, 45);  // cut
        } else {
            EXPECT_EQ(our.alert.proximity_metres, their.alert.proximity_metres);
        }
        // GPSBabel gives a point without a comment its name as the comment, and sets the
        // alert byte of every point once alerts are on; ours says what the point holds.
        if (our.has_comment) {
            EXPECT_EQ(our.comment, their.comment);
        } else {
            EXPECT_EQ(their.comment, their.name);
        }
        EXPECT_EQ(their.alert_flag, 1);
        EXPECT_EQ(our.alert_flag, our.has_alert ? 1 : 0);
    }
}
#endif

TEST(GpiAlertValues, SpeedsInTheListsUnitsBecomeMetresPerSecond) {
    EXPECT_DOUBLE_EQ(*gpi::metres_per_second(30, true), 30 * 0.44704);
    EXPECT_DOUBLE_EQ(*gpi::metres_per_second(30, false), 30 / 3.6);
    EXPECT_EQ(gpi::metres_per_second(std::nullopt, true), std::nullopt);
}

TEST(GpiAlertValues, RoundedToTheRecordsUnits) {
    EXPECT_EQ(gpi::proximity_in_metres(30.49), 30);
    EXPECT_EQ(gpi::proximity_in_metres(30.5), 31);
    EXPECT_EQ(gpi::proximity_in_metres(0.49), 0);
    EXPECT_EQ(gpi::proximity_in_metres(-3.05), 0);
    EXPECT_EQ(gpi::proximity_in_metres(std::nullopt), 0);
    EXPECT_EQ(gpi::proximity_in_metres(1e9), 65535);
    EXPECT_EQ(gpi::speed_in_centimetres_per_second(13.4112), 1341);
    EXPECT_EQ(gpi::speed_in_centimetres_per_second(8.33335), 833);
    EXPECT_EQ(gpi::speed_in_centimetres_per_second(1e6), 65535);
    EXPECT_EQ(gpi::speed_in_centimetres_per_second(std::nullopt), 0);
}

TEST(GpiRecords, Semicircles) {
    EXPECT_EQ(gpi::to_semicircles(0), 0);
    EXPECT_EQ(gpi::to_semicircles(90), 1 << 30);
    EXPECT_EQ(gpi::to_semicircles(-180), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(gpi::to_semicircles(180), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(gpi::to_semicircles(51.5678), 0x24ABA1AA);
    EXPECT_NEAR(gpi::to_degrees(gpi::to_semicircles(-0.1234)), -0.1234, 180.0 / 4294967296.0);
}

TEST(GpiRecords, TextsAreCutAtACharactersStart) {
    EXPECT_EQ(gpi::cut_utf8("abc", 3), "abc");
    EXPECT_EQ(gpi::cut_utf8("abc", 2), "ab");
    EXPECT_EQ(gpi::cut_utf8("a\xC3\xA9", 2), "a");
    EXPECT_EQ(gpi::cut_utf8("a\xF0\x9F\x98\x80"
                            "b",
                            4),
              "a");
    EXPECT_EQ(gpi::cut_utf8("a\xF0\x9F\x98\x80"
                            "b",
                            5),
              "a\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace speedvane
