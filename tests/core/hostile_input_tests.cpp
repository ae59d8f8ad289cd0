// Hostile files and failing file systems: whatever the input, nothing crashes, the user is
// told what was wrong and where, and no file of the user's is lost or damaged. Each case
// checks what the user sees (error box, status line, returned failure) and what is left on
// disk (the list, the GPX file, the unit and settings files, no temporary file).
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "alerts/unit_file.h"
#include "conversion/batch_run.h"
#include "conversion/point_list_conversion.h"
#include "settings/settings_file.h"
#include "support/expected_gpx.h"
#include "support/fake_host.h"
#include "support/temp_folder.h"

namespace speedvane {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::running_as_root;

// 1,048,576 bytes. The CR LF case below depends on this being the size of the reader's block,
// because it places a line end exactly on that boundary.
constexpr std::size_t kMegabyte = 1 << 20;
// This is not GPX text, so no successful conversion could produce it. Finding these bytes again
// after a refusal proves that the earlier file was neither replaced nor truncated.
const std::string kEarlierGpx = "an earlier GPX file\r\n";

const std::string& kHeader = testing::kGpxHeader;
const std::string& kFooter = testing::kGpxFooter;
using testing::extension_block;

// A waypoint with two fields, and one with a name and the Unknown row's 250 feet.
std::string bare_waypoint(const std::string& lat, const std::string& lon) {
    return testing::waypoint(lat, lon, "");
}
// The result is compared byte for byte, so the order is fixed: name, then comment, then extension
// block. An empty comment leaves out the whole cmt element instead of writing an empty one.
std::string named_waypoint(const std::string& lat, const std::string& lon, const std::string& name,
                           const std::string& comment = "") {
    std::string inner = testing::element_line("name", name);
    if (!comment.empty()) {
        inner += testing::element_line("cmt", comment);
    }
    // 250 feet divided by 3.28 is 76.2195, which rounds to 76.22. The factor 0.3048 would give
    // 76.20, so this text also pins down how feet are turned into meters.
    return testing::waypoint(lat, lon, inner + extension_block("76.22"));
}

// Walks the text one sequence at a time: the lead byte gives the length, and the bytes after it
// must be continuation bytes. It looks at the byte pattern and does not decode the characters.
bool is_valid_utf8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        auto b = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits select the length. 0xC3 >> 5 is 0x6, so two bytes; 0xE2 >> 4
        // is 0xE, so three. A continuation byte such as 0x80 in lead position matches no pattern
        // and gives 0.
        std::size_t length = b < 0x80           ? 1
                             : (b >> 5) == 0x6  ? 2
                             : (b >> 4) == 0xE  ? 3
                             : (b >> 3) == 0x1E ? 4
                                                : 0;
        // Length 0 has to stop here, since the loop would otherwise not advance. The second test
        // rejects a sequence cut off by the end of the text and keeps the reads below inside the
        // string.
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0u) != 0x80u) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

// xmllint's verdict on a GPX file: against the schemas when their folder is known, else
// well-formedness. Empty when it accepts the file (or is not installed: the README's test
// command installs it, and the reader tests report its absence).
std::string xmllint_problem(const fs::path& gpx) {
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0) {
        return {};
    }
    // With --noout the document is not echoed, so the output holds messages alone. --nonet keeps
    // xmllint from fetching anything over the network, so the verdict does not depend on a
    // connection.
    std::string command = "xmllint --noout --nonet ";
    const char* schema_dir = std::getenv("SPEEDVANE_SCHEMA_DIR");
    // The null test must come first, because a path cannot be built from a null pointer.
    if (schema_dir != nullptr && fs::exists(fs::path(schema_dir) / "gpx-with-garmin-v2.xsd")) {
        command += "--schema '" + (fs::path(schema_dir) / "gpx-with-garmin-v2.xsd").string() + "' ";
    }
    // popen reads standard output only and xmllint reports on standard error, so the two are
    // joined. The quotes keep a path with spaces in one argument.
    command += "'" + gpx.string() + "' 2>&1";
    // The pointer closes the pipe if appending to the output throws.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
    std::string output;
    char block[4096];
    std::size_t got;
    while (pipe && (got = std::fread(block, 1, sizeof block, pipe.get())) > 0) {
        output.append(block, got);
    }
    // Ownership is released so that the pipe is closed once, here, where the exit status can be
    // read. The output has been read to its end by now, so xmllint is not left blocked on a full
    // pipe.
    const int status = pclose(pipe.release());
    // The exit status decides, not the output: xmllint also prints a line when a file validates,
    // and that line must not count as a problem.
    return status == 0 ? std::string() : "xmllint: " + output;
}

// A full disk for the duration of a scope: files of this process cannot grow beyond the
// limit, and the write that would fails with EFBIG instead of raising SIGXFSZ. Works as root.
class FileSizeLimit {
  public:
    // The limit applies to the whole process, the test's own writes included, so callers keep the
    // object in a small block around the call under test and prepare their files before it.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // The signal is ignored before the limit is lowered, so there is no moment at which a
        // write could end the test program.
        m_saved_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        // Only the soft limit is lowered. A process without privileges cannot raise a hard limit
        // again, so lowering that one would make the destructor's restore fail.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undoes the constructor in reverse order: the limit goes back up while the signal is still
    // ignored, and then the earlier handler returns.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_saved_handler);
    }
    // A copy would restore the limit at the end of its own life, while the original was still
    // meant to be in force.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit m_saved{};
    void (*m_saved_handler)(int) = SIG_DFL;
};

// ---------------------------------------------------------------------------------------------
// Hostile point lists.

struct ListCase {
    const char* name;
    // A function rather than a string, so a 50 MB list is built when its case runs and freed when
    // check returns, instead of all of them being held in memory together.
    std::function<std::string()> list;
    // Success: the GPX body between header and footer, or nothing to skip the comparison
    // (then only its size is checked against min_gpx_size); failure: the error box text.
    std::optional<std::string> gpx_body;
    // Also selects the branch in check: an empty text means that the conversion must succeed, any
    // other text that it must fail with exactly this message.
    std::string error;
    // The count expected in the status line. Comment lines are included: the list with "; cameras"
    // and one point expects 2 items, though its GPX file holds one waypoint.
    std::uint64_t items = 0;
    std::size_t min_gpx_size = 0;
};

class HostileListTest : public ::testing::Test {
  protected:
    // The tests' points take their distances from this table. A named point without a speed, such
    // as "Cam", gets the Unknown row's 250, which is the value named_waypoint expects.
    HostileListTest() {
        host.table.set_titles(alert_table_titles("mph"));
        host.table.append_row({"Fixed", "30", "100", "2"});
        host.table.append_row({"Fixed", "Unknown", "250", ""});
    }

    // Converts the list in a folder that already holds a GPX file and checks everything the
    // user sees and everything left on disk.
    void check(const ListCase& c) {
        SCOPED_TRACE(c.name);
        testing::TempFolder folder;
        const std::string list = c.list();
        folder.write("Fixed.csv", list);
        folder.write("Fixed.gpx", kEarlierGpx);
        // One host serves all the cases of a test, so what the previous case left in the status
        // line and error boxes is cleared before the conversion.
        host.status_box.clear();
        host.fake_dialogs.messages.clear();
        convert((folder / "Fixed.csv").string(), "Fixed.csv", host);

        if (c.error.empty()) {
            // The text after << is evaluated only when the expectation fails, so front() is not
            // called on an empty list of messages.
            EXPECT_TRUE(host.fake_dialogs.messages.empty())
                << host.fake_dialogs.messages.front().text;
            EXPECT_EQ(host.status_box,
                      "Converted 'Fixed.csv' - " + std::to_string(c.items) + " Items\r\n");
            // The whole listing is compared, which checks two things at once: the list was renamed
            // to .old, and no temporary file remains.
            EXPECT_EQ(folder.listing(), "Fixed.csv.old\nFixed.gpx\n");
            // Compared inside EXPECT_TRUE because EXPECT_EQ would print both strings on a failure,
            // and some lists are 50 MB long.
            EXPECT_TRUE(read_bytes(folder / "Fixed.csv.old") == list);
            const std::string gpx = read_bytes(folder / "Fixed.gpx");
            EXPECT_TRUE(is_valid_utf8(gpx));
            // An empty body differs from no body. The empty list expects "", so its GPX file must
            // be exactly header plus footer; a case with {} skips the exact comparison and the
            // xmllint run.
            if (c.gpx_body) {
                EXPECT_EQ(gpx, kHeader + *c.gpx_body + kFooter);
                EXPECT_EQ(xmllint_problem(folder / "Fixed.gpx"), "");
            } else {
                EXPECT_TRUE(gpx.starts_with(kHeader) && gpx.ends_with(kFooter));
                EXPECT_GE(gpx.size(), c.min_gpx_size);
            }
            return;
        }
        // Must stop the function on a mismatch, since the next line takes the first message.
        ASSERT_EQ(host.fake_dialogs.messages.size(), 1u);
        const auto& shown = host.fake_dialogs.messages.front();
        EXPECT_EQ(shown.text, c.error);
        EXPECT_EQ(shown.title, "An error has occured");
        EXPECT_EQ(shown.icon, MessageIcon::Critical);
        // Keeps the error box readable whatever the list holds: a latitude of 50 MB must be
        // shortened in the message, not quoted in full.
        EXPECT_LT(shown.text.size(), 200u);
        EXPECT_EQ(host.status_box, "");
        EXPECT_EQ(folder.listing(), "Fixed.csv\nFixed.gpx\n");  // no temporary, no .old
        EXPECT_TRUE(read_bytes(folder / "Fixed.csv") == list);
        EXPECT_EQ(read_bytes(folder / "Fixed.gpx"), kEarlierGpx);
    }

    testing::FakeHost host;
};

// The byte at index n has the value n, so the unit file test can use byte values directly as
// offsets into this string.
std::string all_bytes() {
    std::string bytes;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // not end.
    for (int b = 0; b < 256; ++b) {
        bytes.push_back(static_cast<char>(b));
    }
    return bytes;
}

TEST_F(HostileListTest, BinaryHugeAndOddlyEncodedListsAreConvertedOrRefusedWithTheirLine) {
    const std::string fifty_mb(50 * kMegabyte, 'N');
    // A list line reads longitude, latitude, name, comment, so "1,2" is latitude 2 and longitude
    // 1. One byte sequence that is not valid UTF-8 makes the text read as Windows-1252: the
    // encoded surrogate ED A0 80 is expected as three separate characters, i acute, no-break space
    // and euro sign.
    const std::vector<ListCase> cases = {
        {"empty file", [] { return std::string(); }, "", "", 0},
        {"binary bytes",
         all_bytes,
         {},
         "Error : Invalid character U+0000 in line 1 of 'Fixed.csv'"},
        {"bytes 0x80 to 0xFF read as Windows-1252",
         [] { return std::string("1,2,\x80\x81\x8D\x9F\xA0\xE9\xFF\r\n"); },
         // Euro sign, the undefined 0x81 and 0x8D as C1 controls, Y diaeresis, no-break space,
         // e acute, y diaeresis.
         named_waypoint("2", "1", "\xE2\x82\xAC\xC2\x81\xC2\x8D\xC5\xB8\xC2\xA0\xC3\xA9\xC3\xBF"),
         "", 1},
        {"NUL inside a line",
         [] { return std::string("1,2,Cam@30\r\n3,4,Ca\0m@30\r\n", 24); },
         {},
         "Error : Invalid character U+0000 in line 2 of 'Fixed.csv'"},
        {"other control character",
         [] { return std::string("1,2\r\n3,4,\x1b[31m\r\n"); },
         {},
         "Error : Invalid character U+001B in line 2 of 'Fixed.csv'"},
        {"noncharacter U+FFFF",
         [] { return std::string("1,2,\xEF\xBF\xBF"); },
         {},
         "Error : Invalid character U+FFFF in line 1 of 'Fixed.csv'"},
        {"one line of 50 MB without a comma",
         [] { return std::string(50 * kMegabyte, 'x'); },
         {},
         "Error : Subscript out of range in line 1 of 'Fixed.csv'"},
        {"a latitude of 50 MB",
         [] { return "1," + std::string(50 * kMegabyte, '9'); },
         {},
         "Error : Invalid latitude '" + std::string(40, '9') + "...' in line 1 of 'Fixed.csv'"},
        {"a name of 50 MB",
         [&] { return "1,2," + fifty_mb + "\r\n"; },
         {},
         "",
         1,
         50 * kMegabyte + kHeader.size()},
        {"1,000,000 fields on one line",
         [] {
             // The line starts with four fields and the counter starts at 4, so the total is
             // exactly 1,000,000. Fields after the comment must be ignored: the expected waypoint
             // has just the name and the note.
             std::string line = "1,2,Cam,Note";
             for (int field = 4; field < 1000000; ++field) {
                 line += ",x";
             }
             return line;
         },
         named_waypoint("2", "1", "Cam", "Note"), "", 1},
        {"invalid UTF-8 read as Windows-1252", [] { return std::string("1,2,Caf\xE9 \x80\r\n"); },
         named_waypoint("2", "1", "Caf\xC3\xA9 \xE2\x82\xAC"), "", 1},
        {"truncated UTF-8 sequence", [] { return std::string("1,2,A\xC3"); },
         named_waypoint("2", "1", "A\xC3\x83"), "", 1},
        {"encoded surrogate", [] { return std::string("1,2,\xED\xA0\x80"); },
         named_waypoint("2", "1", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"), "", 1},
        {"valid UTF-8 passes unchanged", [] { return std::string("1,2,\xE6\x9D\xB1\xE4\xBA\xAC"); },
         named_waypoint("2", "1", "\xE6\x9D\xB1\xE4\xBA\xAC"), "", 1},
        {"byte order mark before a comment",
         [] { return std::string("\xEF\xBB\xBF; cameras\r\n1,2,Cam\r\n"); },
         named_waypoint("2", "1", "Cam"), "", 2},
        {"byte order mark before a point", [] { return std::string("\xEF\xBB\xBF-1.5,2"); },
         bare_waypoint("2", "-1.5"), "", 1},
        {"byte order mark on a later line is part of the longitude",
         [] { return std::string("1,2\r\n\xEF\xBB\xBF-3,4\r\n"); },
         {},
         "Error : Invalid longitude '\xEF\xBB\xBF-3' in line 2 of 'Fixed.csv'"},
        {"header line",
         [] { return std::string("lon,lat,name,comment\r\n1,2\r\n"); },
         {},
         "Error : Invalid latitude 'lat' in line 1 of 'Fixed.csv'"},
        {"a long field cut inside a character in the message",
         [] {
             // The field is 1 + 30 * 2 = 61 bytes long. A cut at 40 bytes, as in the 50 MB
             // latitude, would fall between the two bytes of the 20th e acute, so the message must
             // keep 1 + 19 * 2 = 39 bytes to stay valid UTF-8.
             std::string lat = "a";
             for (int i = 0; i < 30; ++i) {
                 lat += "\xC3\xA9";
             }
             return "1," + lat;
         },
         {},
         "Error : Invalid latitude 'a\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3"
         "\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
         "\xC3\xA9...' in line 1 of 'Fixed.csv'"},
    };
    for (const ListCase& c : cases) {
        check(c);
    }
}

// A line ends at CR LF, at a lone LF and at a lone CR (lists saved on other systems read as the
// same lines); CR CR and LF CR are two line ends, so they leave an empty line between them.
TEST_F(HostileListTest, LoneCarriageReturnsAndLineFeedsEachEndOneLine) {
    // Each point has two fields, and bare_waypoint takes the latitude first, so the list line
    // "1,2" is written here as ("2", "1"). All the line end variants must give this same body.
    const std::string four_points = bare_waypoint("2", "1") + bare_waypoint("4", "3") +
                                    bare_waypoint("6", "5") + bare_waypoint("8", "7");
    // The CR of the first line end is the last byte of the reader's first 1 MB block.
    const std::string long_first = "1,2,Cam," + std::string(kMegabyte - 1 - 8, 'c');
    const std::vector<ListCase> cases = {
        {"lone LF", [] { return std::string("1,2\n3,4\n5,6\n7,8\n"); }, four_points, "", 4},
        {"lone CR", [] { return std::string("1,2\r3,4\r5,6\r7,8\r"); }, four_points, "", 4},
        {"mixed, last line without end", [] { return std::string("1,2\r\n3,4\r5,6\n7,8"); },
         four_points, "", 4},
        {"CR CR is two line ends",
         [] { return std::string("1,2\r\r3,4\r"); },
         {},
         "Error : Subscript out of range in line 2 of 'Fixed.csv'"},
        {"LF CR is two line ends",
         [] { return std::string("1,2\n\r3,4"); },
         {},
         "Error : Subscript out of range in line 2 of 'Fixed.csv'"},
        {"CR LF split between read blocks", [&] { return long_first + "\r\n3,4\r\n"; },
         named_waypoint("2", "1", "Cam", std::string(kMegabyte - 1 - 8, 'c')) +
             bare_waypoint("4", "3"),
         "", 2},
    };
    for (const ListCase& c : cases) {
        check(c);
    }
}

// ---------------------------------------------------------------------------------------------
// Lists that vanish or cannot be read, folders and files that refuse the write, a full disk.

class RefusedFileTest : public HostileListTest {
  protected:
    // Runs the batch over one chosen file and returns the one error box's text.
    std::string convert_chosen(const fs::path& path) {
        // Each choice pairs the full path with the name to display. The messages expected below
        // quote the display name.
        host.chosen = {{path.string(), path.filename().string()}};
        host.fake_dialogs.messages.clear();
        host.status_box.clear();
        start(host);
        // The function returns a value, so a fatal assertion cannot be used here. The failure is
        // recorded and an empty text returned, which keeps front() from being called on an empty
        // list.
        if (host.fake_dialogs.messages.size() != 1) {
            ADD_FAILURE() << host.fake_dialogs.messages.size() << " error boxes";
            return {};
        }
        return host.fake_dialogs.messages.front().text;
    }
    // Searches for the start of the success line instead of comparing the whole status text, so
    // other text from the batch does not matter.
    bool status_logged_conversion() const {
        return host.status_box.find("Converted '") != std::string::npos;
    }

    testing::TempFolder folder;
    const std::string list = "1,2,Cam@30\r\n3,4\r\n";
};

TEST_F(RefusedFileTest, ListThatVanishedBeforeTheConversionIsNotFound) {
    folder.write("Fixed.gpx", kEarlierGpx);
    EXPECT_EQ(convert_chosen(folder / "Fixed.csv"), "Error : File not found: 'Fixed.csv'");
    EXPECT_FALSE(status_logged_conversion());
    EXPECT_EQ(folder.listing(), "Fixed.gpx\n");
    EXPECT_EQ(read_bytes(folder / "Fixed.gpx"), kEarlierGpx);
}

TEST_F(RefusedFileTest, ListThatCannotBeOpenedIsRefusedWithTheReason) {
    struct Case {
        const char* name;
        fs::path list_path;
        std::string error;
    };
    // Using a regular file as a folder in a path makes the system refuse the open for root as
    // well, unlike missing permissions, so this test needs no skip.
    folder.write("blocker", "a regular file");
    fs::create_directory(folder / "Folder.csv");
    const std::vector<Case> cases = {
        {"list replaced by a folder", folder / "Folder.csv",
         "Error : Access denied: cannot open 'Folder.csv': Is a directory"},
        {"path through a regular file", folder / "blocker" / "Fixed.csv",
         "Error : Access denied: cannot open 'Fixed.csv': Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(convert_chosen(c.list_path), c.error);
        EXPECT_FALSE(status_logged_conversion());
    }
    EXPECT_EQ(folder.listing(), "Folder.csv\nblocker\n");
    // The folder chosen as a list must not have been used as a place to write into either.
    EXPECT_TRUE(fs::is_empty(folder / "Folder.csv"));
}

TEST_F(RefusedFileTest, UnreadableListIsRefused) {
    if (running_as_root()) {
        GTEST_SKIP() << "root reads a file without read permission; the path through a regular "
                        "file stands in for an unopenable list";
    }
    folder.write("Fixed.csv", list);
    // Removing a file needs write permission on its folder, not on the file, so this does not
    // stand in the way of emptying the folder later.
    fs::permissions(folder / "Fixed.csv", fs::perms::none);
    EXPECT_EQ(convert_chosen(folder / "Fixed.csv"),
              "Error : Access denied: cannot open 'Fixed.csv': Permission denied");
    EXPECT_EQ(folder.listing(), "Fixed.csv\n");
}

// The list is read from its open file to the end; before its GPX file replaces the earlier
// one, the list is found gone, and the conversion fails as not found, changing nothing.
TEST_F(RefusedFileTest, ListThatVanishesDuringTheConversionIsNotFound) {
    folder.write("Fixed.csv", list);
    folder.write("Fixed.gpx", kEarlierGpx);
    // The fake host calls this while the conversion is running. An open file stays readable after
    // its name is removed, so reading still succeeds and the loss shows up later. Further calls do
    // no harm: remove returns false for a missing file.
    host.on_events = [&](testing::FakeHost&) { fs::remove(folder / "Fixed.csv"); };
    EXPECT_EQ(convert_chosen(folder / "Fixed.csv"),
              "Error : File not found: 'Fixed.csv' was removed while it was converted");
    EXPECT_FALSE(status_logged_conversion());
    EXPECT_EQ(folder.listing(), "Fixed.gpx\n");
    EXPECT_EQ(read_bytes(folder / "Fixed.gpx"), kEarlierGpx);
}

TEST_F(RefusedFileTest, ExistingGpxThatMayNotBeReplacedIsLeftAsItWas) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::string error;
        std::string listing;
    };
    const std::vector<Case> cases = {
        {"read-only GPX file",
         [&] {
             folder.write("Fixed.gpx", kEarlierGpx);
             // The folder stays writable, and renaming a new file over a read-only one would
             // succeed there. The refusal therefore has to come from a look at the GPX file's own
             // permissions, and it is expected for root too.
             fs::permissions(folder / "Fixed.gpx", fs::perms::owner_read | fs::perms::group_read);
         },
         "Error : Access denied: 'Fixed.gpx' is read-only and was not replaced",
         "Fixed.csv\nFixed.gpx\n"},
        {"a folder at the GPX path", [&] { fs::create_directory(folder / "Fixed.gpx"); },
         "Error : Access denied: 'Fixed.gpx' is a folder, not a file", "Fixed.csv\nFixed.gpx\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left, be it a file or a folder, so that prepare starts
        // from an empty GPX path. On the first pass there is nothing to remove, which is not an
        // error.
        fs::remove_all(folder / "Fixed.gpx");
        folder.write("Fixed.csv", list);
        c.prepare();
        EXPECT_EQ(convert_chosen(folder / "Fixed.csv"), c.error);
        EXPECT_FALSE(status_logged_conversion());
        EXPECT_EQ(folder.listing(), c.listing);
        EXPECT_EQ(read_bytes(folder / "Fixed.csv"), list);
    }
    // Relies on the folder case being the last in the table, because its folder is what remains
    // after the loop.
    EXPECT_TRUE(fs::is_directory(folder / "Fixed.gpx"));
}

TEST_F(RefusedFileTest, FolderThatCannotBeWrittenKeepsTheList) {
    if (running_as_root()) {
        GTEST_SKIP() << "root writes into a read-only folder; the full-disk tests stand in for a "
                        "refused write";
    }
    folder.write("Fixed.csv", list);
    folder.write("Fixed.gpx", kEarlierGpx);
    // Read and execute permission still let the list be found and opened; without write permission
    // no new file can be created beside it. Both files must exist before this line.
    fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(convert_chosen(folder / "Fixed.csv"),
              "Error : Access denied: cannot create 'Fixed.gpx': Permission denied");
    // Comes before any check that could end the test, because a folder without write permission
    // could not be emptied afterwards.
    fs::permissions(folder.path(), fs::perms::owner_all);
    EXPECT_EQ(folder.listing(), "Fixed.csv\nFixed.gpx\n");
    EXPECT_EQ(read_bytes(folder / "Fixed.gpx"), kEarlierGpx);
}

TEST_F(RefusedFileTest, FullDiskDuringTheGpxWriteKeepsTheListAndTheEarlierGpx) {
    std::string big_list;
    for (int point = 0; point < 20000; ++point) {
        big_list += "1,2,Cam@30,a comment that makes the GPX file grow\r\n";
    }
    // The GPX file is some 9 MB, written a block of 1 MiB at a time while the next one fills:
    // the disk fills inside the first block, or several blocks later.
    for (rlim_t limit : {rlim_t{64 * 1024}, rlim_t{3 * 1024 * 1024 + 17}}) {
        // The second limit, 3 MiB plus 17 bytes, ends inside the fourth block, so that write can
        // store 17 bytes before the disk counts as full. A short write must lead to the same error
        // as one that stores nothing.
        SCOPED_TRACE(limit);
        // Written before the limit is in force, since the list alone is 20,000 * 51 = 1,020,000
        // bytes, far above the first limit.
        folder.write("Fixed.csv", big_list);
        folder.write("Fixed.gpx", kEarlierGpx);
        std::string error;
        {
            FileSizeLimit full_disk(limit);
            error = convert_chosen(folder / "Fixed.csv");
        }
        EXPECT_EQ(error, "Error : Write error: cannot write 'Fixed.gpx': File too large");
        EXPECT_FALSE(status_logged_conversion());
        EXPECT_EQ(folder.listing(), "Fixed.csv\nFixed.gpx\n");
        EXPECT_TRUE(read_bytes(folder / "Fixed.csv") == big_list);
        EXPECT_EQ(read_bytes(folder / "Fixed.gpx"), kEarlierGpx);
    }
}

// A file size limit (ulimit -f) that the GPX file stays under is no reason to fail: the space
// the writer reserves ahead of its data must not count against it, since reaching past the
// limit raises SIGXFSZ, which ends the program. Run in a child with that signal's default
// action.
TEST_F(RefusedFileTest, FileSizeLimitAboveTheGpxSizeLetsALongConversionFinish) {
    std::string big_list;
    for (int point = 0; point < 20000; ++point) {
        big_list += "1,2,Cam@30,a comment that makes the GPX file grow\r\n";
    }
    folder.write("Fixed.csv", big_list);
    host.chosen = {{(folder / "Fixed.csv").string(), "Fixed.csv"}};
    // The first run has no added limit. It supplies the reference bytes and the size from which
    // the child's limit is computed.
    start(host);
    ASSERT_TRUE(host.fake_dialogs.messages.empty());
    const std::string gpx = read_bytes(folder / "Fixed.gpx");
    ASSERT_GT(gpx.size(), 4u << 20);  // several blocks, each reserving more room than is left
    struct stat written {};
    ASSERT_EQ(stat((folder / "Fixed.gpx").c_str(), &written), 0);
    // st_blocks counts units of 512 bytes whatever the file system's own block size. The extra 64
    // KiB allow for rounding up to whole blocks, yet stay well below one reserved block of 1 MiB.
    EXPECT_LE(static_cast<std::uint64_t>(written.st_blocks) * 512, gpx.size() + 64 * 1024)
        << "the room reserved ahead was not given back";

    // In this style the child starts the test program afresh and runs this test up to EXPECT_EXIT,
    // instead of continuing from a bare fork, which is unreliable once a process has used threads.
    // The lines above therefore run in the child too.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The first run renamed the list to Fixed.csv.old, so it is written again and the old copy
    // removed to give the second run the same starting point.
    folder.write("Fixed.csv", big_list);
    fs::remove(folder / "Fixed.csv.old");
    auto convert_under_the_limit = [&] {
        // An ignored signal stays ignored across fork and exec, so the default action is set
        // explicitly; otherwise an oversized reservation could go unnoticed.
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        // The room left above the finished file is 64 KiB, less than one 1 MiB block, so reserving
        // a whole further block near the end would pass the limit.
        limit.rlim_cur = gpx.size() + 64 * 1024;
        setrlimit(RLIMIT_FSIZE, &limit);
        start(host);
        const bool converted =
            host.fake_dialogs.messages.empty() && read_bytes(folder / "Fixed.gpx") == gpx;
        // EXPECT_EXIT needs the statement to end the process. Code 0 requires a conversion without
        // an error box and the same bytes as the first run; death by signal does not count as exit
        // code 0.
        std::exit(converted ? 0 : 1);
    };
    EXPECT_EXIT(convert_under_the_limit(), ::testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------------------------------------
// Unit files.

AlertTable table_of(std::size_t rows) {
    AlertTable table;
    table.set_titles(alert_table_titles("mph"));
    // Row 0 holds the titles, so data rows count from 1. Row 3, for example, has speed 30 and
    // distance 300, which makes each row distinct.
    for (std::size_t row = 1; row <= rows; ++row) {
        table.append_row({"Fixed", std::to_string(row * 10), std::to_string(row * 100), "2"});
    }
    return table;
}

TEST(HostileUnitFile, FieldCountsAndOddContentLoadWholeRowsOrSayWhereTheFileEnds) {
    struct Case {
        const char* name;
        std::string file;
        // The rows expected after the title row. When an error is expected too, these are the
        // complete rows read before the file ended, which must stay in the table.
        std::vector<AlertTable::Row> rows;
        std::string error;  // empty for a complete load
    };
    const std::string a_row = "\"Fixed\",\"30\",\"100\",\"2\"\r\n";
    const AlertTable::Row fixed = {"Fixed", "30", "100", "2"};
    std::string million_fields;
    for (int field = 0; field < 1000000; ++field) {
        million_fields += field == 0 ? "f" : ",f";
    }
    // Rows are made of every four fields, wherever the line ends fall, so four one-field lines are
    // one row and a blank line counts as one empty field. In the binary case the third field
    // starts at 0x0E and is 0x1E bytes long, which ends it just before the comma at 0x2C.
    const std::vector<Case> cases = {
        {"empty file", "", {}, ""},
        {"4 fields", a_row, {fixed}, ""},
        {"5 fields",
         a_row + "\"x\"\r\n",
         {fixed},
         "Incomplete row: the unit file 'mph.csv' ends inside row 2 (1 of its 4 fields)"},
        {"6 fields",
         a_row + "x,y",
         {fixed},
         "Incomplete row: the unit file 'mph.csv' ends inside row 2 (2 of its 4 fields)"},
        {"7 fields",
         a_row + "x,y,z\r\n",
         {fixed},
         "Incomplete row: the unit file 'mph.csv' ends inside row 2 (3 of its 4 fields)"},
        {"8 fields", a_row + a_row, {fixed, fixed}, ""},
        {"blank line at the end",
         a_row + "\r\n",
         {fixed},
         "Incomplete row: the unit file 'mph.csv' ends inside row 2 (1 of its 4 fields)"},
        {"lone CR line ends", "fixed\r30\r100\r2\r", {fixed}, ""},
        {"lone LF line ends", "fixed\n30\n100\n2\n", {fixed}, ""},
        {"NUL inside a type separates words",
         std::string("fi\0xed,30,100,2", 15),
         {{std::string("Fi\0Xed", 6), "30", "100", "2"}},
         ""},
        {"unclosed quote runs to the end",
         "\"Fixed,30,100,2\r\n",
         {},
         "Incomplete row: the unit file 'mph.csv' ends inside row 1 (1 of its 4 fields)"},
        {"one field of 50 MB",
         std::string(50 * kMegabyte, 'x'),
         {},
         "Incomplete row: the unit file 'mph.csv' ends inside row 1 (1 of its 4 fields)"},
        // Fields end at LF (0x0A), CR (0x0D) and the comma (0x2C); the tab before the LF is a
        // trailing blank; the double quote (0x22) inside an unquoted field is an ordinary byte.
        {"binary bytes",
         all_bytes(),
         {{all_bytes().substr(0, 9), all_bytes().substr(0x0B, 2), all_bytes().substr(0x0E, 0x1E),
           all_bytes().substr(0x2D)}},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempFolder folder;
        folder.write("mph.csv", c.file);
        AlertTable table;
        const std::optional<Failure> failure = load_unit_file(folder.path(), "mph", table);
        EXPECT_EQ(failure ? failure->description() : "", c.error);
        // The extra row is the title row. A mismatch has to stop the test, because the loop below
        // uses the table's row number to index the expected rows.
        ASSERT_EQ(table.row_count(), c.rows.size() + 1);
        for (std::size_t row = 1; row < table.row_count(); ++row) {
            for (std::size_t column = 0; column < kAlertColumnCount; ++column) {
                EXPECT_EQ(table.cell(row, static_cast<AlertColumn>(column)),
                          c.rows[row - 1][column]);
            }
        }
        // The titles follow the units name given to the load and must be there even when the file
        // is empty or ends inside a row.
        EXPECT_EQ(table.cell(0, AlertColumn::Speed), "Speed (MPH)");
        EXPECT_TRUE(read_bytes(folder / "mph.csv") == c.file);
    }
    // 1,000,000 fields on one line are 250,000 rows.
    testing::TempFolder folder;
    folder.write("mph.csv", million_fields);
    AlertTable table;
    EXPECT_FALSE(load_unit_file(folder.path(), "mph", table).has_value());
    // 1,000,000 / 4 = 250,000 data rows plus the title row.
    EXPECT_EQ(table.row_count(), 250001u);
    EXPECT_EQ(table.cell(250000, AlertColumn::Time), "f");
}

TEST(HostileUnitFile, MissingUnitFileIsNamedWithTheReason) {
    testing::TempFolder folder;
    // Starts with two rows in mph, so the checks at the end can tell a cleared table with new
    // titles from one that was left untouched.
    AlertTable table = table_of(2);
    const std::optional<Failure> failure = load_unit_file(folder.path(), "kph", table);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->description(), "File not found: cannot open '" +
                                          (folder / "kph.csv").string() +
                                          "': No such file or directory");
    EXPECT_EQ(table.row_count(), 1u);
    EXPECT_EQ(table.cell(0, AlertColumn::Distance), "Distance (Meters)");
}

TEST(HostileUnitFile, FailedSaveLeavesThePreviousUnitFileExactlyAsItWas) {
    struct Case {
        const char* name;
        rlim_t file_size_limit;  // RLIM_INFINITY: no full disk
        std::string program_subfolder;
        std::string error;  // "{}" stands for the unit file's path
    };
    // The 16 byte limit is below the size of a single row: the row in the previous file takes 24
    // bytes with its line end. The save of 40 rows thus fails inside its first row.
    const std::vector<Case> cases = {
        {"full disk", 16, "", "Write error: cannot write '{}': File too large"},
        {"program folder path through a regular file", RLIM_INFINITY, "blocker",
         "Access denied: cannot create '{}': Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempFolder folder;
        const std::string previous = "\"Fixed\",\"30\",\"100\",\"2\"\r\n";
        folder.write("mph.csv", previous);
        folder.write("blocker", "a regular file");
        std::optional<Failure> failure;
        {
            // The optional lets one case run under the limit and the other without it, while the
            // limit still ends with the block, before the files are checked. It is built in place
            // because FileSizeLimit cannot be copied.
            std::optional<FileSizeLimit> full_disk;
            if (c.file_size_limit != RLIM_INFINITY) {
                full_disk.emplace(c.file_size_limit);
            }
            failure = save_unit_file(folder / c.program_subfolder, "mph", table_of(40));
        }
        ASSERT_TRUE(failure.has_value());
        std::string error = c.error;
        // The message must name the unit file the user knows, not a temporary name used while
        // saving.
        error.replace(error.find("{}"), 2, (folder / c.program_subfolder / "mph.csv").string());
        EXPECT_EQ(failure->description(), error);
        EXPECT_EQ(read_bytes(folder / "mph.csv"), previous);
        EXPECT_EQ(folder.listing(), "blocker\nmph.csv\n");
    }
}

// ---------------------------------------------------------------------------------------------
// The settings file.

TEST(HostileSettingsFile, GarbageLeavesTheFirstStartSettings) {
    struct Case {
        const char* name;
        std::string file;
        WindowSettings expected;
    };
    // FF FE is the byte order mark of little-endian UTF-16; each ASCII character is then followed
    // by a zero byte. Read as single bytes, the names no longer match any setting.
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("units=kph\r\nalways=True\r\n")) {
        utf16 += c;
        utf16 += '\0';
    }
    std::string million_entries;
    for (int entry = 0; entry < 1000000; ++entry) {
        // Each entry is 10 bytes with its comma, so the 60,000 byte prefix holds 6,000 whole
        // entries. The last one has the odd index 5999 and sets kph. The full text also ends with
        // kph, so getting the first start settings for it shows that it was refused by size, not
        // parsed.
        million_entries += entry % 2 == 0 ? "units=mph," : "units=kph,";
    }
    // 60,000 bytes: still within what a settings file may be.
    const std::string many_entries = million_entries.substr(0, 60000);
    const WindowSettings first_start;
    WindowSettings kph;
    kph.units = "kph";
    kph.menu_mph = false;
    kph.menu_kph = true;
    // In the unclosed quote case the whole file is one field. Its value is the text between the
    // first and the second equals sign, so the units become "kph", a line end and "always".
    const std::vector<Case> cases = {
        {"binary bytes", all_bytes() + all_bytes(), first_start},
        {"saved as UTF-16", utf16, first_start},
        {"one field of 50 MB", std::string(50 * kMegabyte, 'u'), first_start},
        {"6,000 entries on one line, the last counts", many_entries, kph},
        {"1,000,000 entries: larger than any settings file", million_entries, first_start},
        {"unclosed quote swallows the rest", "\"units=kph\r\nalways=True\r\n",
         WindowSettings{"kph\r\nalways", true, false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempFolder folder;
        folder.write("settings.ini", c.file);
        WindowSettings settings;
        load_settings(folder.path(), settings);
        EXPECT_EQ(settings.units, c.expected.units);
        EXPECT_EQ(settings, c.expected);
    }
}

// A settings file can set any units text; one that holds a path names no unit file, so the
// table is neither read from nor written to anywhere outside the program folder.
TEST(HostileSettingsFile, UnitsTextHoldingAPathNeverReachesOutsideTheProgramFolder) {
    for (const std::string units : {"../x", "/tmp/x", "a/b", "a\\b", ".."}) {
        SCOPED_TRACE(units);
        testing::TempFolder folder;
        const fs::path program = folder / "program";
        // The subfolder exists so that "a/b" would lead to a real file. Without it the load would
        // fail anyway and the case would prove nothing.
        fs::create_directories(program / "a");
        // Bait lies where "../x" and "a/b" would lead. A load that followed the path would add a
        // row to the table, and a save would change these bytes.
        const std::string bait = "\"Bait\",\"30\",\"999\",\"1\"\r\n";
        folder.write("x.csv", bait);
        folder.write("program/a/b.csv", bait);
        // The file may already exist on the machine running the test, so its presence is compared
        // before and after instead of being expected to be absent.
        const bool tmp_x_existed = fs::exists("/tmp/x.csv");
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before load_settings reads it.
        std::ofstream(program / "settings.ini", std::ios::binary) << "units=" << units << "\r\n";

        WindowSettings settings;
        load_settings(program, settings);
        // The settings loader keeps the text as it stands; the refusal comes later, from the unit
        // file functions.
        EXPECT_EQ(settings.units, units);
        EXPECT_TRUE(settings.menu_mph);  // neither "mph" nor "kph": the marks stay

        AlertTable table = table_of(1);
        std::optional<Failure> loaded = load_unit_file(program, settings.units, table);
        ASSERT_TRUE(loaded.has_value());
        EXPECT_EQ(loaded->description(),
                  "Invalid units name: '" + units + "' names no unit file in the program folder");
        // The table held one data row before the load, so a count of 1 shows that the refused load
        // cleared it down to the titles.
        EXPECT_EQ(table.row_count(), 1u);

        std::optional<Failure> saved = save_unit_file(program, settings.units, table_of(1));
        ASSERT_TRUE(saved.has_value());
        EXPECT_EQ(saved->kind(), FailureKind::InvalidUnitsName);
        EXPECT_EQ(read_bytes(folder / "x.csv"), bait);
        EXPECT_EQ(read_bytes(program / "a" / "b.csv"), bait);
        EXPECT_EQ(fs::exists("/tmp/x.csv"), tmp_x_existed);

        // A units text that names no unit file does not stop the settings from being saved, and it
        // is written back unchanged.
        EXPECT_TRUE(save_settings(program, settings));
        EXPECT_EQ(read_bytes(program / "settings.ini"), "units=" + units + "\r\nalways=False\r\n");
        EXPECT_EQ(folder.listing(), "program\nx.csv\n");
    }
}

TEST(HostileSettingsFile, FailedSaveLeavesThePreviousSettingsFileAsItWas) {
    testing::TempFolder folder;
    const std::string previous = "units=kph\r\nalways=True\r\n";
    folder.write("settings.ini", previous);
    WindowSettings settings;
    // With 100 characters the units line alone is longer than the 16 bytes allowed below, so the
    // save is certain to meet the limit.
    settings.units = std::string(100, 'u');
    {
        FileSizeLimit full_disk(16);
        EXPECT_FALSE(save_settings(folder.path(), settings));
    }
    EXPECT_EQ(read_bytes(folder / "settings.ini"), previous);
    EXPECT_EQ(folder.listing(), "settings.ini\n");

    folder.write("blocker", "a regular file");
    // The second way to fail: the program folder is a regular file, so nothing can be created
    // beneath it, whichever user runs the test.
    EXPECT_FALSE(save_settings(folder / "blocker", settings));
    EXPECT_EQ(folder.listing(), "blocker\nsettings.ini\n");
}

}  // namespace
}  // namespace speedvane
