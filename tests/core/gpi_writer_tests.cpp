// The GPI writer: the worked example byte for byte, GPSBabel reading every point back from a
// table of lists, GPSBabel's own GPI of the same points decoded beside ours, generated point
// sets whose areas must nest and hold every point once, and large sets written the same on one
// thread and on many.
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
#include "gpi/nearest_integer.h"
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

// 2020-06-15 12:00:00 UTC in Garmin seconds: tests write with this clock, so their files are
// reproducible.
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

// A small icon of three colours, magenta the transparent one.
const gpi::Icon kTestIcon{3, 2, {0, 1, 2, 2, 1, 0}, {0xFF00FF, 0xD01010, 0xFFFFFF}};

// Takes the file as a ReplacementFile would: the block being filled goes once it holds a
// block's size, sent blocks go at once; notes the largest block that went.
class CollectedFile final : public GpiWriter::Output {
  public:
    TextBlock& buffer() override { return m_buffer; }
    void written() override {
        if (m_buffer.size() >= kBlockSize) {
            take(m_buffer);
        }
    }
    void send(TextBlock& block) override {
        take(m_buffer);
        take(block);
    }

    std::string bytes() {
        take(m_buffer);
        return m_bytes;
    }
    std::size_t largest_block() const { return m_largest; }

    static constexpr std::size_t kBlockSize = 1 << 20;

  private:
    void take(TextBlock& block) {
        m_largest = std::max(m_largest, block.size());
        m_bytes += block.view();
        block.clear();
    }

    TextBlock m_buffer;
    std::string m_bytes;
    std::size_t m_largest = 0;
};

std::string write_gpi(const std::string& title, const std::vector<Waypoint>& waypoints,
                      bool miles_per_hour, std::optional<gpi::Icon> icon = kTestIcon,
                      std::size_t threads = GpiWriter::default_threads()) {
    GpiWriter writer(title, kCreatedGarmin, std::move(icon));
    for (const Waypoint& waypoint : waypoints) {
        writer.add(GpiPoint{waypoint.lat, waypoint.lon, waypoint.name, waypoint.comment,
                            waypoint.proximity, tag_speed(waypoint.name, miles_per_hour)});
    }
    CollectedFile out;
    writer.write(out, threads);
    // However large the file, what waits to be written stays about a block: a record (at most
    // two texts of 1,024 bytes) or the bitmap beyond it.
    EXPECT_LE(out.largest_block(), CollectedFile::kBlockSize + 8192);
    return out.bytes();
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
    // The worked example's POIs as the conversion gives them (mph, Standard, title Fixed): the
    // name without its speed tag, the bare point without a name, and a 2 x 2 icon.
    GpiWriter writer("Fixed", kCreatedGarmin,
                     gpi::Icon{2, 2, {0, 1, 2, 0}, {0xFF00FF, 0xD01010, 0xFFFFFF}});
    writer.add(GpiPoint{51.5678, -0.1234, "Camera", "On the bridge", 30.49, 30 * 0.44704});
    writer.add(GpiPoint{51.6000, -0.2000, "Junction", "", 76.22, std::nullopt});
    writer.add(GpiPoint{51.7000, -0.3000, "", "", std::nullopt, std::nullopt});
    TextBlock out;
    writer.write(out);
    // Reviewed record by record against docs/gpi-format.md.
    const std::string expected =
        from_hex(
            // Header1: type 0, flags 0, 21 bytes; "GRMREC00", created (0x394A16C0), two zero
            // flags, the name "Fixed"
            "0000 0000 1500 0000  4752 4d52 4543 3030  c016 4a39  00 00  0500 4669 7865 64"
            // Header2: type 1, flags 0, 12 bytes; "POI", three zeros, "00", code page 1252, 0
            "0100 0000 0c00 0000  504f 49 000000 3030  e404 0000"
            // POI group: type 9, extra data, 1335 bytes, 259 of them before the bitmap; the
            // category "Fixed" in English
            "0900 0800 3705 0000 0301 0000  0900 0000 454e 0500 4669 7865 64"
            // Area: type 8, extra data, 234 bytes, 23 of them its main part; max lat 51.7, max
            // lon -0.1234, min lat 51.5678, min lon -0.3; then 0, 1 and 1: an alert within
            "0800 0800 ea00 0000 1700 0000  a2b2 c324 2589 e9ff aaa1 ab24 fd62 c9ff"
            "0000 0000 0100 01"
            // Waypoint: type 2, extra data, 84 bytes, 25 main; lat 51.5678, lon -0.1234, 1, and
            // 1 for its alert; the name "Camera"
            "0200 0800 5400 0000 1900 0000  aaa1 ab24 2589 e9ff 0100 01"
            "0a00 0000 454e 0600 4361 6d65 7261"
            // Alert: type 3, 12 bytes; 30 m (30.49), 1341 cm/s (30 mph), GPSBabel's eight bytes
            // with 5 for an alert with a speed
            "0300 0000 0c00 0000  1e00 3d05  0001 1000 0101 0510"
            // Bitmap reference: type 4, 2 bytes; bitmap 0
            "0400 0000 0200 0000  0000"
            // Comment: type 10, 21 bytes; "On the bridge"
            "0a00 0000 1500 0000  1100 0000 454e 0d00 4f6e 2074 6865 2062 7269 6467 65"
            // Waypoint "Junction": 57 bytes, 27 main; lat 51.6, lon -0.2
            "0200 0800 3900 0000 1b00 0000  4b7e b124 5397 dbff 0100 01"
            "0c00 0000 454e 0800 4a75 6e63 7469 6f6e"
            // Alert: 76 m (76.22), no speed, 4 for a distance alone; the bitmap
            "0300 0000 0c00 0000  4c00 0000  0001 1000 0101 0410"
            "0400 0000 0200 0000  0000"
            // Waypoint without a name: named after the title; no comment, no alert (0): 34
            // bytes, 24 main; lat 51.7, lon -0.3; the bitmap
            "0200 0800 2200 0000 1800 0000  a2b2 c324 fd62 c9ff 0100 00"
            "0900 0000 454e 0500 4669 7865 64"
            "0400 0000 0200 0000  0000"
            // Bitmap: type 5, 1068 bytes; number 0, height 2, width 2, rows of 4 bytes, 8 bits,
            // 0; 8 bytes of pixels, 0x2C, 256 colours, magenta transparent, used, 8 + 0x2C
            "0500 0000 2c04 0000  0000 0200 0200 0400 0800 0000  0800 0000 2c00 0000"
            "0001 0000 ff00 ff00 0100 0000 3400 0000"
            // the rows from the top, each padded to four bytes
            "0001 0000  0200 0000"
            // the palette: red, green, blue, 0 for magenta, the red and white; 253 more
            "ff00 ff00 d010 1000 ffff ff00") +
        std::string(253 * 4, '\0') +
        // End: type 0xFFFF, flags 0, 0 bytes
        from_hex("ffff 0000 0000 0000");
    EXPECT_EQ(std::string(out.view()), expected);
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
    std::uint16_t code_page = 1252;     // every text fits Windows-1252, or 65001
    const char* header_name = nullptr;  // Header1's name; nullptr: the title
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
      {{-89.9999999, -179.9999999, "Pole@", "", 100}, 100, 0}},
     65001,
     "Caf_s"},
    {"Western texts: accents and the euro sign",
     "Caf\xC3\xA9s",
     false,
     {{{48.85, 2.35, "Caf\xC3\xA9 cr\xC3\xA8me@30",
        "Entr\xC3\xA9"
        "e 5 \xE2\x82\xAC, \xE2\x80\x9Cquoted\xE2\x80\x9D",
        80},
       80,
       833},
      {{48.86, 2.36,
        "Stra\xC3\x9F"
        "e \xC3\x9C\xC3\xB1\xC3\xAE",
        "\xC5\x92uvre \xC5\xA0 \xE2\x84\xA2", 50},
       50,
       0}},
     1252,
     "Caf_s"},
    {"Cyrillic names",
     "Radar",
     false,
     {{{55.75, 37.62, "\xD0\x9A\xD0\xB0\xD0\xBC\xD0\xB5\xD1\x80\xD0\xB0@60",
        "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", 150},
       150,
       1667},
      {{55.76, 37.63, "Plain", "", 150}, 150, 0}},
     65001},
    {"kph, a point without a Proximity",
     "Fixed",
     false,
     {{{52.52, 13.405, "Cam@40", "no row applies", std::nullopt}, 0, 1111},
      {{52.53, 13.406, "Cam", "", std::nullopt}, 0, 0}}},
    {"a name longer than the file keeps",
     "Long",
     false,
     {{{10.0, 20.0, kLongName, kLongComment, 50}, 50, 0}}},
    {"a title beyond ASCII and longer than Header1's name",
     "Blitzer \xC3\xBC"
     "ber alle Stra\xC3\x9F"
     "en der Stadt 2024",
     false,
     {{{10.0, 20.0, "", "Ortsmitte", 50}, 50, 0}},
     1252,
     "Blitzer _ber alle Stra_en der St"},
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
    EXPECT_EQ(file.code_page, list.code_page);
    EXPECT_EQ(file.category, list.title);
    EXPECT_EQ(file.file_name, list.header_name != nullptr ? list.header_name : list.title);
    EXPECT_TRUE(file.ended);
    ASSERT_TRUE(file.has_bitmap);
    EXPECT_EQ(file.bitmap.width, kTestIcon.width);
    EXPECT_EQ(file.bitmap.pixels, kTestIcon.pixels);
    const std::vector<DecodedPoint> points = all_points(file);
    ASSERT_EQ(points.size(), list.rows.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Row& row = list.rows[i];
        SCOPED_TRACE(row.waypoint.name.substr(0, 40));
        EXPECT_EQ(points[i].name, row.waypoint.name.empty() ? list.title : kept(row.waypoint.name));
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
        EXPECT_TRUE(points[i].has_bitmap_reference);
        EXPECT_EQ(points[i].bitmap_reference, 0);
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
        const std::string name = row.waypoint.name.empty() ? list.title : kept(row.waypoint.name);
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
        const std::string name = row.waypoint.name.empty() ? list.title : kept(row.waypoint.name);
        if (name.find_first_of("&<>") == std::string::npos) {
            EXPECT_NE(gpx.output.find("<name>" + name + "</name>"), std::string::npos) << name;
        }
    }
}
#endif

INSTANTIATE_TEST_SUITE_P(Lists, GpiLists, ::testing::ValuesIn(kLists));

// Generated point sets: every point lies in exactly one area, the areas lie side by side in
// the POI group (none holds another) and hold at most 128 points each, each area's bounds are
// the smallest box around its points, its alert byte tells whether a point within has an alert,
// and GPSBabel reads the whole file.
enum class Spread { World, City, OnePlace, Edges, Line };

struct GeneratedSet {
    const char* label;
    std::size_t count;
    Spread spread;
    unsigned seed;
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
        waypoints.push_back(Waypoint{
            lat, lon, "P" + std::to_string(i) + (i % 5 == 0 ? "@50" : ""),
            i % 2 == 0 ? "c" + std::to_string(i) : "",
            alert ? std::optional<double>(10.0 + static_cast<double>(i % 500)) : std::nullopt});
    }
    return waypoints;
}

class GpiGeneratedSets : public ::testing::TestWithParam<GeneratedSet> {};

TEST_P(GpiGeneratedSets, EveryPointInExactlyOneAreaOfAtMost128SideBySide) {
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
    EXPECT_GE(file.areas.size() * gpi::AreaTree::kMaxPointsPerArea, waypoints.size());
    for (const DecodedArea& area : file.areas) {
        EXPECT_TRUE(area.areas.empty()) << "an area inside an area";
        EXPECT_LE(area.points.size(), gpi::AreaTree::kMaxPointsPerArea);
        // Each cut leaves at least a quarter on either side: no area is a sliver.
        if (waypoints.size() > gpi::AreaTree::kMaxPointsPerArea) {
            EXPECT_GE(area.points.size(), 8u);
        }
        gpi::Bounds bounds;
        bool alert = false;
        for (const DecodedPoint& point : area.points) {
            bounds.include(point.latitude, point.longitude);
            alert = alert || point.has_alert;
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
        EXPECT_EQ(area.max_latitude, bounds.max_latitude);
        EXPECT_EQ(area.max_longitude, bounds.max_longitude);
        EXPECT_EQ(area.min_latitude, bounds.min_latitude);
        EXPECT_EQ(area.min_longitude, bounds.min_longitude);
        EXPECT_EQ(area.trailer, std::string("\0\0\0\0\x01\0", 6) + (alert ? '\x01' : '\0'));
    }
    EXPECT_EQ(seen.size(), waypoints.size());
    for (const auto& [name, times] : seen) {
        EXPECT_EQ(times, 1) << name;
    }

    if (!testing::kReadersRun) {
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
    ::testing::Values(GeneratedSet{"empty", 0, Spread::World, 1},
                      GeneratedSet{"one point", 1, Spread::World, 2},
                      GeneratedSet{"one full area", 128, Spread::World, 3},
                      GeneratedSet{"one past a full area", 129, Spread::City, 4},
                      GeneratedSet{"world, 5000", 5000, Spread::World, 5},
                      GeneratedSet{"city, 20000", 20000, Spread::City, 6},
                      GeneratedSet{"one place, 1000", 1000, Spread::OnePlace, 7},
                      GeneratedSet{"poles and the date line, 3000", 3000, Spread::Edges, 8},
                      GeneratedSet{"one latitude, 2000", 2000, Spread::Line, 9},
                      GeneratedSet{"world, 200000", 200000, Spread::World, 10}));

// A large file's tree and records are made on threads: the file is the same, byte for byte,
// on one thread and on any number, where the parts of the tree differ in size (a city's
// points, the world's) and where every cut falls back to the exact median (one place).
TEST(GpiWriter, TheFileIsTheSameOnOneThreadAndOnMany) {
    const std::vector<GeneratedSet> sets = {
        {"world, 200000", 200000, Spread::World, 10},
        {"city, 100000", 100000, Spread::City, 11},
        {"one place, 70000", 70000, Spread::OnePlace, 12},
    };
    for (const GeneratedSet& set : sets) {
        SCOPED_TRACE(set.label);
        ASSERT_GE(set.count, gpi::AreaTree::kPointsForThreads);
        const std::vector<Waypoint> waypoints = generate(set);
        const std::string one = write_gpi("Generated", waypoints, false, kTestIcon, 1);
        for (const std::size_t threads : {2, 3, 8}) {
            EXPECT_TRUE(write_gpi("Generated", waypoints, false, kTestIcon, threads) == one)
                << threads << " threads";
        }
    }
}

#if !defined(_WIN32)  // GPSBabel is a Linux program (see support/shell_command.h)
// GPSBabel's own GPI of the same waypoints (its garmin_gpi writer with alerts, mph, the
// category Fixed and its own bitmap), decoded beside ours: the records agree where the format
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
                             " -o garmin_gpi,alerts=1,units=s,category=Fixed -F " +
                             testing::shell_quoted(folder / "babel.gpi"));
    ASSERT_EQ(babel.exit_code, 0) << babel.output;
    std::ifstream in(folder / "babel.gpi", std::ios::binary);
    const std::string babel_bytes((std::istreambuf_iterator<char>(in)), {});

    const DecodedGpi theirs = GpiDecoder(babel_bytes).decode();
    const DecodedGpi ours = GpiDecoder(write_gpi("Fixed", waypoints, true)).decode();

    // The same: the signature, Header1's flags, Header2 with its code page, the category,
    // one area with the same bounds and trailer, a bitmap of the same layout.
    EXPECT_EQ(ours.signature, theirs.signature);
    EXPECT_EQ(ours.header1_flags, theirs.header1_flags);
    EXPECT_EQ(ours.obfuscation, theirs.obfuscation);
    EXPECT_EQ(ours.header2, theirs.header2);
    EXPECT_EQ(ours.code_page, 1252);
    EXPECT_EQ(ours.category, theirs.category);
    ASSERT_TRUE(ours.has_bitmap);
    ASSERT_TRUE(theirs.has_bitmap);
    const testing::DecodedBitmap& our_bitmap = ours.bitmap;
    const testing::DecodedBitmap& their_bitmap = theirs.bitmap;
    EXPECT_EQ(our_bitmap.index, their_bitmap.index);
    EXPECT_EQ(our_bitmap.bits, their_bitmap.bits);
    EXPECT_EQ(our_bitmap.zero, their_bitmap.zero);
    EXPECT_EQ(our_bitmap.header_count, their_bitmap.header_count);
    EXPECT_EQ(our_bitmap.palette_size, their_bitmap.palette_size);
    EXPECT_EQ(our_bitmap.transparent, their_bitmap.transparent);
    EXPECT_EQ(our_bitmap.transparent_used, their_bitmap.transparent_used);
    EXPECT_EQ(our_bitmap.size_with_header - our_bitmap.pixels_size,
              their_bitmap.size_with_header - their_bitmap.pixels_size);
    EXPECT_EQ(our_bitmap.row_size % 4, 0);
    EXPECT_EQ(their_bitmap.row_size % 4, 0);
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
    // icon (GPSBabel's own, 24 x 24).
    EXPECT_EQ(theirs.file_name, "my.gpi");
    EXPECT_EQ(ours.file_name, "Fixed");
    EXPECT_EQ(their_bitmap.width, 24);
    EXPECT_EQ(our_bitmap.width, kTestIcon.width);

    // The points: GPSBabel orders an area's points by name, ours keep the list's order; a point
    // without a name is named after the title by ours, WPT004 after its place by GPSBabel.
    std::map<std::string, DecodedPoint> their_points;
    for (const DecodedPoint& point : their_area.points) {
        their_points[point.name] = point;
    }
    ASSERT_EQ(our_area.points.size(), waypoints.size());
    ASSERT_EQ(their_points.size(), waypoints.size());
    for (const DecodedPoint& our : our_area.points) {
        SCOPED_TRACE(our.name);
        const auto found = their_points.find(our.name == "Fixed" ? "WPT004" : our.name);
        ASSERT_NE(found, their_points.end());
        const DecodedPoint& their = found->second;
        EXPECT_EQ(our.latitude, their.latitude);
        EXPECT_EQ(our.longitude, their.longitude);
        EXPECT_EQ(our.one, their.one);
        EXPECT_EQ(our.name_language, their.name_language);
        EXPECT_EQ(our.has_alert, their.has_alert);
        EXPECT_EQ(our.alert.speed_centimetres_per_second, their.alert.speed_centimetres_per_second);
        EXPECT_EQ(our.alert.constant_bytes, their.alert.constant_bytes);
        EXPECT_TRUE(our.has_bitmap_reference);
        EXPECT_TRUE(their.has_bitmap_reference);
        EXPECT_EQ(our.bitmap_reference, their.bitmap_reference);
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

TEST(GpiRecords, NearestIntegerRoundsAsTheMathsLibrary) {
    // Halves, the doubles next to them, and values whose part after the point is tiny or
    // takes the last bits of the mantissa, each with its nearest integer, halves away from
    // zero. The expected values are written out rather than taken from std::llround: the
    // MinGW-w64 runtime's llround adds one half first, so it gives 1 for the double just
    // below one half.
    const double below_half = std::nextafter(0.5, 0.0);  // 0.49999999999999994
    struct Rounding {
        double value;
        std::int64_t nearest;
    };
    const std::vector<Rounding> roundings = {
        {0.0, 0},
        {-0.0, 0},
        {0.5, 1},
        {-0.5, -1},
        {1.5, 2},
        {-1.5, -2},
        {2.5, 3},
        {-2.5, -3},
        {below_half, 0},
        {-below_half, 0},
        {1.0 - 1e-16, 1},
        {2147483647.5, 2147483648},
        {-2147483648.5, -2147483649},
        {4503599627370495.5, 4503599627370496},
        {-4503599627370495.5, -4503599627370496},
        {9007199254740993.0, 9007199254740992},  // not a double: it reads as 2^53
        {1e18, 1000000000000000000},
        {-1e18, -1000000000000000000},
        {123.4999999, 123},
        {90 * gpi::kSemicirclesPerDegree, 1073741824},
        {51.5678 * gpi::kSemicirclesPerDegree, 615227818},
        {-0.1234 * gpi::kSemicirclesPerDegree, -1472219},
    };
    for (const Rounding& rounding : roundings) {
        SCOPED_TRACE(rounding.value);
        EXPECT_EQ(gpi::nearest_integer(rounding.value), rounding.nearest);
    }
    // Coordinates in semicircles are far from the values where the runtimes' llround differ.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> degrees(-180.0, 180.0);
    for (int i = 0; i < 100000; ++i) {
        const double value = degrees(random) * gpi::kSemicirclesPerDegree;
        ASSERT_EQ(gpi::nearest_integer(value), std::llround(value)) << value;
    }
}

// Points whose texts the caller marks as ASCII give the same file as unmarked ones: the mark
// only spares the look for the code page. A point without a name takes the title, which may
// not be ASCII even when the point is marked.
struct AsciiMarkCase {
    const char* name;
    std::string title;
    std::vector<Waypoint> marked;    // given with the mark
    std::vector<Waypoint> unmarked;  // given without it
};

TEST(GpiWriter, AsciiMarkChangesNoByte) {
    const std::vector<AsciiMarkCase> cases = {
        {"all marked", "Fixed", kWorkedAlways, {}},
        {"marked beside Western texts",
         "Fixed",
         {{51.5, -0.1, "Camera@30", "On the bridge", 30.49}},
         {{51.6, -0.2, "Caf\xC3\xA9",
           "R\xC3\xBC"
           "ckseite",
           76.22}}},
        {"marked beside texts beyond the code page",
         "Fixed",
         {{51.5, -0.1, "Camera@30", "On the bridge", 30.49}},
         {{51.6, -0.2, "\xE6\x9D\xB1", "", 76.22}}},
        {"marked without a name, Western title",
         "Caf\xC3\xA9",
         {{51.5, -0.1, "", "", std::nullopt}, {51.6, -0.2, "Camera@30", "x", 30.49}},
         {}},
        {"marked without a name, title beyond the code page",
         "\xE6\x9D\xB1",
         {{51.5, -0.1, "", "", std::nullopt}, {51.6, -0.2, "Camera@30", "x", 30.49}},
         {}},
    };
    for (const AsciiMarkCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto written = [&c](bool mark) {
            GpiWriter writer(c.title, kCreatedGarmin, kTestIcon);
            for (const Waypoint& waypoint : c.marked) {
                GpiPoint point{waypoint.lat,       waypoint.lon,
                               waypoint.name,      waypoint.comment,
                               waypoint.proximity, tag_speed(waypoint.name, true)};
                point.ascii = mark;
                writer.add(point);
            }
            for (const Waypoint& waypoint : c.unmarked) {
                writer.add(GpiPoint{waypoint.lat, waypoint.lon, waypoint.name, waypoint.comment,
                                    waypoint.proximity, tag_speed(waypoint.name, true)});
            }
            TextBlock out;
            writer.write(out);
            return std::string(out.view());
        };
        const std::string with_mark = written(true);
        EXPECT_EQ(with_mark, written(false));
        // The file reads back whole: every area's size agrees with what it holds.
        const DecodedGpi file = GpiDecoder(with_mark).decode();
        EXPECT_EQ(all_points(file).size(), c.marked.size() + c.unmarked.size());
    }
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
