// Copies onto real mounted volumes: a small tmpfs for each test, mounted at a folder whose name
// has a blank, so that the kernel's mount table, the file system's free space and its
// read-only state are the real ones. Mounting needs root; the tests skip themselves otherwise.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

#include "gps_unit/unit_copy.h"
#include "gps_unit/unit_search.h"
#include "support/fake_unit.h"
#include "support/mounted_volume.h"
#include "support/temp_folder.h"

namespace speedvane::gps_unit {
namespace {

using speedvane::testing::device_xml;
using speedvane::testing::gpi_bytes;
using speedvane::testing::make_fake_unit;
using speedvane::testing::MountedVolume;
using speedvane::testing::read_bytes;
using speedvane::testing::TempFolder;
using speedvane::testing::tree_listing;

// Claims all the room a file needs, so that the file system's own limit is what stops it.
class RoomyCalls final : public VolumeCalls {
  public:
    // 2 to the power 40 bytes, one tebibyte, far more than the volumes mounted here. The ull
    // suffix is needed, as shifting a plain int by 40 is undefined. The other calls go to the
    // system unchanged.
    std::uint64_t available_bytes(const std::filesystem::path&) override { return 1ull << 40; }
    std::uint64_t allocation_unit(const std::filesystem::path& folder) override {
        return real().allocation_unit(folder);
    }
    void create_folders(const std::filesystem::path& folder) override {
        real().create_folders(folder);
    }
    std::size_t remove_abandoned_temporaries(
        const std::filesystem::path& target) noexcept override {
        return real().remove_abandoned_temporaries(target);
    }
    platform::FileDescriptor write_new_file(const std::filesystem::path& file,
                                            std::string_view bytes) override {
        return real().write_new_file(file, bytes);
    }
    std::string read_file(const std::filesystem::path& file, std::uint64_t max) override {
        return real().read_file(file, max);
    }
    void rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        real().rename(from, to);
    }
    void flush_folder(const std::filesystem::path& folder) override { real().flush_folder(folder); }
    bool remove(const std::filesystem::path& file) noexcept override { return real().remove(file); }

  private:
    static VolumeCalls& real() { return system_volume_calls(); }
};

class UnitMountTest : public ::testing::Test {
  protected:
    // Mounts a volume of the given size with a fake unit on it; false (and the test skipped)
    // where mounting is not allowed.
    bool mount_unit(std::size_t kibibytes, bool with_older_file = true) {
        // Asked before the volume is made, so without root no mount is tried and volume stays
        // null. A test must return through GTEST_SKIP when this function gives false.
        if (::geteuid() != 0) {
            return false;
        }
        volume = std::make_unique<MountedVolume>(root, kibibytes);
        if (!volume->mounted()) {
            return false;
        }
        // Must come after the mount: files written earlier would lie in the folder underneath and
        // be hidden by the volume.
        make_fake_unit(root, device_xml("nüvi 2597", "Garmin/POI"));
        // Without the older file the POI folder is not made either, which is the state the last
        // test needs.
        if (with_older_file) {
            std::filesystem::create_directories(root / "Garmin/POI");
            std::ofstream(root / "Garmin/POI/Fixed.gpi", std::ios::binary) << older;
        }
        return true;
    }

    std::string skip_reason() const {
        // Repeats the check of mount_unit to tell its two refusals apart. Past it, the volume
        // normally exists and holds the error; the test for null covers a call made before
        // mount_unit.
        if (::geteuid() != 0) {
            return "mounting a test volume needs root";
        }
        return "the system refused to mount a tmpfs: " + (volume ? volume->error() : "");
    }

    std::filesystem::path converted(std::size_t size) {
        // Lies outside the mounted root, so the source takes none of the volume's scarce room and
        // is absent from its listings.
        std::filesystem::path path = folder / "Fixed.gpi";
        std::ofstream(path, std::ios::binary) << gpi_bytes(1'100'000'000, size, 'n');
        return path;
    }

    // The listing given must be taken after the volume is set up and before the copy. Equal
    // listings also rule out a temporary file left anywhere on the volume.
    void expect_older_kept_and_nothing_left(const std::string& before) {
        EXPECT_EQ(read_bytes(root / "Garmin/POI/Fixed.gpi"), older);
        EXPECT_EQ(tree_listing(root), before);
    }

    TempFolder folder;
    // The kernel's mount table writes a blank as \040, so the unit is found under this path only
    // if that is turned back into a blank.
    std::filesystem::path root = folder / "media/anna/GARMIN NUVI";
    // Declared after folder and so destroyed before it: the volume object goes first, while the
    // folder it was mounted in still exists.
    std::unique_ptr<MountedVolume> volume;
    // Its creation time is earlier than the 1'100'000'000 that converted() uses, so a copy that
    // succeeds keeps its time and equals its source byte for byte.
    const std::string older = gpi_bytes(1'000'000'000, 3000, 'o');
};

TEST_F(UnitMountTest, FoundThroughTheSystemMountTableAndSent) {
    if (!mount_unit(512)) {
        GTEST_SKIP() << skip_reason();
    }
    const FoundUnits found = find_units(system_unit_places());
    const GpsUnit* unit = nullptr;
    for (const GpsUnit& each : found.units) {
        // The machine running the test may have other units mounted, so the one wanted is picked
        // by its root. The pointer leads into found.units, so found must live as long as it is
        // used.
        if (each.root == root) {
            unit = &each;
        }
    }
    ASSERT_NE(unit, nullptr) << "the unit mounted at '" << root.string() << "' was not found";
    EXPECT_EQ(unit->description.model, "nüvi 2597");

    const std::string outside = tree_listing(root, "Garmin/POI");
    const std::filesystem::path gpi = converted(20'000);
    const SendOutcome outcome = send_to_unit(*unit, gpi);
    EXPECT_TRUE(outcome.sent) << outcome.status_line;
    EXPECT_EQ(read_bytes(root / "Garmin/POI/Fixed.gpi"), read_bytes(gpi));
    EXPECT_EQ(tree_listing(root, "Garmin/POI"), outside);
    EXPECT_EQ(tree_listing(root / "Garmin/POI"), "Fixed.gpi " + read_bytes(gpi) + "\n");
}

TEST_F(UnitMountTest, AFullUnitIsToldBeforeAnythingIsWritten) {
    if (!mount_unit(128)) {
        GTEST_SKIP() << skip_reason();
    }
    const std::string before = tree_listing(root);
    // 400 KiB cannot fit on a volume of 128 KiB. The ordinary system calls are used, so the
    // refusal rests on the free space the file system itself reports.
    const SendOutcome outcome = send_to_unit(read_unit(root), converted(400 * 1024));
    EXPECT_FALSE(outcome.sent);
    EXPECT_NE(outcome.status_line.find("the unit is full"), std::string::npos)
        << outcome.status_line;
    EXPECT_NE(outcome.status_line.find("the older 'Fixed.gpi' on the unit is as it was"),
              std::string::npos);
    expect_older_kept_and_nothing_left(before);
}

TEST_F(UnitMountTest, TheRoomAKilledCopyTookIsFreedFirst) {
    if (!mount_unit(256)) {
        GTEST_SKIP() << skip_reason();
    }
    // A copy of a file this size, killed after writing it: the volume has no room for two.
    std::ofstream(root / "Garmin/POI/.Fixed.gpi.0123456789ab.tmp", std::ios::binary)
        << gpi_bytes(1'000'000'000, std::size_t{150} * 1024, 'k');
    const std::string outside = tree_listing(root, "Garmin/POI");
    const std::filesystem::path gpi = converted(std::size_t{150} * 1024);

    // Two files of 150 KiB need 300 KiB and the volume has 256, so this succeeds only if the
    // leftover is removed before the free space is judged. In the other order the unit would be
    // called full.
    const SendOutcome outcome = send_to_unit(read_unit(root), gpi);

    EXPECT_TRUE(outcome.sent) << outcome.status_line;
    EXPECT_EQ(tree_listing(root / "Garmin/POI"), "Fixed.gpi " + read_bytes(gpi) + "\n");
    EXPECT_EQ(tree_listing(root, "Garmin/POI"), outside);
}

TEST_F(UnitMountTest, AUnitThatFillsUpWhileWrittenKeepsItsOlderFile) {
    if (!mount_unit(128)) {
        GTEST_SKIP() << skip_reason();
    }
    const std::string before = tree_listing(root);
    RoomyCalls calls;
    // The claimed tebibyte carries the copy past its check of the room, and the write then runs
    // into the real limit of 128 KiB. What was written until then has to be removed, or the
    // listing would differ from the earlier one.
    const SendOutcome outcome = send_to_unit(read_unit(root), converted(400 * 1024), calls);
    EXPECT_FALSE(outcome.sent);
    // The error text is taken from the library and not spelled out, so the test does not depend on
    // its wording.
    EXPECT_NE(outcome.status_line.find(std::generic_category().message(ENOSPC) +
                                       ": make room on the unit, then copy the GPI file"),
              std::string::npos)
        << outcome.status_line;
    expect_older_kept_and_nothing_left(before);
}

TEST_F(UnitMountTest, AReadOnlyUnit) {
    if (!mount_unit(256)) {
        GTEST_SKIP() << skip_reason();
    }
    // Comes after mount_unit has written the unit's files, which would be impossible on a
    // read-only volume.
    ASSERT_TRUE(volume->make_read_only());
    const std::string before = tree_listing(root);
    const SendOutcome outcome = send_to_unit(read_unit(root), converted(2000));
    EXPECT_FALSE(outcome.sent);
    EXPECT_NE(outcome.status_line.find(std::generic_category().message(EROFS) +
                                       ": unlock the unit's memory card"),
              std::string::npos)
        << outcome.status_line;
    expect_older_kept_and_nothing_left(before);
}

TEST_F(UnitMountTest, AReadOnlyUnitWithoutAPoiFolder) {
    // With false there is no POI folder, so the copy would have to create one on a volume that
    // refuses it, and must still report the same read-only error and advice.
    if (!mount_unit(256, false)) {
        GTEST_SKIP() << skip_reason();
    }
    ASSERT_TRUE(volume->make_read_only());
    const std::string before = tree_listing(root);
    const SendOutcome outcome = send_to_unit(read_unit(root), converted(2000));
    EXPECT_FALSE(outcome.sent);
    EXPECT_NE(outcome.status_line.find(std::generic_category().message(EROFS) +
                                       ": unlock the unit's memory card"),
              std::string::npos)
        << outcome.status_line;
    EXPECT_NE(outcome.status_line.find("nothing was left on the unit"), std::string::npos)
        << outcome.status_line;
    // Compared directly, since expect_older_kept_and_nothing_left would look for an older file
    // that this unit does not have.
    EXPECT_EQ(tree_listing(root), before);
}

}  // namespace
}  // namespace speedvane::gps_unit
