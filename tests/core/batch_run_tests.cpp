#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "conversion/batch_run.h"
#include "platform/file_descriptor.h"
#include "platform/file_lock.h"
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

// Temporary files that an earlier run left when it was killed are removed when a list of this
// run replaces their target, also when the folder was looked at once for the whole run; one
// that a running replacement holds (locked), and one of a target this run does not replace,
// stay.
TEST_F(BatchRunTest, LeftoversOfTheRunsTargetsGoTheOthersStay) {
    host.gpi = true;
    choose("Fixed-a.csv", "1,2,Cam\r\n");
    choose("Fixed-b.csv", "3,4,Cam\r\n");
    folder.write(".Fixed-a.gpx.0123456789ab.tmp", "left by a killed run");
    folder.write(".Fixed-b.gpi.00000000ffff.tmp", "left by a killed run");
    folder.write(".Fixed-b.gpx.abcdefabcdef.tmp", "still being written");
    folder.write(".Other.gpx.0123456789ab.tmp", "another file's");
    int error_number = 0;
    platform::FileDescriptor held(
        platform::open_entry_no_follow(folder / ".Fixed-b.gpx.abcdefabcdef.tmp", error_number));
    ASSERT_TRUE(held) << error_number;
    ASSERT_EQ(platform::try_lock_exclusively(held.get()), platform::LockOutcome::Locked);
    start(host, host.chosen);
    held.reset();
    EXPECT_EQ(host.fake_dialogs.messages.size(), 0u);
    EXPECT_EQ(folder.listing(),
              ".Fixed-b.gpx.abcdefabcdef.tmp\n.Other.gpx.0123456789ab.tmp\nFixed-a.csv.old\n"
              "Fixed-a.gpi\nFixed-a.gpx\nFixed-b.csv.old\nFixed-b.gpi\nFixed-b.gpx\n");
}

}  // namespace
}  // namespace speedvane
