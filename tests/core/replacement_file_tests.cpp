// The safe replacement of a file: what the replaced file was (its mode, owner, link) carries
// over, names of any length that fit get a temporary file, and temporary files left by a
// killed save are tidied away unless another save still holds them.
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/failure.h"
#include "common/path_text.h"
#include "common/replacement_file.h"
#include "common/temporary_file_transaction.h"
#include "common/text_block.h"
#include "platform/file_descriptor.h"
#include "platform/file_lock.h"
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

#if !defined(_WIN32)  // modes, owners and links are kept on POSIX systems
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
#else
TEST(ReplacementFile, KeepsTheAttributesOfTheFileItReplaces) {
    testing::TempFolder folder;
    const fs::path target = folder / "settings.ini";
    for (DWORD attributes : {DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE},
                             DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM}}) {
        SCOPED_TRACE(attributes);
        folder.write("settings.ini", "before");
        ASSERT_TRUE(SetFileAttributesW(target.c_str(), attributes));
        replace(target, "after");
        EXPECT_EQ(read_bytes(target), "after");
        EXPECT_EQ(GetFileAttributesW(target.c_str()) & (attributes | FILE_ATTRIBUTE_READONLY),
                  attributes);
    }
    // A new file is an ordinary one.
    replace(folder / "new.ini", "new");
    EXPECT_EQ(GetFileAttributesW((folder / "new.ini").c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_EQ(folder.listing(), "new.ini\nsettings.ini\n");
}
#endif

// Blocks made apart and sent whole land in the file where they were sent, between what was
// appended before and after them, whether the file is one block or several.
TEST(ReplacementFile, SentBlocksLandBetweenTheAppendedText) {
    struct SendCase {
        const char* label;
        std::size_t before, sent, after;  // bytes
    };
    const std::size_t block = ReplacementFile::kBlockSize;
    const SendCase cases[] = {
        {"a small file", 5, 7, 3},
        {"nothing appended before", 0, 7, 3},
        {"blocks appended around two sent ones", block + 11, block - 3, 2 * block + 5},
    };
    testing::TempFolder folder;
    for (const SendCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string before(c.before, 'b');
        const std::string first(c.sent, 's');
        const std::string second = "second";
        std::string after;
        for (std::size_t at = 0; at < c.after; ++at) {
            after += static_cast<char>('a' + at % 26);
        }
        ReplacementFile file(folder / "sent.bin", "sent.bin");
        file.append(before);
        TextBlock sent;
        sent.append(first);
        file.send(sent);
        EXPECT_TRUE(sent.empty());
        sent.append(second);
        file.send(sent);
        file.append(after);
        file.commit(/*durable=*/false);
        EXPECT_TRUE(read_bytes(folder / "sent.bin") == before + first + second + after);
    }
}

// The temporary name adds 18 bytes (on Windows UTF-16 units) to the target's; a target whose
// own name fits gets one, cut short where needed.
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
    // A name is cut before a character, never inside one (inside its UTF-8 bytes, or between
    // the two halves of a UTF-16 surrogate pair).
    const fs::path camera = path_from_utf8("\xF0\x9F\x93\xB7");
    const std::size_t units = camera.native().size();  // 4 in UTF-8, 2 in UTF-16
    fs::path::string_type name;
    while (name.size() < 250) {
        name += camera.native();
    }
    ReplacementFile file(folder.path() / name, "long");
    const fs::path::string_type temporary = file.temporary_path().filename().native();
    EXPECT_LE(temporary.size(), 255u);
    const fs::path::string_type kept = temporary.substr(1, temporary.size() - 18);
    EXPECT_EQ(kept.size() % units, 0u);
    EXPECT_EQ(name.compare(0, kept.size(), kept), 0);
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
#if !defined(_WIN32)  // on Windows a name in other case is the same name
    folder.write(".mph.csv.0123456789AB.tmp", "upper-case digits: not the pattern");
#endif
    int error_number = 0;
    platform::FileDescriptor held(
        platform::open_entry_no_follow(folder / ".mph.csv.aaaaaaaaaaaa.tmp", error_number));
    ASSERT_TRUE(held) << error_number;
    // the lock a running save holds
    ASSERT_EQ(platform::try_lock_exclusively(held.get()), platform::LockOutcome::Locked);

    replace(folder / "mph.csv", "after");
    held.reset();
    EXPECT_EQ(read_bytes(folder / "mph.csv"), "after");
#if defined(_WIN32)
    EXPECT_EQ(folder.listing(),
              ".kph.csv.0123456789ab.tmp\n.mph.csv.aaaaaaaaaaaa.tmp\n.mph.csv.notmine.tmp\n"
              "mph.csv\n");
#else
    EXPECT_EQ(folder.listing(),
              ".kph.csv.0123456789ab.tmp\n.mph.csv.0123456789AB.tmp\n"
              ".mph.csv.aaaaaaaaaaaa.tmp\n.mph.csv.notmine.tmp\nmph.csv\n");
#endif

    // While a replacement is being written, another one of the same file leaves it alone.
    ReplacementFile first(folder / "mph.csv", "mph.csv");
    first.append("first");
    replace(folder / "mph.csv", "second");
    EXPECT_TRUE(fs::exists(first.temporary_path()));
    first.commit(/*durable=*/false);
    EXPECT_EQ(read_bytes(folder / "mph.csv"), "first");
}

// Temporary names drawn on several threads at once, as the window's thread and the unit
// search's thread may draw them: no name comes twice.
TEST(TemporaryName, DrawnOnSeveralThreadsAtOnceNoNameComesTwice) {
    constexpr std::size_t kThreads = 4;
    constexpr std::size_t kNamesEach = 20'000;
    testing::TempFolder folder;
    const fs::path target = folder / "Fixed.gpx";
    std::vector<std::vector<fs::path>> drawn(kThreads);
    {
        std::vector<std::jthread> threads;
        threads.reserve(kThreads);
        for (std::vector<fs::path>& names : drawn) {
            threads.emplace_back([&names, &target] {
                names.reserve(kNamesEach);
                for (std::size_t i = 0; i < kNamesEach; ++i) {
                    names.push_back(new_temporary_path(target));
                }
            });
        }
    }
    std::set<fs::path> distinct;
    for (const std::vector<fs::path>& names : drawn) {
        distinct.insert(names.begin(), names.end());
    }
    EXPECT_EQ(distinct.size(), kThreads * kNamesEach);
}

}  // namespace
}  // namespace speedvane
