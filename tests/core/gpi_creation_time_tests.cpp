// Every GPI file gets a creation time of its own: the clock's, but later than every GPI file
// already in its folder and than the file written before it in the same run.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "conversion/batch_run.h"
#include "gpi/creation_time.h"
#include "support/fake_host.h"
#include "support/gpi_decoder.h"
#include "support/temp_folder.h"

namespace speedvane {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;

// 2020-06-15 12:00:00 UTC and its Garmin seconds.
const std::chrono::system_clock::time_point kNow =
    std::chrono::sys_days{std::chrono::year{2020} / 6 / 15} + std::chrono::hours{12};
constexpr std::uint32_t kNowGarmin = 1592222400u - 631065600u;

// The first bytes of a GPI file with the given creation time, as far as the rule reads them.
std::string gpi_head(std::uint32_t created) {
    std::string bytes("\0\0\0\0\x15\0\0\0GRMREC00", 16);
    for (int i = 0; i < 4; ++i) {
        bytes += static_cast<char>((created >> (8 * i)) & 0xFF);
    }
    return bytes + std::string("\0\0\x05\0Fixed", 9);
}

TEST(GpiCreationTime, TheClockButLaterThanEveryGpiInTheFolderAndThanThePreviousFile) {
    struct File {
        std::string name;
        std::string bytes;
    };
    struct Case {
        const char* name;
        std::vector<File> files;
        std::optional<std::uint32_t> previous;
        std::uint32_t expected;
    };
    const std::vector<Case> cases = {
        {"an empty folder: the clock", {}, std::nullopt, kNowGarmin},
        {"older files leave the clock",
         {{"A.gpi", gpi_head(kNowGarmin - 100)}},
         std::nullopt,
         kNowGarmin},
        {"a file of this second: one later",
         {{"A.gpi", gpi_head(kNowGarmin)}, {"B.gpi", gpi_head(kNowGarmin - 5)}},
         std::nullopt,
         kNowGarmin + 1},
        {"the newest of several, in any letter case",
         {{"A.gpi", gpi_head(kNowGarmin + 3)}, {"B.GPI", gpi_head(kNowGarmin + 7)}},
         std::nullopt,
         kNowGarmin + 8},
        {"the previous file of the run", {}, kNowGarmin + 4, kNowGarmin + 5},
        {"what is not a GPI file does not count",
         {{"notes.gpi", "GRMREC00 but not at its place"},
          {"short.gpi", std::string(2, '\0')},
          {"Fixed.gpx", gpi_head(kNowGarmin + 50)},
          {"Fixed.gpi.old", gpi_head(kNowGarmin + 60)}},
         std::nullopt,
         kNowGarmin},
        {"the largest time stays the largest",
         {{"A.gpi", gpi_head(UINT32_MAX)}},
         std::nullopt,
         UINT32_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempFolder folder;
        for (const File& file : c.files) {
            folder.write(file.name, file.bytes);
        }
        // A GPI file in a folder below does not count.
        fs::create_directory(folder / "below");
        std::ofstream(folder / "below" / "Deep.gpi", std::ios::binary) << gpi_head(UINT32_MAX - 1);
        EXPECT_EQ(gpi::creation_time_for(folder.path(), kNow, c.previous), c.expected);
    }
}

TEST(GpiCreationTime, AFolderThatCannotBeListedCountsAsEmpty) {
    testing::TempFolder folder;
    EXPECT_EQ(gpi::creation_time_for(folder / "missing", kNow), kNowGarmin);
    EXPECT_EQ(gpi::creation_time_of(folder / "missing.gpi"), std::nullopt);
}

TEST(GpiCreationTime, GarminSecondsSaturateAtBothEnds) {
    using std::chrono::sys_days;
    EXPECT_EQ(gpi::garmin_time(sys_days{std::chrono::year{1989} / 12 / 31}), 0u);
    EXPECT_EQ(gpi::garmin_time(sys_days{std::chrono::year{1980} / 1 / 1}), 0u);
    EXPECT_EQ(gpi::garmin_time(kNow), kNowGarmin);
    EXPECT_EQ(gpi::garmin_time(sys_days{std::chrono::year{2200} / 1 / 1}), UINT32_MAX);
}

const std::string kList = "-0.1234,51.5678,Camera@30,On the bridge\r\n";

class GpiBatchTest : public ::testing::Test {
  protected:
    GpiBatchTest() { prepare(host); }
    static void prepare(testing::FakeHost& a_host) {
        a_host.table.set_titles(alert_table_titles("mph"));
        a_host.table.append_row({"Fixed", "30", "100", "2"});
        a_host.gpi = true;
        a_host.gpi_created = kNow;  // one clock reading for every list: the same second
    }
    std::uint32_t created(const fs::path& gpi) const {
        return testing::GpiDecoder(read_bytes(gpi)).decode().created;
    }

    testing::TempFolder folder;
    testing::FakeHost host;
};

TEST_F(GpiBatchTest, ThreeListsOfOneBatchInOneSecondGetThreeTimes) {
    for (const char* name : {"Fixed-a.csv", "Fixed-b.csv", "Fixed-c.csv"}) {
        folder.write(name, kList);
        host.chosen.push_back({(folder / name).string(), name});
    }
    start(host, host.chosen);
    ASSERT_TRUE(host.fake_dialogs.messages.empty());
    EXPECT_EQ(created(folder / "Fixed-a.gpi"), kNowGarmin);
    EXPECT_EQ(created(folder / "Fixed-b.gpi"), kNowGarmin + 1);
    EXPECT_EQ(created(folder / "Fixed-c.gpi"), kNowGarmin + 2);
}

TEST_F(GpiBatchTest, ListsInTwoFoldersStillGetTimesOfTheirOwn) {
    fs::create_directory(folder / "other");
    folder.write("Fixed.csv", kList);
    folder.write("other/Fixed.csv", kList);
    host.chosen = {{(folder / "Fixed.csv").string(), "Fixed.csv"},
                   {(folder / "other/Fixed.csv").string(), "Fixed.csv"}};
    start(host, host.chosen);
    EXPECT_EQ(created(folder / "Fixed.gpi"), kNowGarmin);
    EXPECT_EQ(created(folder / "other/Fixed.gpi"), kNowGarmin + 1);
}

// A second run (a host of its own, as a second start of the program) finds the first run's
// files, and a list converted again gets a later time than the file it replaces.
TEST_F(GpiBatchTest, ALaterRunIntoTheSameFolderIsLaterStill) {
    folder.write("Fixed.csv", kList);
    host.chosen = {{(folder / "Fixed.csv").string(), "Fixed.csv"}};
    start(host, host.chosen);
    testing::FakeHost second;
    prepare(second);
    folder.write("Fixed-2.csv", kList);
    folder.write("Fixed.csv", kList);
    second.chosen = {{(folder / "Fixed-2.csv").string(), "Fixed-2.csv"},
                     {(folder / "Fixed.csv").string(), "Fixed.csv"}};
    start(second, second.chosen);
    ASSERT_TRUE(second.fake_dialogs.messages.empty());
    EXPECT_EQ(created(folder / "Fixed-2.gpi"), kNowGarmin + 1);
    EXPECT_EQ(created(folder / "Fixed.gpi"), kNowGarmin + 2);
}

}  // namespace
}  // namespace speedvane
