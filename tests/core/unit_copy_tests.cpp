// Copying GPI files onto a unit: the file in the POI folder, its creation time, and each way
// a copy can fail, through volume calls that fail at a chosen step as a full, read-only or
// pulled-out unit would.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/temporary_file_transaction.h"
#include "gps_unit/poi_creation_times.h"
#include "gps_unit/unit_copy.h"
#include "gps_unit/unit_search.h"
#include "platform/file_descriptor.h"
#include "platform/file_lock.h"
#include "support/fake_unit.h"
#include "support/temp_folder.h"

namespace speedvane::gps_unit {
namespace {

using speedvane::testing::device_xml;
using speedvane::testing::gpi_bytes;
using speedvane::testing::make_fake_unit;
using speedvane::testing::read_bytes;
using speedvane::testing::TempFolder;
using speedvane::testing::tree_listing;

// Chosen when FailingCalls is built and not changed afterwards, so one run of send_to_unit meets
// one kind of trouble. PulledOut is the value that breaks two calls, the write and the later
// removal.
enum class FailAt {
    Nowhere,
    FreeSpace,     // the unit says it has less room than the file needs
    CreateFolder,  // a read-only unit without a POI folder
    CreateFile,    // a read-only unit
    Write,         // an I/O error half-way, the temporary file partly written
    PulledOut,     // as Write, and the temporary file cannot be removed afterwards
    ReadBack,      // the device gives back other bytes than were written
    Rename,
    FlushFolder,
    // The copy waits before its rename, to be killed there, once it has told the test
    // through the descriptor given.
    KilledBeforeRename,
};

// The system's calls, with one step made to fail.
class FailingCalls final : public VolumeCalls {
  public:
    // The report descriptor matters for KilledBeforeRename alone, so the other cases leave it at
    // -1. It is borrowed: the caller opens it, and this class does not close it.
    explicit FailingCalls(FailAt at, int report = -1) : m_at(at), m_report(report) {}

    std::uint64_t available_bytes(const std::filesystem::path& folder) override {
        // 1024 bytes is less than the 5000 that converted() asks of gpi_bytes, so the copy finds
        // too little room whatever the real disk has free.
        return m_at == FailAt::FreeSpace ? 1024 : system().available_bytes(folder);
    }
    std::uint64_t allocation_unit(const std::filesystem::path& folder) override {
        return system().allocation_unit(folder);
    }
    void create_folders(const std::filesystem::path& folder) override {
        // Thrown before the real call, so no folder appears on disk and the test can compare the
        // whole tree with its earlier listing.
        if (m_at == FailAt::CreateFolder) {
            throw Failure(FailureKind::AccessDenied,
                          "cannot create the folder: Read-only file system");
        }
        system().create_folders(folder);
    }
    // Tidying is passed on in each case, so a failing copy still goes through the real clean-up of
    // earlier leftovers.
    std::size_t remove_abandoned_temporaries(
        const std::filesystem::path& target) noexcept override {
        return system().remove_abandoned_temporaries(target);
    }
    platform::FileDescriptor write_new_file(const std::filesystem::path& file,
                                            std::string_view bytes) override {
        if (m_at == FailAt::CreateFile) {
            throw Failure(FailureKind::AccessDenied, "cannot create: Read-only file system")
                .with_system_error(EROFS);
        }
        if (m_at == FailAt::Write || m_at == FailAt::PulledOut) {
            // Half the bytes really reach the disk (5001 would give 2500) before the failure is
            // thrown. The copy therefore has a true partial file to clear away, and a test that
            // finds none left has proved the removal.
            system().write_new_file(file, bytes.substr(0, bytes.size() / 2));
            throw Failure(FailureKind::WriteError, "cannot write: Input/output error")
                .with_system_error(EIO);
        }
        return system().write_new_file(file, bytes);
    }
    std::string read_file(const std::filesystem::path& file, std::uint64_t max_bytes) override {
        std::string bytes = system().read_file(file, max_bytes);
        // Flipping the lowest bit of the last byte keeps the length the same, 0x6E coming back as
        // 0x6F, so a check of the size alone would miss it. The test for empty is needed because
        // back() on an empty string is undefined.
        if (m_at == FailAt::ReadBack && !bytes.empty()) {
            bytes.back() ^= 1;
        }
        return bytes;
    }
    void rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        // Thrown instead of renaming, so the finished temporary file and the older file are both
        // still in the folder when the copy handles the failure.
        if (m_at == FailAt::Rename) {
            throw Failure(FailureKind::WriteError, "cannot rename: Permission denied")
                .with_system_error(EACCES);
        }
        if (m_at == FailAt::KilledBeforeRename) {
            // The byte tells the parent that the copy has come as far as its rename. pause()
            // returns after a handled signal, hence the endless loop around it: the process must
            // stay here until it is killed. If the byte cannot be sent, the throw lets the child
            // end, and the parent then sees the pipe close instead of waiting for good.
            if (::write(m_report, "r", 1) == 1) {
                for (;;) {
                    ::pause();
                }
            }
            throw Failure(FailureKind::WriteError, "cannot tell the test");
        }
        system().rename(from, to);
    }
    void flush_folder(const std::filesystem::path& folder) override {
        // By this step the rename is done, so the new file already stands under its final name.
        // That is why the FlushFolder case has older_kept false.
        if (m_at == FailAt::FlushFolder) {
            throw Failure(FailureKind::WriteError, "cannot flush the folder: Input/output error");
        }
        system().flush_folder(folder);
    }
    bool remove(const std::filesystem::path& file) noexcept override {
        // For PulledOut the && stops before the real call, so the file stays on disk and the copy
        // is told false. The call is noexcept, so that result is its one way to report trouble.
        return m_at != FailAt::PulledOut && system().remove(file);
    }

  private:
    static VolumeCalls& system() { return system_volume_calls(); }
    FailAt m_at;
    int m_report;
};

// Gives each test a fresh fake unit in a temporary folder, already read into unit. The unit starts
// without its POI folder; a test that needs one calls put_on_unit or makes it itself.
class UnitCopyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The model and the folder written here come back in the status lines the tests compare,
        // as 'nüvi 2597 (Garmin/POI)', so a change here must be made there too.
        make_fake_unit(root, device_xml("nüvi 2597", "Garmin/POI"));
        unit = read_unit(root);
    }

    // The list's GPI file on the computer, created at the given time.
    std::filesystem::path converted(const std::string& name, std::uint32_t created,
                                    char filler = 'n') {
        // The lists folder lies beside the unit's root and not in it, so the source file does not
        // show up in listings of the unit.
        std::filesystem::create_directories(folder / "lists");
        std::filesystem::path path = folder / "lists" / name;
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete on disk before its path is returned.
        std::ofstream(path, std::ios::binary) << gpi_bytes(created, 5000, filler);
        return path;
    }

    // Also makes the POI folder, so a test about a missing folder must not call this first. A file
    // already there under that name is overwritten.
    void put_on_unit(const std::string& name, const std::string& bytes) {
        std::filesystem::create_directories(root / "Garmin/POI");
        std::ofstream(root / "Garmin/POI" / name, std::ios::binary) << bytes;
    }

    // A listing taken with Fixed.gpi, as tree_listing gives it without that file.
    static std::string tree_listing_without_fixed(const std::string& listing) {
        // Cuts the listing into lines and drops those that begin with the file's path and a blank.
        // The blank matters: a longer name such as Fixed.gpi.tmp does not match and stays in. The
        // listing must end with a newline, since the next line is looked for just behind one.
        std::string out;
        std::size_t at = 0;
        while (at < listing.size()) {
            const std::size_t end = listing.find('\n', at);
            const std::string line = listing.substr(at, end - at + 1);
            if (line.rfind("Garmin/POI/Fixed.gpi ", 0) != 0) {
                out += line;
            }
            at = end + 1;
        }
        return out;
    }

    TempFolder folder;
    // Built from folder, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    std::filesystem::path root = folder / "GARMIN";
    GpsUnit unit;
};

TEST_F(UnitCopyTest, SendsIntoAMissingPoiFolderAndTouchesNothingElse) {
    // Taken while there is no POI folder. Listing the unit again with that folder left out must
    // give the same text, which shows that nothing beside it was added, changed or removed.
    const std::string before = tree_listing(root);
    const std::filesystem::path gpi = converted("Fixed.gpi", 1'100'000'000);

    const SendOutcome outcome = send_to_unit(unit, gpi);

    EXPECT_TRUE(outcome.sent);
    EXPECT_EQ(outcome.status_line, "Sent 'Fixed.gpi' to nüvi 2597 (Garmin/POI)");
    EXPECT_EQ(read_bytes(root / "Garmin/POI/Fixed.gpi"), read_bytes(gpi));
    EXPECT_EQ(tree_listing(root, "Garmin/POI"), before);
    // The exact listing of the folder also proves that no temporary file stayed behind, as that
    // would add a line.
    EXPECT_EQ(tree_listing(root / "Garmin/POI"), "Fixed.gpi " + read_bytes(gpi) + "\n");
}

TEST_F(UnitCopyTest, ReplacesAnOlderFileOfTheSameNameAndKeepsTheOthers) {
    // Both GPI files on the unit are older than the one sent, so its creation time needs no change
    // and the copy can be compared with the source byte for byte.
    put_on_unit("Fixed.gpi", gpi_bytes(1'000'000'000, 300, 'o'));
    put_on_unit("Mobile.gpi", gpi_bytes(1'000'000'100, 300, 'm'));
    put_on_unit("notes.txt", "mine");
    const std::string others = tree_listing(root, "Garmin/POI/Fixed.gpi");
    const std::filesystem::path gpi = converted("Fixed.gpi", 1'100'000'000);

    ASSERT_TRUE(send_to_unit(unit, gpi).sent);

    EXPECT_EQ(read_bytes(root / "Garmin/POI/Fixed.gpi"), read_bytes(gpi));
    EXPECT_EQ(tree_listing(root, "Garmin/POI/Fixed.gpi"), others);
}

TEST_F(UnitCopyTest, TheCopyIsCreatedLaterThanEveryGpiOnTheUnit) {
    // A file of the unit's own from a later clock, in capitals as FAT units often hold them.
    put_on_unit("SPEEDCAM.GPI", gpi_bytes(1'200'000'000, 300));
    // Too short to hold a creation time. Such a file must neither stop the copy nor influence the
    // time chosen.
    put_on_unit("Broken.gpi", "GRMREC00 too short");
    const std::filesystem::path gpi = converted("Fixed.gpi", 1'100'000'000);

    ASSERT_TRUE(send_to_unit(unit, gpi).sent);

    const std::string sent = read_bytes(root / "Garmin/POI/Fixed.gpi");
    // One second after the latest time in the folder: 1'200'000'000 from SPEEDCAM.GPI gives
    // 1'200'000'001, which replaces the list's own earlier 1'100'000'000.
    EXPECT_EQ(gpi_creation_time(sent), 1'200'000'001u);
    // Only the time differs; the list's own file keeps its time.
    std::string expected = read_bytes(gpi);
    // Makes the same change to a copy of the source. Comparing all the bytes afterwards would show
    // a change anywhere else in the file.
    ASSERT_TRUE(set_gpi_creation_time(expected, 1'200'000'001u));
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(gpi_creation_time(read_bytes(gpi)), 1'100'000'000u);

    // A second list sent in the same second comes after the first.
    const std::filesystem::path second = converted("Mobile.gpi", 1'100'000'000);
    ASSERT_TRUE(send_to_unit(unit, second).sent);
    // The first copy now holds the latest time, 1'200'000'001, so this one gets the second after
    // it, although its list was created at the same moment as the first.
    EXPECT_EQ(gpi_creation_time(read_bytes(root / "Garmin/POI/Mobile.gpi")), 1'200'000'002u);

    // A file already later than the folder goes as it is.
    const std::filesystem::path later = converted("Light.gpi", 1'300'000'000);
    // 1'300'000'000 is already past the folder's latest, 1'200'000'002, so the bytes must arrive
    // unchanged.
    ASSERT_TRUE(send_to_unit(unit, later).sent);
    EXPECT_EQ(read_bytes(root / "Garmin/POI/Light.gpi"), read_bytes(later));
}

TEST_F(UnitCopyTest, AnotherPoiFolderFromGarminDeviceXml) {
    // Writes a new description over the one from SetUp. The unit has to be read again, because the
    // one held still names the former model and folder.
    make_fake_unit(root, device_xml("Drive 61", "POI/Custom"));
    unit = read_unit(root);
    const std::filesystem::path gpi = converted("Fixed.gpi", 1'100'000'000);

    const SendOutcome outcome = send_to_unit(unit, gpi);

    EXPECT_EQ(outcome.status_line, "Sent 'Fixed.gpi' to Drive 61 (POI/Custom)");
    EXPECT_EQ(read_bytes(root / "POI/Custom/Fixed.gpi"), read_bytes(gpi));
    EXPECT_FALSE(std::filesystem::exists(root / "Garmin/POI"));
}

TEST_F(UnitCopyTest, APoiFolderLinkedOutOfTheUnitIsRefused) {
    std::filesystem::create_directories(folder / "elsewhere");
    // The link sits where the POI folder belongs but points beside the unit. The folder behind it
    // must be empty at the end, so not even a temporary file may have been written through the
    // link.
    std::filesystem::create_directory_symlink(folder / "elsewhere", root / "Garmin/POI");
    const SendOutcome outcome = send_to_unit(unit, converted("Fixed.gpi", 1'100'000'000));
    EXPECT_FALSE(outcome.sent);
    EXPECT_NE(outcome.status_line.find("leads outside the unit"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(folder / "elsewhere"));
}

// Every line of a listing but the one that names path.
std::string without_line_of(const std::string& listing, const std::string& path) {
    // Takes the path as an argument, unlike the fixture's own filter, and also drops a folder's
    // line, which is its path followed by a slash. With "ab\ncd\n" the first cut ends at 2 and
    // gives "ab\n", and the next starts at 3.
    std::string out;
    std::size_t at = 0;
    while (at < listing.size()) {
        const std::size_t end = listing.find('\n', at);
        const std::string line = listing.substr(at, end - at + 1);
        if (line.rfind(path + " ", 0) != 0 && line != path + "/\n") {
            out += line;
        }
        at = end + 1;
    }
    return out;
}

TEST_F(UnitCopyTest, RemovesWhatAKilledCopyOfTheFileLeftAndNothingElse) {
    // The form of a leftover's name: a dot, the target's name, a dot, twelve lower-case
    // hexadecimal digits and '.tmp'. This one has no lock on it, so it counts as abandoned.
    const std::string abandoned = "Garmin/POI/.Fixed.gpi.0123456789ab.tmp";
    put_on_unit(".Fixed.gpi.0123456789ab.tmp", gpi_bytes(1'000'000'000, 900, 'k'));
    // Held by a copy that is still at work on it.
    put_on_unit(".Fixed.gpi.a1b2c3d4e5f6.tmp", "being written");
    int error_number = 0;
    // Must stay open until the copy has run, since the lock taken through it is what tells a file
    // still being written from an abandoned one. Both names fit the form equally well.
    const platform::FileDescriptor held(platform::open_entry_no_follow(
        root / "Garmin/POI/.Fixed.gpi.a1b2c3d4e5f6.tmp", error_number));
    ASSERT_EQ(platform::try_lock_exclusively(held.get()), platform::LockOutcome::Locked);
    // Names of other files and other programs, close to the leftover's.
    for (const char* name :
         {".Fixed.gpi.0123456789AB.tmp", ".Fixed.gpi.0123456789a.tmp",
          ".Fixed.gpi.0123456789abc.tmp", ".Fixed.gpi.0123456789ab.tmp.part",
          "Fixed.gpi.0123456789ab.tmp", ".Fixed.gpi.0123456789ab.TMP", ".Fixed.gpi.tmp",
          ".Mobile.gpi.0123456789ab.tmp", ".Fixed.gpx.0123456789ab.tmp",
          ".Fixed.gpi~.0123456789ab.tmp", ".fixed.gpi.0123456789ab.tmp"}) {
        // Each name misses the form in one place: capital digits, eleven or thirteen digits,
        // something after '.tmp', no leading dot, '.TMP', no digits, or a target that is not
        // exactly Fixed.gpi, be it by case or a single character.
        put_on_unit(name, "not ours");
    }
    // A folder and a link in the leftover's form, and a leftover's name outside the POI folder.
    std::filesystem::create_directories(root / "Garmin/POI/.Fixed.gpi.fedcba987654.tmp");
    // A file inside keeps the folder from being empty, and its content would be missed in the
    // listing if the folder were removed with all it holds.
    std::ofstream(root / "Garmin/POI/.Fixed.gpi.fedcba987654.tmp/inside", std::ios::binary)
        << "kept";
    std::filesystem::create_symlink(root / "Garmin/gmapbmap.img",
                                    root / "Garmin/POI/.Fixed.gpi.abcdefabcdef.tmp");
    std::ofstream(root / "Garmin/.Fixed.gpi.0123456789ab.tmp", std::ios::binary) << "kept";
    // Taken after the whole setting is in place, leftovers included, so the expected result is
    // this text without the one abandoned file.
    const std::string before = tree_listing(root);

    ASSERT_TRUE(send_to_unit(unit, converted("Fixed.gpi", 1'100'000'000)).sent);

    EXPECT_FALSE(std::filesystem::exists(root / abandoned));
    EXPECT_EQ(tree_listing(root, "Garmin/POI/Fixed.gpi"), without_line_of(before, abandoned));
}

TEST_F(UnitCopyTest, ACopyKilledMidwayLeavesWhatTheNextCopyRemoves) {
    put_on_unit("Fixed.gpi", gpi_bytes(1'000'000'000, 300, 'o'));
    const std::string before = tree_listing(root, "Garmin/POI/Fixed.gpi");
    const std::filesystem::path gpi = converted("Fixed.gpi", 1'100'000'000);
    // Carries one byte from the child to the parent. The parent closes its own writing end after
    // the fork; otherwise its read would not end if the child died early.
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    // Output still held in stdio buffers would be duplicated into the child by the fork and could
    // then be printed twice.
    std::fflush(nullptr);
    const pid_t copy = ::fork();
    if (copy == 0) {
        ::close(report[0]);
        FailingCalls calls(FailAt::KilledBeforeRename, report[1]);
        // Expected to stay inside rename until the kill. Should it return, the child leaves by
        // _exit, which skips destructors and exit handlers, so it cannot go on as a second test
        // run.
        send_to_unit(unit, gpi, calls);
        ::_exit(1);
    }
    ASSERT_GT(copy, 0);
    ::close(report[1]);
    char told = 0;
    // Gives 1 once the copy stands before its rename, and 0 if the child ended and closed the pipe
    // without a word.
    const bool waiting = ::read(report[0], &told, 1) == 1;
    ::close(report[0]);
    // While the copy runs, its temporary file is its own, whoever tidies the folder.
    const std::size_t removed_while_running =
        speedvane::remove_abandoned_temporaries(root / "Garmin/POI/Fixed.gpi");
    ::kill(copy, SIGKILL);
    int status = 0;
    // Waits until the child is really gone, and its lock with it, before the folder is examined
    // and the next copy starts.
    ASSERT_EQ(::waitpid(copy, &status, 0), copy);
    // Checked after the kill and the wait, not straight after the read, so a failure here cannot
    // leave a child process behind.
    ASSERT_TRUE(waiting) << "the copy ended before its rename";
    EXPECT_EQ(removed_while_running, 0u);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(root / "Garmin/POI")) {
        left.push_back(entry.path().filename().string());
    }
    // A directory is read in no fixed order. Sorted, the temporary file comes first, because '.'
    // (0x2E) is before 'F' (0x46).
    std::sort(left.begin(), left.end());
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].rfind(".Fixed.gpi.", 0), 0u) << left[0];

    // The same file as before the kill, but its owner is dead and no longer holds it, so now it
    // may be removed.
    ASSERT_TRUE(send_to_unit(unit, gpi).sent);

    EXPECT_EQ(tree_listing(root / "Garmin/POI"), "Fixed.gpi " + read_bytes(gpi) + "\n");
    EXPECT_EQ(tree_listing(root, "Garmin/POI/Fixed.gpi"), before);
}

// One row of the table below. The name becomes part of the test's name, so it must be unique and
// made of letters, digits or underscores.
struct FailureCase {
    const char* name;
    FailAt at;
    const char* said;     // a part of the status line
    bool older_kept;      // false: the rename had happened
    bool temporary_left;  // the unit was pulled out before it could be removed
};

class UnitCopyFailureTest : public UnitCopyTest,
                            public ::testing::WithParamInterface<FailureCase> {};

TEST_P(UnitCopyFailureTest, LeavesTheOlderFileAndNoTemporary) {
    const FailureCase& c = GetParam();
    const std::string older = gpi_bytes(1'000'000'000, 300, 'o');
    put_on_unit("Fixed.gpi", older);
    const std::string before = tree_listing(root);
    const std::filesystem::path gpi = converted("Fixed.gpi", 1'100'000'000);
    // Read before the copy, to show afterwards that a failed copy leaves the list's own file on
    // the computer untouched.
    const std::string list_file = read_bytes(gpi);

    FailingCalls calls(c.at);
    const SendOutcome outcome = send_to_unit(unit, gpi, calls);

    EXPECT_FALSE(outcome.sent);
    EXPECT_EQ(
        outcome.status_line.rfind("Could not send 'Fixed.gpi' to nüvi 2597 (Garmin/POI): ", 0), 0u)
        << outcome.status_line;
    EXPECT_NE(outcome.status_line.find(c.said), std::string::npos) << outcome.status_line;
    EXPECT_EQ(read_bytes(gpi), list_file);
    // After a rename the older bytes are gone, so neither the claim that they are kept nor their
    // content can be checked.
    if (c.older_kept) {
        EXPECT_NE(outcome.status_line.find("the older 'Fixed.gpi' on the unit is as it was"),
                  std::string::npos);
        EXPECT_EQ(read_bytes(root / "Garmin/POI/Fixed.gpi"), older);
    }
    // Nothing but the POI file itself may differ, and no temporary file may be left, except
    // on a unit that went away before it could be removed, which the line then says.
    std::vector<std::string> temporaries;
    // Before the copy the folder held Fixed.gpi alone, so another name found now must come from
    // the copy.
    for (const auto& entry : std::filesystem::directory_iterator(root / "Garmin/POI")) {
        const std::string name = entry.path().filename().string();
        if (name != "Fixed.gpi") {
            temporaries.push_back(name);
        }
    }
    if (c.temporary_left) {
        // Stops the test here if the count is wrong, since the first element is read next. The
        // digits in the name are not known beforehand, so its start is checked, and then the
        // status line must give the very name found on disk.
        ASSERT_EQ(temporaries.size(), 1u);
        EXPECT_EQ(temporaries[0].rfind(".Fixed.gpi.", 0), 0u);
        EXPECT_NE(outcome.status_line.find("the temporary file '" + temporaries[0] +
                                           "' could not be removed"),
                  std::string::npos);
    } else {
        // The name is streamed only when the expectation fails, so front() is not called on an
        // empty vector.
        EXPECT_TRUE(temporaries.empty()) << temporaries.front();
        // Fixed.gpi is left out on both sides, so the comparison also holds for FlushFolder, where
        // that file has been replaced.
        EXPECT_EQ(tree_listing(root, "Garmin/POI/Fixed.gpi"), tree_listing_without_fixed(before));
    }
}

// Tests are named after the rows, as in
// Steps/UnitCopyFailureTest.LeavesTheOlderFileAndNoTemporary/Full. Texts that end in '; the older'
// also pin down that the advice is followed directly by the word on the older file. CreateFolder
// has a test of its own, as this one puts a file into the POI folder first.
INSTANTIATE_TEST_SUITE_P(
    Steps, UnitCopyFailureTest,
    ::testing::Values(
        FailureCase{"Full", FailAt::FreeSpace,
                    "are free): make room on the unit, then copy the GPI file into its POI folder",
                    true, false},
        FailureCase{"ReadOnly", FailAt::CreateFile,
                    "Read-only file system: unlock the unit's memory card or connect the unit "
                    "again, then copy the GPI file into its POI folder; the older",
                    true, false},
        FailureCase{"IoError", FailAt::Write,
                    "Input/output error: check the unit's cable and memory card and connect it "
                    "again, then copy the GPI file into its POI folder; the older",
                    true, false},
        FailureCase{"PulledOut", FailAt::PulledOut, "Input/output error: check the unit's cable",
                    true, true},
        FailureCase{"ReadBackDiffers", FailAt::ReadBack,
                    "differs from the one written: check the unit's memory card, then copy the "
                    "GPI file into its POI folder; the older",
                    true, false},
        FailureCase{"Rename", FailAt::Rename,
                    "cannot rename: Permission denied: the POI folder may not be written by you: "
                    "copy the GPI file into it as a user who may; the older",
                    true, false},
        FailureCase{"FlushFolder", FailAt::FlushFolder, "may not be complete", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UnitCopyTest, AReadOnlyUnitWithoutAPoiFolderKeepsNothing) {
    const std::string before = tree_listing(root);
    // Relies on SetUp leaving out the POI folder. With no older file to speak of, the status line
    // must say that nothing was left, and the full listing must bear it out.
    FailingCalls calls(FailAt::CreateFolder);
    const SendOutcome outcome = send_to_unit(unit, converted("Fixed.gpi", 1'100'000'000), calls);
    EXPECT_FALSE(outcome.sent);
    EXPECT_NE(outcome.status_line.find("nothing was left on the unit"), std::string::npos);
    EXPECT_EQ(tree_listing(root), before);
}

}  // namespace
}  // namespace speedvane::gps_unit
