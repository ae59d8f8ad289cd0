// The files of a conversion against a second copy of the program, files that change
// underneath it, links, odd names, file system limits and memory: whatever happens, a list
// that fails leaves every file as it was, and a list that converts has its complete GPX file
// and is renamed intact.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/path_text.h"
#include "conversion/batch_run.h"
#include "conversion/output_name_lock.h"
#include "conversion/point_list_conversion.h"
#include "conversion/point_list_files.h"
#include "platform/process_signals.h"
#include "support/child_process.h"
#include "support/expected_gpx.h"
#include "support/fake_host.h"
#include "support/immutable_flag.h"
#include "support/temp_folder.h"

namespace speedvane {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::TempFolder;
#if !defined(_WIN32)  // for the cases of inode flags
using testing::set_immutable;
#endif

const std::string kEarlierGpx = "an earlier GPX file\r\n";

#if !defined(_WIN32)  // for the cases of two processes and of limits
std::string list_of(int points) {
    std::string list;
    for (int point = 0; point < points; ++point) {
        list += "1,2,Cam@30,a comment that makes the GPX file grow\r\n";
    }
    return list;
}
#endif

class ListFilesTest : public ::testing::Test {
  protected:
    ListFilesTest() { set_up_table(host); }

    static void set_up_table(testing::FakeHost& h) {
        h.mph = false;
        h.table.set_titles(alert_table_titles("kph"));
        h.table.append_row({"Fixed", "30", "100", "2"});
        h.table.append_row({"Fixed", "Unknown", "250", ""});
    }

    // Converts the list at path (in the folder unless told otherwise) and returns the error
    // boxes' texts, one a line.
    std::string convert_at(const fs::path& path) {
        host.fake_dialogs.messages.clear();
        host.status_box.clear();
        convert(path.string(), path.filename().string(), host);
        std::string text;
        for (const auto& shown : host.fake_dialogs.messages) {
            text += shown.text + "\n";
        }
        return text;
    }
    std::string convert_fixed() { return convert_at(folder / "Fixed.csv"); }
    bool converted() const { return host.status_box.find("Converted '") != std::string::npos; }
    bool complete_gpx(const fs::path& path) const {
        const std::string gpx = read_bytes(path);
        return gpx.starts_with(testing::kGpxHeader) && gpx.ends_with(testing::kGpxFooter);
    }

    TempFolder folder;
    testing::FakeHost host;
    const std::string list = "1,2,Cam@30\r\n3,4\r\n";
};

// ---------------------------------------------------------------------------------------------
// Two copies of the program.

// While one conversion holds the list, a second one of the same list (here in the same
// program, through a handle of its own, which the lock excludes as it excludes another
// process) fails at once and changes nothing; the lock goes with the first conversion.
TEST_F(ListFilesTest, ListHeldByAConversionIsRefusedToASecondOne) {
    folder.write("Fixed.csv", list);
    const std::string fname = (folder / "Fixed.csv").string();
    {
        PointListFiles first(fname, gpx_path_for(fname));
        try {
            PointListFiles second(fname, gpx_path_for(fname));
            ADD_FAILURE() << "the second conversion was not refused";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.kind(), FailureKind::FileInUse);
            EXPECT_NE(failure.description().find(" by another Speedvane"), std::string::npos)
                << failure.description();
        }
    }
    EXPECT_EQ(folder.listing(), "Fixed.csv\n");
    EXPECT_EQ(convert_fixed(), "");
    EXPECT_TRUE(converted());
    EXPECT_EQ(folder.listing(), "Fixed.csv.old\nFixed.gpx\n");
}

#if !defined(_WIN32)  // the other process is a forked copy
// Writes all of text to a descriptor; the pipes between the copies carry a byte or a message.
void write_all(int descriptor, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t put = ::write(descriptor, text.data() + done, text.size() - done);
        if (put <= 0) {
            return;
        }
        done += static_cast<std::size_t>(put);
    }
}

std::string read_all(int descriptor) {
    std::string text;
    char block[512];
    ssize_t got = 0;
    while ((got = ::read(descriptor, block, sizeof block)) > 0) {
        text.append(block, static_cast<std::size_t>(got));
    }
    return text;
}
#endif

#if !defined(_WIN32)  // the other process is a forked copy
// While one copy converts the list, a second copy (another process) converts the same list:
// it fails at once, and the first one finishes with the list renamed intact.
TEST_F(ListFilesTest, SecondCopyConvertingTheSameListFailsAtOnceAndChangesNothing) {
    const std::string big = list_of(20000);
    folder.write("Fixed.csv", big);
    folder.write("Fixed.csv.old", "an earlier renamed list\r\n");
    int start[2];
    int report[2];
    ASSERT_EQ(::pipe(start), 0);
    ASSERT_EQ(::pipe(report), 0);
    const pid_t second = ::fork();
    if (second == 0) {
        // The second copy waits until the first one is converting, then converts the list.
        ::close(start[1]);
        ::close(report[0]);
        char go = 0;
        if (::read(start[0], &go, 1) != 1) {
            ::_exit(2);
        }
        testing::FakeHost other;
        set_up_table(other);
        convert((folder / "Fixed.csv").string(), "Fixed.csv", other);
        std::string seen = other.status_box;
        for (const auto& shown : other.fake_dialogs.messages) {
            seen += shown.text;
        }
        write_all(report[1], seen);
        ::_exit(0);
    }
    ASSERT_GT(second, 0);
    ::close(start[0]);
    ::close(report[1]);
    std::string second_saw;
    host.on_events = [&](testing::FakeHost&) {
        if (start[1] >= 0) {
            write_all(start[1], "g");
            ::close(start[1]);
            start[1] = -1;
            second_saw = read_all(report[0]);  // until the second copy has finished
        }
    };
    EXPECT_EQ(convert_fixed(), "");
    int status = 0;
    ASSERT_EQ(::waitpid(second, &status, 0), second);
    ::close(report[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(
        second_saw,
        "Not converted 'Fixed.csv': File in use\r\n"
        "Error : File in use: 'Fixed.csv' is being converted by another Speedvane: wait until "
        "it is done");
    EXPECT_TRUE(converted());
    EXPECT_EQ(folder.listing(), "Fixed.csv.old\nFixed.gpx\n");
    EXPECT_TRUE(read_bytes(folder / "Fixed.csv.old") == big);
    EXPECT_TRUE(complete_gpx(folder / "Fixed.gpx"));
}
#endif

#if !defined(_WIN32)  // the other process is a forked copy
// Two copies started at the same moment on the same list, as two windows or a window and the
// command line: whichever wins, exactly one converts, the other is refused (in use, or gone
// once the first has renamed it), and the list is never lost. Run it many times
// (--gtest_repeat) to try many interleavings.
TEST_F(ListFilesTest, TwoCopiesStartedTogetherNeverLoseTheList) {
    const std::string big = list_of(5000);
    folder.write("Fixed.csv", big);
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    std::vector<pid_t> copies;
    for (int copy = 0; copy < 2; ++copy) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(start[1]);
            char go = 0;
            if (::read(start[0], &go, 1) != 0) {  // the end of the pipe starts both at once
                ::_exit(2);
            }
            testing::FakeHost h;
            set_up_table(h);
            convert((folder / "Fixed.csv").string(), "Fixed.csv", h);
            std::string seen = h.status_box;
            for (const auto& shown : h.fake_dialogs.messages) {
                seen += shown.text;
            }
            std::ofstream(folder.path().string() + ".copy" + std::to_string(copy)) << seen;
            ::_exit(0);
        }
        ASSERT_GT(pid, 0);
        copies.push_back(pid);
    }
    ::close(start[0]);
    ::close(start[1]);
    int converted_copies = 0;
    for (int copy = 0; copy < 2; ++copy) {
        int status = 0;
        ASSERT_EQ(::waitpid(copies[copy], &status, 0), copies[copy]);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        const fs::path seen_file = folder.path().string() + ".copy" + std::to_string(copy);
        const std::string seen = read_bytes(seen_file);
        fs::remove(seen_file);
        if (seen == "Converted 'Fixed.csv' - 5000 Items\r\n") {
            ++converted_copies;
        } else {
            EXPECT_TRUE(seen ==
                            "Not converted 'Fixed.csv': File in use\r\n"
                            "Error : File in use: 'Fixed.csv' is being converted by another "
                            "Speedvane: wait until it is done" ||
                        seen ==
                            "Not converted 'Fixed.csv': File not found\r\n"
                            "Error : File not found: 'Fixed.csv' is not there: check its name and "
                            "folder" ||
                        seen ==
                            "Not converted 'Fixed.csv': File not found\r\n"
                            "Error : File not found: 'Fixed.csv' was removed before it was "
                            "converted")
                << seen;
        }
    }
    EXPECT_EQ(converted_copies, 1);
    EXPECT_EQ(folder.listing(), "Fixed.csv.old\nFixed.gpx\n");
    EXPECT_TRUE(read_bytes(folder / "Fixed.csv.old") == big) << "the list was lost";
    EXPECT_TRUE(complete_gpx(folder / "Fixed.gpx"));
}
#endif

#if !defined(_WIN32)  // the other process is a forked copy
// Two lists with the same output names ("Fixed.csv" and "Fixed.txt" both give Fixed.gpx and
// Fixed.gpi), converted by two copies started at the same moment: the GPX file and the GPI
// file beside it always come from the same list, and a list that is refused keeps its name.
TEST_F(ListFilesTest, TwoCopiesWritingTheSameOutputNamesNeverMixThePair) {
    std::string lists[2];
    for (int point = 0; point < 3000; ++point) {
        lists[0] += "1,2,FromCsv@30,a comment that makes the files grow\r\n";
        lists[1] += "1,2,FromTxt@30,a comment that makes the files grow\r\n";
    }
    const char* names[2] = {"Fixed.csv", "Fixed.txt"};
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        folder.clear();
        folder.write(names[0], lists[0]);
        folder.write(names[1], lists[1]);
        int start[2];
        ASSERT_EQ(::pipe(start), 0);
        std::vector<pid_t> copies;
        for (const char* name : names) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::close(start[1]);
                char go = 0;
                if (::read(start[0], &go, 1) != 0) {
                    ::_exit(2);
                }
                testing::FakeHost h;
                set_up_table(h);
                h.gpi = true;
                convert((folder / name).string(), name, h);
                ::_exit(h.fake_dialogs.messages.empty() ? 0 : 1);
            }
            ASSERT_GT(pid, 0);
            copies.push_back(pid);
        }
        ::close(start[0]);
        ::close(start[1]);
        for (const pid_t pid : copies) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        }
        const std::string gpx = read_bytes(folder / "Fixed.gpx");
        const std::string gpi = read_bytes(folder / "Fixed.gpi");
        const bool gpx_from_csv = gpx.find("FromCsv") != std::string::npos;
        const bool gpi_from_csv = gpi.find("FromCsv") != std::string::npos;
        EXPECT_TRUE(complete_gpx(folder / "Fixed.gpx"));
        EXPECT_EQ(gpx_from_csv, gpi_from_csv) << "a GPX file from one list, a GPI from the other";
        for (int copy = 0; copy < 2; ++copy) {
            const bool renamed = fs::exists(folder / (std::string(names[copy]) + ".old"));
            EXPECT_NE(renamed, fs::exists(folder / names[copy]));
            if (!renamed) {
                EXPECT_EQ(read_bytes(folder / names[copy]), lists[copy]);
            }
        }
        const std::string listing = folder.listing();
        EXPECT_EQ(listing.find(".tmp"), std::string::npos) << listing;
        EXPECT_EQ(listing.find(".lock"), std::string::npos) << listing;
    }
}
#endif

#if !defined(_WIN32)  // the other process is a forked copy
// The output names are held while a list converts: a second copy that holds them makes this
// one fail at once, and a lock file left by a copy that was killed is taken over and removed.
TEST_F(ListFilesTest, OutputNamesHeldByAnotherCopyFailTheListAtOnce) {
    folder.write("Fixed.csv", list);
    folder.write("Fixed.gpx", kEarlierGpx);
    {
        const OutputNameLock held(folder / "Fixed.gpx", "Fixed.gpx");
        const pid_t pid = ::fork();  // the lock is another process's
        if (pid == 0) {
            testing::FakeHost h;
            set_up_table(h);
            convert((folder / "Fixed.csv").string(), "Fixed.csv", h);
            const bool refused =
                h.fake_dialogs.messages.size() == 1 &&
                h.fake_dialogs.messages[0].text ==
                    "Error : File in use: 'Fixed.gpx' is being written by another Speedvane: "
                    "wait until it is done";
            ::_exit(refused ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(read_bytes(folder / "Fixed.gpx"), kEarlierGpx);
        EXPECT_EQ(read_bytes(folder / "Fixed.csv"), list);
        EXPECT_EQ(folder.listing(), ".Fixed.gpx.lock\nFixed.csv\nFixed.gpx\n");
    }
    EXPECT_EQ(folder.listing(), "Fixed.csv\nFixed.gpx\n");
    folder.write(".Fixed.gpx.lock", "");  // left by a copy that was killed
    EXPECT_EQ(convert_fixed(), "");
    EXPECT_EQ(folder.listing(), "Fixed.csv.old\nFixed.gpx\n");
}
#endif

// ---------------------------------------------------------------------------------------------
// Files that change underneath a conversion.

TEST_F(ListFilesTest, ListReplacedOrRewrittenWhileItConvertsFailsAndKeepsItsName) {
    struct Case {
        const char* name;
        void (*change)(const TempFolder& folder);
    };
    const std::vector<Case> cases = {
#if !defined(_WIN32)  // Windows refuses to replace a file that is open
        {"replaced by another file (mv new Fixed.csv)",
         [](const TempFolder& f) {
             f.write("new.csv", "5,6\r\n");
             fs::rename(f / "new.csv", f / "Fixed.csv");
         }},
#endif
        {"written to in place",
         [](const TempFolder& f) {
             std::ofstream(f / "Fixed.csv", std::ios::binary | std::ios::app) << "5,6\r\n";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.clear();
        folder.write("Fixed.csv", list);
        folder.write("Fixed.gpx", kEarlierGpx);
        bool changed = false;
        host.on_events = [&](testing::FakeHost&) {
            if (!changed) {
                changed = true;
                c.change(folder);
            }
        };
        const std::string now = read_bytes(folder / "Fixed.csv");
        EXPECT_EQ(convert_fixed(),
                  "Error : File changed: 'Fixed.csv' changed while it was converted: convert it "
                  "again once nothing else writes to it\n");
        EXPECT_FALSE(converted());
        EXPECT_EQ(folder.listing(), "Fixed.csv\nFixed.gpx\n");
        EXPECT_EQ(read_bytes(folder / "Fixed.gpx"), kEarlierGpx);
        EXPECT_NE(read_bytes(folder / "Fixed.csv"), list);  // the new content, under its name
    }
}

#if !defined(_WIN32)  // links need privileges on Windows; modes, owners and inode flags are POSIX
// The same-file check compares files: a link or a second name of the list at the GPX path
// is the list, and its content is never overwritten.
TEST_F(ListFilesTest, ListThatIsItsOwnGpxFileThroughALinkIsRefused) {
    struct Case {
        const char* name;
        void (*make)(const TempFolder& folder);
        std::string list_file;  // the file that holds the list
    };
    const std::vector<Case> cases = {
        {"list a symlink to the GPX path",
         [](const TempFolder& f) { fs::create_symlink("Fixed.gpx", f / "Fixed.csv"); },
         "Fixed.gpx"},
        {"list a hard link of the GPX file",
         [](const TempFolder& f) { fs::create_hard_link(f / "Fixed.gpx", f / "Fixed.csv"); },
         "Fixed.gpx"},
        {"GPX path a symlink to the list",
         [](const TempFolder& f) {
             fs::rename(f / "Fixed.gpx", f / "Fixed.csv");
             fs::create_symlink("Fixed.csv", f / "Fixed.gpx");
         },
         "Fixed.csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.clear();
        folder.write("Fixed.gpx", list);
        c.make(folder);
        EXPECT_EQ(convert_fixed(),
                  "Error : Invalid argument: 'Fixed.csv' would be overwritten by its GPX file: "
                  "copy the list into a file of its own and convert the copy\n");
        EXPECT_FALSE(converted());
        EXPECT_EQ(read_bytes(folder / c.list_file), list);
        EXPECT_EQ(folder.listing(), "Fixed.csv\nFixed.gpx\n");
    }
}
#endif

#if !defined(_WIN32)  // links need privileges on Windows; modes, owners and inode flags are POSIX
// A GPX path that is a link is replaced as a link: a planted link never redirects the output
// onto another file.
TEST_F(ListFilesTest, GpxPathThatIsALinkIsReplacedNotWrittenThrough) {
    folder.write("Fixed.csv", list);
    folder.write("elsewhere.txt", "a file the link points to\r\n");
    fs::create_symlink("elsewhere.txt", folder / "Fixed.gpx");
    EXPECT_EQ(convert_fixed(), "");
    EXPECT_FALSE(fs::is_symlink(folder / "Fixed.gpx"));
    EXPECT_TRUE(complete_gpx(folder / "Fixed.gpx"));
    EXPECT_EQ(read_bytes(folder / "elsewhere.txt"), "a file the link points to\r\n");
}
#endif

#if !defined(_WIN32)  // links need privileges on Windows; modes, owners and inode flags are POSIX
TEST_F(ListFilesTest, ReplacedGpxFileKeepsItsModeAndOwner) {
    folder.write("Fixed.csv", list);
    folder.write("Fixed.gpx", kEarlierGpx);
    fs::permissions(folder / "Fixed.gpx", fs::perms::owner_read | fs::perms::owner_write);
    const bool may_give_away = testing::running_as_root();
    if (may_give_away) {
        ASSERT_EQ(::chown((folder / "Fixed.gpx").c_str(), 1234, 5678), 0);
    }
    EXPECT_EQ(convert_fixed(), "");
    struct stat written {};
    ASSERT_EQ(::stat((folder / "Fixed.gpx").c_str(), &written), 0);
    EXPECT_EQ(written.st_mode & 07777, 0600u);
    if (may_give_away) {
        EXPECT_EQ(written.st_uid, 1234u);
        EXPECT_EQ(written.st_gid, 5678u);
    }
    EXPECT_TRUE(complete_gpx(folder / "Fixed.gpx"));
}
#endif

// ---------------------------------------------------------------------------------------------
// The name the list is renamed to.

#if !defined(_WIN32)  // links need privileges on Windows; modes, owners and inode flags are POSIX
TEST_F(ListFilesTest, OldNameThatCannotBeReplacedFailsBeforeTheGpxFileIsReplaced) {
    struct Case {
        const char* name;
        std::function<bool()> make;  // false: cannot be made here, skipped
        std::string error;
    };
    const std::vector<Case> cases = {
        {"a second name of the list",
         [&] {
             fs::create_hard_link(folder / "Fixed.csv", folder / "Fixed.csv.old");
             return true;
         },
         "Error : File already exists: 'Fixed.csv.old' is a second name of 'Fixed.csv': delete "
         "that name (the list keeps its own)\n"},
        {"a link",
         [&] {
             fs::create_symlink("Fixed.gpx", folder / "Fixed.csv.old");
             return true;
         },
         "Error : File already exists: 'Fixed.csv.old' is not a regular file and was left as it "
         "is: rename or move it\n"},
        {"an immutable file",
         [&] {
             folder.write("Fixed.csv.old", "an earlier renamed list\r\n");
             return set_immutable(folder / "Fixed.csv.old", true);
         },
         "Error : Access denied: 'Fixed.csv.old' is immutable or append-only and cannot be "
         "replaced: clear that attribute first (chattr -i -a, as root)\n"},
        {"the list itself immutable", [&] { return set_immutable(folder / "Fixed.csv", true); },
         "Error : Access denied: 'Fixed.csv' is immutable or append-only and cannot be "
         "renamed: clear that attribute first (chattr -i -a, as root)\n"},
        // Root too may make no file in it: neither the GPX file nor the list's new name.
        {"the folder immutable", [&] { return set_immutable(folder.path(), true); },
         "Error : Access denied: cannot create 'Fixed.gpx': Operation not permitted: copy the "
         "list into a folder of your own and convert the copy\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.clear();
        folder.write("Fixed.csv", list);
        folder.write("Fixed.gpx", kEarlierGpx);
        if (!c.make()) {
            std::cout << "skipped: " << c.name << " cannot be made here\n";
            continue;
        }
        const std::string listing = folder.listing();
        EXPECT_EQ(convert_fixed(), c.error);
        EXPECT_FALSE(converted());
        EXPECT_EQ(read_bytes(folder / "Fixed.gpx"), kEarlierGpx);
        EXPECT_EQ(read_bytes(folder / "Fixed.csv"), list);
        EXPECT_EQ(folder.listing(), listing);
        set_immutable(folder.path(), false);
        set_immutable(folder / "Fixed.csv.old", false);
        set_immutable(folder / "Fixed.csv", false);
    }
}
#endif

// What the last rename finds taken at the very end is said truthfully: the GPX file is
// complete, the list has its own name.
TEST_F(ListFilesTest, LastRenameThatFailsSaysWhatIsLeft) {
    class TakesTheOldName : public testing::FakeHost {
      public:
        explicit TakesTheOldName(fs::path old) : m_old(std::move(old)) {}
        void status(const std::string& txt) override {
            FakeHost::status(txt);
            fs::create_directory(m_old);  // between the GPX file's rename and the list's
        }

      private:
        fs::path m_old;
    };
    TakesTheOldName h(folder / "Fixed.csv.old");
    set_up_table(h);
    folder.write("Fixed.csv", list);
    convert((folder / "Fixed.csv").string(), "Fixed.csv", h);
    ASSERT_EQ(h.fake_dialogs.messages.size(), 1u);
    EXPECT_EQ(h.fake_dialogs.messages[0].text,
              "Error : File already exists: 'Fixed.csv.old' is a folder and was left as it is: "
              "rename or move that folder; "
              "'Fixed.gpx' is complete and 'Fixed.csv' kept its name");
    EXPECT_EQ(h.status_box,
              "Converted 'Fixed.csv' - 2 Items\r\nNot converted 'Fixed.csv': File already "
              "exists\r\n");
    EXPECT_TRUE(complete_gpx(folder / "Fixed.gpx"));
    EXPECT_EQ(read_bytes(folder / "Fixed.csv"), list);
    EXPECT_TRUE(fs::is_directory(folder / "Fixed.csv.old"));
}

// ---------------------------------------------------------------------------------------------
// Names and limits.

// Any list whose GPX and ".old" names fit in a file name converts, however long; one whose
// ".old" name would not fit fails before anything is written.
TEST_F(ListFilesTest, LongListNamesConvertWhenTheirGpxAndOldNamesFit) {
    for (std::size_t length : {std::size_t{238}, std::size_t{245}, std::size_t{251}}) {
        SCOPED_TRACE(length);
        folder.clear();
        const std::string stem(length - 4, 'x');
        folder.write(stem + ".csv", list);
        EXPECT_EQ(convert_at(folder / (stem + ".csv")), "");
        EXPECT_TRUE(complete_gpx(folder / (stem + ".gpx")));
        EXPECT_EQ(read_bytes(folder / (stem + ".csv.old")), list);
        EXPECT_EQ(folder.listing(), stem + ".csv.old\n" + stem + ".gpx\n");
    }
    folder.clear();
    const std::string stem(252 - 4, 'x');
    folder.write(stem + ".csv", list);
    EXPECT_EQ(convert_at(folder / (stem + ".csv")), "Error : Access denied: '" + stem +
                                                        ".csv' cannot be renamed to '" + stem +
                                                        ".csv.old': File name too long\n");
    EXPECT_EQ(folder.listing(), stem + ".csv\n");
}

// A list named in several scripts at once, beyond any one code page (Cyrillic, Japanese, a
// character outside the Basic Multilingual Plane), converts under its own name: its GPX file
// and its .old name are made from the name the program holds as UTF-8.
TEST_F(ListFilesTest, NamesBeyondAnyCodePageConvert) {
    const std::string name =
        "\xD0\x9A\xD0\xB0\xD0\xBC\xD0\xB5\xD1\x80\xD1\x8B-"
        "\xE6\x9D\xB1\xE4\xBA\xAC-\xF0\x9F\x93\xB7";
    const fs::path list_path = folder.path() / path_from_utf8(name + ".csv");
    std::ofstream(list_path, std::ios::binary) << list;
    convert(utf8_from_path(list_path), name + ".csv", host);
    EXPECT_TRUE(host.fake_dialogs.messages.empty()) << host.fake_dialogs.messages.front().text;
    EXPECT_TRUE(converted());
    EXPECT_TRUE(complete_gpx(folder.path() / path_from_utf8(name + ".gpx")));
    EXPECT_EQ(read_bytes(folder.path() / path_from_utf8(name + ".csv.old")), list);
    EXPECT_FALSE(fs::exists(list_path));
}

TEST_F(ListFilesTest, Utf16ListsAreNamedAsSuch) {
    for (std::string mark : {"\xFF\xFE", "\xFE\xFF"}) {
        std::string utf16 = mark;
        for (char c : list) {
            utf16 += mark[0] == '\xFF' ? std::string{c, '\0'} : std::string{'\0', c};
        }
        folder.write("Fixed.csv", utf16);
        folder.write("Fixed.gpx", kEarlierGpx);
        EXPECT_EQ(convert_fixed(),
                  "Error : Invalid character: 'Fixed.csv' is UTF-16; save it as UTF-8 or Windows "
                  "Western\n");
        EXPECT_EQ(folder.listing(), "Fixed.csv\nFixed.gpx\n");
        EXPECT_EQ(read_bytes(folder / "Fixed.gpx"), kEarlierGpx);
    }
}

#if !defined(_WIN32)  // file size and memory limits are POSIX calls (setrlimit)
// Under a file size limit (ulimit -f) that the GPX file exceeds, the program as it starts
// (SIGXFSZ ignored) is told "File too large" instead of being killed, and no temporary file
// is left. Run in a child with that signal's default action, as a program starts.
TEST_F(ListFilesTest, FileSizeLimitBelowTheGpxSizeIsAnErrorNotTheEnd) {
    const std::string big = list_of(20000);  // some 9 MB of GPX
    folder.write("Fixed.csv", big);
    folder.write("Fixed.gpx", kEarlierGpx);
    const testing::ChildEnd end = testing::run_in_child([&] {
        std::signal(SIGXFSZ, SIG_DFL);
        platform::ignore_file_size_signal();
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 500 * 1024;
        setrlimit(RLIMIT_FSIZE, &limit);
        const std::string error = convert_fixed();
        return error == "Error : Write error: cannot write 'Fixed.gpx': File too large: make room "
                        "on the disk and try again\n"
                   ? 0
                   : 1;
    });
    EXPECT_TRUE(end.exited) << "ended by signal " << end.signal;
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(folder.listing(), "Fixed.csv\nFixed.gpx\n");
    EXPECT_TRUE(read_bytes(folder / "Fixed.csv") == big);
    EXPECT_EQ(read_bytes(folder / "Fixed.gpx"), kEarlierGpx);
}
#endif

#if !defined(_WIN32)  // descriptor limits are POSIX calls (setrlimit)
// Under every limit on open files (ulimit -n) that leaves some step of a conversion without
// a descriptor, whichever file it was (the list, the lock, the GPX or the GPI file), the list
// either converts whole or fails with both earlier files as they were and no temporary file
// left; one of the limits stops the GPI file's creation after the GPX file's.
TEST_F(ListFilesTest, NoFreeDescriptorLeavesNoTemporaryFile) {
    if (!testing::kDescriptorLimitsWork) {
        GTEST_SKIP() << "the sanitizers need descriptors of their own";
    }
    host.gpi = true;
    bool gpi_creation_failed = false;
    bool converted_at_last = false;
    for (int spare = 0; spare < 12 && !converted_at_last; ++spare) {
        SCOPED_TRACE(spare);
        folder.clear();
        folder.write("Fixed.csv", list);
        folder.write("Fixed.gpx", kEarlierGpx);
        folder.write("Fixed.gpi", "an earlier GPI file");
        const fs::path report = folder.path().string() + ".report";
        const testing::ChildEnd end = testing::run_in_child([&] {
            // The report is opened first, so that it never needs a descriptor of the spare ones.
            const int out = ::open(report.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out < 0) {
                return 2;
            }
            testing::limit_free_descriptors_to(spare);
            const std::string error = convert_fixed();
            write_all(out, error.empty() ? std::string{"converted"} : error);
            ::close(out);
            return 0;
        });
        const std::string error = read_bytes(report);
        fs::remove(report);
        ASSERT_TRUE(end.exited && end.code == 0)
            << "exit code " << end.code << ", signal " << end.signal;
        if (error == "converted") {
            converted_at_last = true;
            EXPECT_EQ(folder.listing(), "Fixed.csv.old\nFixed.gpi\nFixed.gpx\n");
            continue;
        }
        gpi_creation_failed |=
            error.starts_with("Error : Access denied: cannot create 'Fixed.gpi'");
        EXPECT_EQ(folder.listing(), "Fixed.csv\nFixed.gpi\nFixed.gpx\n") << error;
        EXPECT_EQ(read_bytes(folder / "Fixed.gpx"), kEarlierGpx) << error;
        EXPECT_EQ(read_bytes(folder / "Fixed.gpi"), "an earlier GPI file") << error;
    }
    EXPECT_TRUE(converted_at_last);
    EXPECT_TRUE(gpi_creation_failed);
}
#endif

#if !defined(_WIN32)  // file size and memory limits are POSIX calls (setrlimit)
// A line too long for the memory the program may have (ulimit -v) fails with its own kind,
// its line and its file, and the batch goes on with the next list.
TEST_F(ListFilesTest, LineTooLongForMemoryFailsAloneAndTheBatchGoesOn) {
    if (!testing::kMemoryLimitsWork) {
        GTEST_SKIP() << "a memory limit cannot be tried under AddressSanitizer";
    }
    const std::string huge_line = "1,2,Cam@30," + std::string(40u << 20, 'x');
    folder.write("Huge.csv", "3,4\r\n" + huge_line + "\r\n");
    folder.write("Fixed.csv", list);
    const fs::path seen_file = folder.path().string() + ".seen";
    const testing::ChildEnd end = testing::run_in_child([&] {
        host.chosen = {{(folder / "Huge.csv").string(), "Huge.csv"},
                       {(folder / "Fixed.csv").string(), "Fixed.csv"}};
        testing::limit_memory_to(48u << 20);
        start(host, host.chosen);
        std::string seen = host.status_box;
        for (const auto& shown : host.fake_dialogs.messages) {
            seen += shown.text + "\n";
        }
        std::ofstream(seen_file) << seen;
        return 0;
    });
    const std::string seen = read_bytes(seen_file);
    fs::remove(seen_file);
    EXPECT_TRUE(end.exited) << "ended by signal " << end.signal;
    EXPECT_NE(seen.find("Converted 'Fixed.csv' - 2 Items"), std::string::npos) << seen;
    EXPECT_NE(seen.find("Not converted 'Huge.csv': Out of memory in line 2\r\n"), std::string::npos)
        << seen;
    EXPECT_NE(seen.find("Error : Out of memory in line 2 of 'Huge.csv': the line is too long for "
                        "the memory Speedvane may use: check that the file is a point list, one "
                        "point a line\n"),
              std::string::npos)
        << seen;
    EXPECT_EQ(folder.listing(), "Fixed.csv.old\nFixed.gpx\nHuge.csv\n");
}
#endif

}  // namespace
}  // namespace speedvane
