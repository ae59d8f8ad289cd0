// The files delivered with the program: the unit files' tables serve every speed limit of
// lists in both units, and the sample lists convert as they come.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "alerts/unit_file.h"
#include "conversion/point_list_conversion.h"
#include "support/expected_gpx.h"
#include "support/fake_host.h"
#include "support/shell_command.h"
#include "support/temp_folder.h"

namespace speedvane {
namespace {

namespace fs = std::filesystem;
using testing::extension_block;
using testing::read_bytes;
using testing::waypoint;

const fs::path kDataDir = SPEEDVANE_DATA_DIR;

// The rows of a delivered unit file, read here on their own: each line holds four cells,
// each in double quotes, separated by commas.
struct FileRow {
    std::string type, speed, distance;
};
std::vector<FileRow> rows_of(const fs::path& file) {
    std::vector<FileRow> rows;
    std::ifstream in(file, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        EXPECT_TRUE(line.size() > 2 && line.front() == '"' && line.ends_with("\"\r")) << line;
        std::vector<std::string> cells;
        const std::string inner = line.substr(1, line.size() - 3);
        for (std::size_t start = 0;;) {
            const std::size_t end = inner.find("\",\"", start);
            cells.push_back(inner.substr(start, end - start));
            if (end == std::string::npos) {
                break;
            }
            start = end + 3;
        }
        EXPECT_EQ(cells.size(), 4u) << line;
        rows.push_back({cells.at(0), cells.at(1), cells.at(2)});
    }
    return rows;
}

// The Proximity text of a row's distance: metres as written, or feet in metres to the
// hundredth (no distance in whole feet lies near a half hundredth of a metre).
std::string proximity_of(const std::string& distance, bool mph) {
    if (!mph) {
        return distance;
    }
    char metres[32];
    std::snprintf(metres, sizeof metres, "%.2f", std::stod(distance) / 3.28);
    return metres;
}

class DeliveredTableTest : public ::testing::Test {
  protected:
    void use_units(const std::string& units) {
        host.mph = units == "mph";
        host.table = AlertTable();
        ASSERT_FALSE(load_unit_file(kDataDir, units, host.table));
        host.fake_dialogs.messages.clear();
    }
    std::string errors() const {
        std::string text;
        for (const auto& shown : host.fake_dialogs.messages) {
            text += shown.text + "\n";
        }
        return text;
    }

    testing::TempFolder folder;
    testing::FakeHost host;
};

// For every type of the delivered tables, named in a file title as users name their lists, a
// point at every delivered speed and one without a speed tag each get the distance of the
// type's own row, in both units.
TEST_F(DeliveredTableTest, EveryDeliveredSpeedOfEveryTypeGetsItsRowsDistance) {
    struct TitleCase {
        const char* type;   // whose rows serve the title
        const char* title;  // the file title of the list
    };
    const std::vector<TitleCase> titles = {
        {"Fixed", "Fixed cameras.csv"},     {"Mobile", "MOBILE.csv"},
        {"Light", "Red light cameras.csv"}, {"Light", "redlight.csv"},
        {"Light", "Red-Light.csv"},         {"Unknown", "Unknown.csv"},
        {"Unknown", "Speed cameras.csv"},  // no type in the title: the Unknown rows serve it
    };
    for (const std::string units : {"mph", "kph"}) {
        use_units(units);
        const std::vector<FileRow> rows = rows_of(kDataDir / (units + ".csv"));
        std::vector<std::string> speeds;
        for (const auto& row : rows) {
            if (row.type == "Fixed" && row.speed != "Unknown") {
                speeds.push_back(row.speed);
            }
        }
        ASSERT_EQ(speeds.size(), units == "mph" ? 16u : 19u);
        for (const auto& c : titles) {
            SCOPED_TRACE(units + " " + c.title);
            std::string list;
            std::string expected = testing::kGpxHeader;
            auto distance_for = [&](const std::string& speed) {
                for (const auto& row : rows) {
                    if (row.type == c.type && row.speed == speed) {
                        return row.distance;
                    }
                }
                ADD_FAILURE() << "no " << c.type << " row for " << speed;
                return std::string();
            };
            for (const auto& speed : speeds) {
                list += "1,2,Cam@" + speed + "\r\n";
                expected +=
                    waypoint("2", "1",
                             testing::element_line("name", "Cam@" + speed) +
                                 extension_block(proximity_of(distance_for(speed), host.mph)));
            }
            list += "1,2,Cam\r\n";
            expected +=
                waypoint("2", "1",
                         testing::element_line("name", "Cam") +
                             extension_block(proximity_of(distance_for("Unknown"), host.mph)));
            folder.write(c.title, list);
            convert((folder / c.title).string(), c.title, host);
            EXPECT_EQ(errors(), "");
            EXPECT_EQ(read_bytes(folder / (fs::path(c.title).stem().string() + ".gpx")),
                      expected + testing::kGpxFooter);
            folder.clear();
        }
    }
}

// The sample lists convert with the delivered tables of their units, keep the commas of
// their quoted names and comments, and give GPX files that the schemas accept.
TEST_F(DeliveredTableTest, SampleListsConvertAsTheyCome) {
    struct Sample {
        const char* file;
        const char* units;
        std::vector<std::string> lines;  // GPX lines that must be there
    };
    const std::vector<Sample> samples = {
        {"Fixed-cameras-mph.csv",
         "mph",
         {"<name>Maple Avenue, eastbound@25</name>",
          "<cmt>Near Birchwood Elementary, school zone</cmt>",
          "<Proximity>167.68</Proximity>",  // Fixed at 25 mph: 550 ft
          "<name>Harbor Street camera</name>", "<cmt>No limit posted, assume 30</cmt>",
          "<Proximity>304.88</Proximity>"}},  // Fixed without a speed tag: 1000 ft
        {"Mobile-cameras-kph.csv",
         "kph",
         {"<name>Route 7, Tannwald bend@80</name>",
          "<cmt>Often in the forest car park, both directions</cmt>",
          "<Proximity>444</Proximity>",  // Mobile at 80 km/h
          "<name>Station approach</name>", "<Proximity>400</Proximity>"}},
    };
    ASSERT_TRUE(!testing::kReadersRun || testing::tool_installed("xmllint"));
    for (const auto& sample : samples) {
        SCOPED_TRACE(sample.file);
        use_units(sample.units);
        const std::string list = read_bytes(kDataDir / "examples" / sample.file);
        ASSERT_FALSE(list.empty());
        folder.write(sample.file, list);
        convert((folder / sample.file).string(), sample.file, host);
        EXPECT_EQ(errors(), "");
        const fs::path gpx = folder / (fs::path(sample.file).stem().string() + ".gpx");
        const std::string written = read_bytes(gpx);
        for (const auto& line : sample.lines) {
            EXPECT_NE(written.find(line + "\r\n"), std::string::npos) << line;
        }
        // One waypoint with a distance for every point line, none for the comment lines.
        std::size_t points = 0;
        std::size_t comment_lines = 0;
        std::istringstream lines(list);
        for (std::string line; std::getline(lines, line);) {
            (line.starts_with(';') ? comment_lines : points) += 1;
        }
        EXPECT_GE(comment_lines, 1u);
        std::size_t waypoints = 0;
        std::size_t proximities = 0;
        for (std::size_t at = written.find("<wpt "); at != std::string::npos;
             at = written.find("<wpt ", at + 1)) {
            ++waypoints;
        }
        for (std::size_t at = written.find("<Proximity>"); at != std::string::npos;
             at = written.find("<Proximity>", at + 1)) {
            ++proximities;
        }
        EXPECT_EQ(waypoints, points);
        EXPECT_EQ(proximities, points);
        if (testing::kReadersRun) {
            const testing::CommandResult valid = testing::run_command(
                "xmllint --noout --nonet --schema " + testing::shell_quoted(testing::gpx_schema()) +
                " " + testing::shell_quoted(gpx));
            EXPECT_EQ(valid.exit_code, 0) << valid.output;
        }
        folder.clear();
    }
}

}  // namespace
}  // namespace speedvane
