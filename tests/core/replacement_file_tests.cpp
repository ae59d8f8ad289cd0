// The safe replacement of a file: what the replaced file was (its mode, owner, link) carries
// over, names of any length that fit get a temporary file, and temporary files left by a
// killed save are tidied away unless another save still holds them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/failure.h"
#include "common/replacement_file.h"
#include "support/temp_folder.h"

namespace speedvane {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;

void replace(const fs::path& target, const std::string& text,
             LinkedTarget linked = LinkedTarget::Replaced) {
    ReplacementFile file(target, target.filename().string(), linked);
    file.append(text);
    file.commit(/*durable=*/false);
}

struct stat status_of(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status;
}

TEST(ReplacementFile, KeepsTheModeAndOwnerOfTheFileItReplaces) {
    testing::TempFolder folder;
    for (mode_t mode : {0600u, 0640u, 0444u, 0755u}) {
        SCOPED_TRACE(mode);
        folder.write("private.txt", "before");
        ASSERT_EQ(::chmod((folder / "private.txt").c_str(), mode), 0);
        replace(folder / "private.txt", "after");
        EXPECT_EQ(read_bytes(folder / "private.txt"), "after");
        EXPECT_EQ(status_of(folder / "private.txt").st_mode & 07777, mode);
    }
    if (testing::running_as_root()) {
        // Only a privileged writer may keep an owner other than itself.
        ASSERT_EQ(::chown((folder / "private.txt").c_str(), 4321, 8765), 0);
        replace(folder / "private.txt", "again");
        EXPECT_EQ(status_of(folder / "private.txt").st_uid, 4321u);
        EXPECT_EQ(status_of(folder / "private.txt").st_gid, 8765u);
    }
    // A new file gets the writer's usual mode.
    const mode_t mask = ::umask(022);
    replace(folder / "new.txt", "new");
    ::umask(mask);
    EXPECT_EQ(status_of(folder / "new.txt").st_mode & 07777, 0644u);
    EXPECT_EQ(folder.listing(), "new.txt\nprivate.txt\n");
}

TEST(ReplacementFile, ALinkIsReplacedOrWrittenThroughAsAsked) {
    testing::TempFolder folder;
    fs::create_directory(folder / "kept");
    folder.write("kept/kph.csv", "before");
    ::chmod((folder / "kept/kph.csv").c_str(), 0600);
    fs::create_symlink("kept/kph.csv", folder / "kph.csv");

    replace(folder / "kph.csv", "through", LinkedTarget::WrittenThrough);
    EXPECT_TRUE(fs::is_symlink(folder / "kph.csv"));
    EXPECT_EQ(read_bytes(folder / "kept/kph.csv"), "through");
    EXPECT_EQ(status_of(folder / "kept/kph.csv").st_mode & 07777, 0600u);
    EXPECT_EQ(folder.listing(), "kept\nkph.csv\n");

    replace(folder / "kph.csv", "replaced", LinkedTarget::Replaced);
    EXPECT_FALSE(fs::is_symlink(folder / "kph.csv"));
    EXPECT_EQ(read_bytes(folder / "kph.csv"), "replaced");
    EXPECT_EQ(read_bytes(folder / "kept/kph.csv"), "through");

    // A link to nothing has nothing to write through: it is replaced by the file.
    fs::remove(folder / "kph.csv");
    fs::create_symlink("missing.csv", folder / "kph.csv");
    replace(folder / "kph.csv", "new", LinkedTarget::WrittenThrough);
    EXPECT_EQ(read_bytes(folder / "kph.csv"), "new");
    EXPECT_FALSE(fs::exists(folder / "missing.csv"));
}

// The temporary name adds 18 bytes to the target's; a target whose own name fits gets one,
// cut short where needed.
TEST(ReplacementFile, TargetsWithTheLongestNamesThatFitAreReplaced) {
    testing::TempFolder folder;
    for (std::size_t length : {std::size_t{237}, std::size_t{238}, std::size_t{255}}) {
        SCOPED_TRACE(length);
        const std::string name(length, 'n');
        replace(folder / name, "text");
        EXPECT_EQ(read_bytes(folder / name), "text");
        EXPECT_EQ(folder.listing(), name + "\n");
        folder.clear();
    }
    // A UTF-8 name is cut before a character, never inside one.
    std::string name;
    while (name.size() < 250) {
        name += "\xC3\xA9";
    }
    ReplacementFile file(folder / name, "long");
    const std::string temporary = file.temporary_path().filename().string();
    EXPECT_LE(temporary.size(), 255u);
    const std::string kept = temporary.substr(1, temporary.size() - 18);
    EXPECT_EQ(kept.size() % 2, 0u);
    EXPECT_TRUE(name.starts_with(kept));
}

// A save killed while writing leaves its temporary file; the next save of the same file removes
// it. Files that are not that file's temporaries, and one that a running save holds (locked),
// stay.
TEST(ReplacementFile, TemporariesLeftByAKilledSaveGoAtTheNextSave) {
    testing::TempFolder folder;
    folder.write("mph.csv", "before");
    folder.write(".mph.csv.0123456789ab.tmp", std::string(1 << 20, 'x'));  // left by a kill
    folder.write(".mph.csv.aaaaaaaaaaaa.tmp", "being written");
    folder.write(".mph.csv.notmine.tmp", "not the program's pattern");
    folder.write(".kph.csv.0123456789ab.tmp", "another file's");
    folder.write(".mph.csv.0123456789AB.tmp", "upper-case digits: not the pattern");
    const int held = ::open((folder / ".mph.csv.aaaaaaaaaaaa.tmp").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);  // the lock a running save holds

    replace(folder / "mph.csv", "after");
    ::close(held);
    EXPECT_EQ(read_bytes(folder / "mph.csv"), "after");
    EXPECT_EQ(folder.listing(),
              ".kph.csv.0123456789ab.tmp\n.mph.csv.0123456789AB.tmp\n"
              ".mph.csv.aaaaaaaaaaaa.tmp\n.mph.csv.notmine.tmp\nmph.csv\n");

    // While a replacement is being written, another one of the same file leaves it alone.
    ReplacementFile first(folder / "mph.csv", "mph.csv");
    first.append("first");
    replace(folder / "mph.csv", "second");
    EXPECT_TRUE(fs::exists(first.temporary_path()));
    first.commit(/*durable=*/false);
    EXPECT_EQ(read_bytes(folder / "mph.csv"), "first");
}

}  // namespace
}  // namespace speedvane
