#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "conversion/batch_run.h"
#include "support/fake_host.h"
#include "support/temp_folder.h"

namespace speedvane {
namespace {

class BatchRunTest : public ::testing::Test {
  protected:
    BatchRunTest() {
        host.table.set_titles(alert_table_titles("kph"));
        host.table.append_row({"Fixed", "Unknown", "300", ""});
        host.mph = false;
    }
    void choose(const std::string& name, const std::string& bytes) {
        folder.write(name, bytes);
        host.chosen.push_back({(folder / name).string(), name});
    }

    testing::TempFolder folder;
    testing::FakeHost host;
};

TEST_F(BatchRunTest, NoFilesWritesNothing) {
    start(host, {});
    EXPECT_EQ(host.status_box, "");
    EXPECT_TRUE(host.grid_enabled);
    EXPECT_EQ(host.clock_reads, 0);
}

TEST_F(BatchRunTest, OneFileHasNoCountLine) {
    choose("Fixed.csv", "1,2,Cam\r\n");
    start(host, host.chosen);
    EXPECT_EQ(host.status_box,
              "Started converting at 21/12/2026 08:00:00...\r\n\r\n"
              "[grid off]"
              "Converted 'Fixed.csv' - 1 Items\r\n"
              "[grid on]"
              "\r\nFinished converting at 21/12/2026 08:00:01.\r\n");
    EXPECT_TRUE(std::filesystem::exists(folder / "Fixed.gpx"));
}

// The log tells every list's outcome: a line for the list that failed, and the count.
TEST_F(BatchRunTest, AFailingFileInTheMiddleDoesNotStopTheOthers) {
    choose("A.csv", "1,2\r\n");
    choose("B.csv", "1,2\r\n\r\n");
    choose("C.csv", "; only a comment\r\n");
    start(host, host.chosen);
    EXPECT_EQ(host.status_box,
              "Started converting at 21/12/2026 08:00:00...\r\n\r\n"
              "[grid off]"
              "Converting 3 files ...\r\n"
              "Converted 'A.csv' - 1 Items\r\n"
              "Not converted 'B.csv': Subscript out of range in line 2\r\n"
              "Converted 'C.csv' - 1 Items\r\n"
              "2 of 3 lists converted\r\n"
              "[grid on]"
              "\r\nFinished converting at 21/12/2026 08:00:01.\r\n");
    ASSERT_EQ(host.fake_dialogs.messages.size(), 1u);
    EXPECT_EQ(host.fake_dialogs.messages[0].text,
              "Error : Subscript out of range in line 2 of 'B.csv': line 2 is blank: delete it");
    EXPECT_EQ(folder.listing(), "A.csv.old\nA.gpx\nB.csv\nC.csv.old\nC.gpx\n");
}

}  // namespace
}  // namespace speedvane
