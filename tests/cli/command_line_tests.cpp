// The real program started as a script starts it, with no display: --help, --version,
// --convert and its exit statuses, and the program folder left as it was.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <csignal>

#include <cstring>
#include <functional>
#include <regex>

#include "support/fake_unit.h"
#include "support/gpi_decoder.h"
#include "support/mounted_volume.h"
#include "support/temp_folder.h"

// POSIX leaves this declaration to the program. It stands at global scope because inside namespace
// speedvane it would name a different variable, one that nothing defines.
extern char** environ;

namespace speedvane {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;

// What one run leaves for the checks. The defaults describe a run that never started or did not
// exit: -1 lies outside the 0 to 255 an exit status can have, so it matches no status that a test
// expects.
struct Finished {
    int status = -1;  // the exit status; -1 when the program did not exit normally
    int signal = 0;   // the signal that ended it, if one did
    std::string out;
    std::string err;
};

// How the program is started beyond its arguments.
struct Launch {
    // Standard output is a pipe whose reading end is closed, as with "| head -1" once head
    // has its line.
    bool closed_stdout = false;
    // Called with the program's process id while it runs.
    std::function<void(pid_t)> while_running;
};

// Runs the program in folder with the arguments; the environment is this test's without any
// display, so that a program that wanted one would fail.
Finished run_program(const fs::path& program, const fs::path& folder,
                     const std::vector<std::string>& arguments, const Launch& launch = {}) {
    // Files take the output rather than pipes, so the program cannot block on a full pipe while
    // this process sits in while_running or waitpid. Both are deleted before run_program returns,
    // so a listing of the folder taken afterwards shows just the lists and what the program left.
    // The names are fixed, so two runs at once in one folder would overwrite each other's output.
    const fs::path out_file = folder / ".stdout";
    const fs::path err_file = folder / ".stderr";
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        // rfind with position 0 matches at the start alone: "DISPLAY=:0" is dropped, while
        // "MY_DISPLAY=1" stays. QT_QPA_PLATFORM goes as well, because a platform such as offscreen
        // would let the window open with no display at all.
        if (variable.rfind("DISPLAY=", 0) != 0 && variable.rfind("WAYLAND_DISPLAY=", 0) != 0 &&
            variable.rfind("QT_QPA_PLATFORM=", 0) != 0) {
            environment.push_back(variable);
        }
    }
    // execve takes arrays of plain pointers ended by a null one. These point into the strings of
    // environment, so that vector must not grow or change until the program is started, and the
    // loop has to go by reference: pointers into copies would dangle.
    std::vector<char*> env_pointers;
    env_pointers.reserve(environment.size() + 1);
    for (std::string& variable : environment) {
        env_pointers.push_back(variable.data());
    }
    env_pointers.push_back(nullptr);
    // The first word is both argv[0] and the path given to execve. The child changes its folder
    // before that call, so a relative path would be looked up from folder, not from where the test
    // runs.
    std::vector<std::string> words = {program.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    // Made before the fork so that both processes hold its ends. Without closed_stdout the two
    // stay -1 and are not used.
    int closed_pipe[2] = {-1, -1};
    if (launch.closed_stdout && ::pipe(closed_pipe) != 0) {
        // The default result has status -1, so the test that asked for the run fails on its
        // status.
        return {};
    }
    // Everything the program is started with has been built by now, so the child has little left
    // to do but system calls. It leaves through _exit, not exit or return: this copy of the test
    // process must neither run the exit handlers nor flush buffered test output a second time.
    const pid_t child = ::fork();
    if (child == 0) {
        // Created even when standard output is the closed pipe, so that reading out_file at the
        // end finds an empty file in that case.
        int out = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (launch.closed_stdout) {
            ::close(closed_pipe[0]);
            // With its reading end closed here and in the parent, the pipe has no reader left, and
            // a write to it raises SIGPIPE or fails with EPIPE.
            out = closed_pipe[1];
        }
        const int err = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Standard input is at its end from the start, so the program cannot take anything from
        // the terminal of whoever runs the tests.
        const int none = ::open("/dev/null", O_RDONLY);
        // Changing into folder is what lets the tests name their lists plainly, as in "A.csv".
        // Status 127, which shells use for a command that could not be started, is expected by no
        // test, so a failed start cannot pass for a result.
        if (out < 0 || err < 0 || none < 0 || ::chdir(folder.c_str()) != 0) {
            ::_exit(127);
        }
        // A program that hangs (reading a pipe without a writer) ends after a while; the
        // alarm stays set across execve.
        ::alarm(60);
        ::dup2(none, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        ::execve(argv[0], argv.data(), env_pointers.data());
        ::_exit(127);
    }
    // The parent's own copies have to go as well: as long as it held the reading end, the pipe
    // would count as read and the program's writes would succeed.
    if (launch.closed_stdout) {
        ::close(closed_pipe[0]);
        ::close(closed_pipe[1]);
    }
    // This comes before waitpid, so the process id still belongs to the child even if it has
    // already ended: an unreaped child keeps its number, and a signal sent from the callback
    // cannot reach a stranger.
    if (child > 0 && launch.while_running) {
        launch.while_running(child);
    }
    Finished finished;
    int wait_status = 0;
    // Just one of the two fields is set. A program stopped by the alarm, for example, gives signal
    // SIGALRM and leaves status at -1.
    if (child > 0 && ::waitpid(child, &wait_status, 0) == child) {
        if (WIFEXITED(wait_status)) {
            finished.status = WEXITSTATUS(wait_status);
        } else if (WIFSIGNALED(wait_status)) {
            finished.signal = WTERMSIG(wait_status);
        }
    }
    // Read after waitpid, when the program has ended and written all it is going to write.
    finished.out = read_bytes(out_file);
    finished.err = read_bytes(err_file);
    fs::remove(out_file);
    fs::remove(err_file);
    return finished;
}

// A speed of 30 has the distance 100, an unknown speed 250. The type "Fixed" is looked for in the
// title of the list, which is why the lists compared with golden files are called Fixed.csv.
constexpr const char* kMphTable =
    "\"Fixed\",\"30\",\"100\",\"2\"\r\n\"Fixed\",\"Unknown\",\"250\",\"\"\r\n";
// Both lines say the opposite of what the worked example's test asks for with --units mph and
// --standard, so an ignored option changes the result. There is no gpi line, and a run without
// --gpi is expected to write no GPI file.
constexpr const char* kSettings = "units=kph\r\nalways=True\r\n";
// One comment line and three points, one of them without a name. The status lines expected for
// this list say "4 Items", so the comment line is counted too.
constexpr const char* kWorkedExample =
    "; speed cameras\r\n"
    "-0.1234,51.5678,Camera@30,On the bridge\r\n"
    "-0.2000,51.6000,Junction\r\n"
    "-0.3000,51.7000\r\n";

// The program in a folder of its own, beside the settings file and the unit files it reads.
class CommandLineTest : public ::testing::Test {
  protected:
    // The executable is copied so that its own folder is one the test controls. kph.csv and the
    // icon are the delivered files, while mph.csv and settings.ini are written here with known
    // contents. The bytes of kph.csv are kept for the comparison after the run.
    CommandLineTest() {
        fs::copy_file(SPEEDVANE_EXECUTABLE, program / "speedvane");
        program.write("mph.csv", kMphTable);
        fs::copy_file(fs::path(SPEEDVANE_DATA_DIR) / "kph.csv", program / "kph.csv");
        fs::copy_file(fs::path(SPEEDVANE_DATA_DIR) / "speed-camera.bmp",
                      program / "speed-camera.bmp");
        program.write("settings.ini", kSettings);
        kph_table = read_bytes(program / "kph.csv");
    }
    // The working folder is lists, not the program's folder, so the settings and tables can only
    // be found from where the executable lies.
    Finished run(const std::vector<std::string>& arguments, const Launch& launch = {}) {
        return run_program(program / "speedvane", lists.path(), arguments, launch);
    }
    // The listing catches a file added or lost, such as a forgotten temporary file; the settings
    // and both tables are also compared byte by byte. It expects kSettings in settings.ini, so a
    // test that writes other settings has to compare that file itself.
    void expect_program_folder_unchanged() {
        EXPECT_EQ(program.listing(),
                  "kph.csv\nmph.csv\nsettings.ini\nspeed-camera.bmp\nspeedvane\n");
        EXPECT_EQ(read_bytes(program / "settings.ini"), kSettings);
        EXPECT_EQ(read_bytes(program / "mph.csv"), kMphTable);
        EXPECT_EQ(read_bytes(program / "kph.csv"), kph_table);
    }

    // Two separate folders, made anew for each test, so that each listing can be compared as a
    // whole.
    testing::TempFolder program;
    testing::TempFolder lists;
    std::string kph_table;
};

TEST_F(CommandLineTest, HelpAndVersionNeedNoDisplay) {
    const Finished help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    // A result of 0 means that the text begins with the usage line; what follows is free to change
    // apart from the options looked for below.
    EXPECT_EQ(help.out.rfind("Usage: speedvane [options] [FILE...]\n", 0), 0u) << help.out;
    for (const char* option : {"--convert", "--units <mph|kph>", "--always-shown", "--standard",
                               "--gpi", "--no-gpi", "--version"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(help.out.find("-platform"), std::string::npos) << "Qt's own options stay hidden";
    EXPECT_EQ(help.err, "");

    const Finished version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "Speedvane " + std::to_string(SPEEDVANE_VERSION_MAJOR) + "." +
                               std::to_string(SPEEDVANE_VERSION_MINOR) + "." +
                               std::to_string(SPEEDVANE_VERSION_REVISION) + "\n");
    // The check above would pass with whatever numbers the build defines. This literal has to be
    // raised together with them.
    EXPECT_EQ(version.out, "Speedvane 1.1.2\n");
    EXPECT_EQ(version.err, "");
    expect_program_folder_unchanged();
}

// The manual page, the package's changelog and the metainfo give the version --version shows.
TEST_F(CommandLineTest, EveryPlaceGivesTheOneVersion) {
    const Finished version = run({"--version"});
    // An ASSERT, because substr(10) below throws on output shorter than ten characters.
    ASSERT_EQ(version.out.rfind("Speedvane ", 0), 0u);
    // Cuts the ten characters of "Speedvane " from the front and the newline from the end:
    // "Speedvane 1.1.2\n" has 16 characters, and 16 - 11 leaves the five of "1.1.2".
    const std::string shown = version.out.substr(10, version.out.size() - 11);
    const std::string manual = read_bytes(fs::path(SPEEDVANE_SOURCE_DIR) / "packaging/speedvane.1");
    // The whole first line is compared, so the month in the manual page and the one here have to
    // be changed together.
    EXPECT_EQ(manual.substr(0, manual.find('\n')),
              ".TH SPEEDVANE 1 \"December 2026\" \"Speedvane " + shown + "\" \"User Commands\"");
    const std::string changelog = read_bytes(fs::path(SPEEDVANE_PACKAGING_DIR) / "changelog");
    // Only the top entry counts: a changelog of this kind has the newest version first.
    EXPECT_EQ(changelog.rfind("speedvane (" + shown + ") ", 0), 0u) << changelog;
    const std::string metainfo =
        read_bytes(fs::path(SPEEDVANE_PACKAGING_DIR) / "org.example.Speedvane.metainfo.xml");
    // The tag is left open after the version, so that further attributes such as a date may follow
    // it.
    EXPECT_NE(metainfo.find("<release version=\"" + shown + "\""), std::string::npos);
}

TEST_F(CommandLineTest, WorkedExampleConvertsToTheGoldenFile) {
    lists.write("Fixed.csv", kWorkedExample);
    // The settings file says kph and Always Shown; the options say otherwise for this run.
    const Finished run_result = run({"--convert", "--units", "mph", "--standard", "Fixed.csv"});

    EXPECT_EQ(run_result.status, 0) << run_result.err;
    // Compared byte by byte, so a changed line ending or number format fails as surely as a wrong
    // distance.
    EXPECT_EQ(read_bytes(lists / "Fixed.gpx"),
              read_bytes(fs::path(SPEEDVANE_GOLDEN_DIR) / "worked_example_standard.gpx"));
    // A converted list keeps its bytes and gets ".old" added to its name.
    EXPECT_EQ(read_bytes(lists / "Fixed.csv.old"), kWorkedExample);
    // The times differ from run to run and may be any text within their line. regex_match has to
    // cover the whole output, so one extra status line fails the test.
    const std::regex status_lines(
        "Started converting at [^\n]+\\.\\.\\.\n"
        "\n"
        "Converted 'Fixed.csv' - 4 Items\n"
        "\n"
        "Finished converting at [^\n]+\\.\n");
    EXPECT_TRUE(std::regex_match(run_result.out, status_lines)) << run_result.out;
    EXPECT_EQ(run_result.err, "");
    expect_program_folder_unchanged();
}

struct ExitCase {
    // Also the end of the test's name, so it may hold letters, digits and underscores only and
    // must differ from case to case.
    const char* name;
    std::vector<std::string> arguments;
    int status;
    // Status 2: the whole first line of standard error. Otherwise a part of standard error.
    const char* error;
    // Googletest finds this by its name and prints the case with it; otherwise a failure would
    // show the raw bytes of the struct.
    friend void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }
};

class ExitStatusTest : public CommandLineTest, public ::testing::WithParamInterface<ExitCase> {};

// Status 0 means that all went well, 1 that something could not be converted, 2 that the command
// line itself was wrong. The three lists are there in each case, so a wrong command line that
// names A.csv would leave traces in the folder if the conversion began before the arguments were
// checked.
TEST_P(ExitStatusTest, StatusTellsHowTheRunWent) {
    const ExitCase& c = GetParam();
    lists.write("A.csv", kWorkedExample);
    lists.write("B.csv", kWorkedExample);
    lists.write("Bad.csv", "1,2\r\n\r\n");

    const Finished finished = run(c.arguments);

    EXPECT_EQ(finished.status, c.status) << finished.err;
    if (c.status == 2) {
        // One line naming the option, then the pointer to the help, as command-line tools do.
        EXPECT_EQ(finished.err,
                  "speedvane: " + std::string(c.error) + "\nTry 'speedvane --help'\n");
        EXPECT_EQ(finished.out, "");
        EXPECT_EQ(lists.listing(), "A.csv\nB.csv\nBad.csv\n") << "nothing converted";
    } else {
        // An empty text is found at position 0 of any other, so all_converted sets no condition on
        // standard error here.
        EXPECT_NE(finished.err.find(c.error), std::string::npos) << finished.err;
    }
    expect_program_folder_unchanged();
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ExitStatusTest,
    ::testing::Values(
        ExitCase{"all_converted", {"--convert", "A.csv", "B.csv"}, 0, ""},
        ExitCase{"one_failing",
                 {"--convert", "A.csv", "Bad.csv", "B.csv"},
                 1,
                 "Error : Subscript out of range in line 2 of 'Bad.csv': line 2 is blank: delete "
                 "it\n"},
        ExitCase{"missing_file", {"--convert", "Missing.csv"}, 1, "Error : File not found"},
        ExitCase{"unknown_option", {"--convert", "--fast", "A.csv"}, 2, "unknown option '--fast'"},
        ExitCase{"unknown_single_dash_option", {"-x", "A.csv"}, 2, "unknown option '-x'"},
        ExitCase{"no_files", {"--convert"}, 2, "--convert needs at least one file"},
        ExitCase{"units_other_than_mph_or_kph",
                 {"--convert", "--units", "MPH", "A.csv"},
                 2,
                 "--units takes mph or kph, not 'MPH'"},
        ExitCase{"units_without_a_value",
                 {"--convert", "A.csv", "--units"},
                 2,
                 "option '--units' needs a value (mph|kph)"},
        ExitCase{"units_twice",
                 {"--convert", "--units=kph", "--units", "mph", "A.csv"},
                 2,
                 "--units is given more than once"},
        ExitCase{"value_for_a_flag",
                 {"--convert", "--gpi=yes", "A.csv"},
                 2,
                 "option '--gpi' takes no value"},
        ExitCase{"both_alert_types",
                 {"--convert", "--always-shown", "--standard", "A.csv"},
                 2,
                 "--always-shown and --standard exclude each other"},
        ExitCase{"choice_without_convert",
                 {"--units", "kph", "A.csv"},
                 2,
                 "--units is an option of --convert"},
        ExitCase{"gpi_and_no_gpi",
                 {"--convert", "--gpi", "--no-gpi", "A.csv"},
                 2,
                 "--gpi and --no-gpi exclude each other"},
        ExitCase{"gpi_without_convert", {"--gpi", "A.csv"}, 2, "--gpi is an option of --convert"},
        // The window's toolkit would take A.csv as the value of its --display: with --convert
        // every argument is the program's own, so nothing is converted rather than only B.csv.
        ExitCase{"toolkit_option_with_convert",
                 {"--convert", "--display", "A.csv", "B.csv"},
                 2,
                 "--display is an option of the window, not of --convert"},
        ExitCase{"toolkit_option_before_convert",
                 {"-style", "A.csv", "--convert", "B.csv"},
                 2,
                 "-style is an option of the window, not of --convert"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandLineTest, WindowWithoutADisplaySaysSoAndTouchesNothing) {
    lists.write("A.csv", kWorkedExample);
    // No arguments, a list, and a display named by option. The last one gets past the filter on
    // the environment, and it counts on no display server answering at :98.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, {"A.csv"}, {"--display", ":98", "A.csv"}}) {
        const Finished finished = run(arguments);
        EXPECT_EQ(finished.status, 1);
        EXPECT_EQ(finished.err,
                  "Speedvane needs a display for its window; use --convert to convert without "
                  "one\n");
        EXPECT_EQ(finished.out, "");
    }
    // Checked after all three starts: the list given without --convert was neither renamed nor
    // converted.
    EXPECT_EQ(lists.listing(), "A.csv\n");
    expect_program_folder_unchanged();
}

TEST_F(CommandLineTest, FilesAfterTheEndOfOptionsMayBeginWithADash) {
    lists.write("-A.csv", kWorkedExample);
    // Without the "--" the name would be read as an option and refused, as "-x" is in
    // ExitStatusTest.
    const Finished finished = run({"--convert", "--", "-A.csv"});
    EXPECT_EQ(finished.status, 0) << finished.err;
    EXPECT_EQ(lists.listing(), "-A.csv.old\n-A.gpx\n");
}

TEST_F(CommandLineTest, GpiOptionWritesAGpiFileBesideEachGpxFile) {
    lists.write("A.csv", kWorkedExample);
    lists.write("B.csv", kWorkedExample);
    const Finished with_gpi = run({"--convert", "--gpi", "A.csv"});
    EXPECT_EQ(with_gpi.status, 0) << with_gpi.err;
    EXPECT_EQ(with_gpi.out.find("icon"), std::string::npos) << with_gpi.out;
    const testing::DecodedGpi gpi = testing::GpiDecoder(read_bytes(lists / "A.gpi")).decode();
    EXPECT_EQ(gpi.signature, "GRMREC00");
    // Has to stop the test when it fails, because the next check reads the first area.
    ASSERT_FALSE(gpi.areas.empty());
    // The list has "Camera@30"; the point's name in the GPI file comes without the speed tag.
    EXPECT_EQ(gpi.areas[0].points[0].name, "Camera");
    // The delivered icon beside the unit files.
    ASSERT_TRUE(gpi.has_bitmap);
    EXPECT_EQ(gpi.bitmap.width, 22);

    // Without the option the window's choice holds: unchecked in this settings file.
    const Finished without = run({"--convert", "B.csv"});
    EXPECT_EQ(without.status, 0) << without.err;
    // B.gpi is missing from the listing, and A.gpi is still there from the first run.
    EXPECT_EQ(lists.listing(), "A.csv.old\nA.gpi\nA.gpx\nB.csv.old\nB.gpx\n");
    expect_program_folder_unchanged();
}

// A script converting lists one by one starts the program many times a second: each GPI file
// still gets a creation time of its own, later than those already in the folder.
TEST_F(CommandLineTest, RunsWithinOneSecondGiveEachGpiFileItsOwnCreationTime) {
    // Reads the creation time, four bytes from offset 16 with the lowest first. The loop starts at
    // the highest: bytes 78 56 34 12 (hex) give 0x12, 0x1234, 0x123456 and then 0x12345678. The
    // cast to unsigned char matters, since a byte from 0x80 up could otherwise extend its sign
    // over the bits above it. The size check is an EXPECT because an ASSERT cannot be used in a
    // function that returns a value.
    auto created = [&](const char* name) {
        const std::string gpi = read_bytes(lists / name);
        EXPECT_GE(gpi.size(), 20u);
        std::uint32_t time = 0;
        for (int i = 3; i >= 0; --i) {
            time = time << 8 | static_cast<unsigned char>(gpi[16 + i]);
        }
        return time;
    };
    const char* const names[] = {"A.csv", "B.csv", "C.csv"};
    // Three separate processes, so nothing kept in memory can tell one run of the time the one
    // before it used.
    for (const char* name : names) {
        lists.write(name, kWorkedExample);
        const Finished finished = run({"--convert", "--gpi", name});
        ASSERT_EQ(finished.status, 0) << finished.err;
    }
    // Strictly less: two files with the same second fail.
    EXPECT_LT(created("A.gpi"), created("B.gpi"));
    EXPECT_LT(created("B.gpi"), created("C.gpi"));
    // Within one run, too, however fast it goes.
    for (const char* name : names) {
        // The runs above renamed the lists to ".old", so they have to be written again.
        lists.write(name, kWorkedExample);
    }
    // Taken now because the next run replaces C.gpi. It is the latest time in the folder, and even
    // the first file of that run has to come after it.
    const std::uint32_t before = created("C.gpi");
    ASSERT_EQ(run({"--convert", "--gpi", "A.csv", "B.csv", "C.csv"}).status, 0);
    EXPECT_LT(before, created("A.gpi"));
    EXPECT_LT(created("A.gpi"), created("B.gpi"));
    EXPECT_LT(created("B.gpi"), created("C.gpi"));
}

TEST_F(CommandLineTest, OneFailingListStillLetsTheOthersConvertAndLogs) {
    lists.write("A.csv", kWorkedExample);
    lists.write("Bad.csv", "1,2\r\n\r\n");
    lists.write("B.csv", kWorkedExample);
    const Finished finished = run({"--convert", "A.csv", "Bad.csv", "B.csv"});
    EXPECT_EQ(finished.status, 1);
    // With several lists there is a line for the number at the start and a tally at the end.
    // Standard output gives the short reason for the failure; the full one with its advice goes to
    // standard error.
    const std::regex status_lines(
        "Started converting at [^\n]+\\.\\.\\.\n\n"
        "Converting 3 files \\.\\.\\.\n"
        "Converted 'A.csv' - 4 Items\n"
        "Not converted 'Bad.csv': Subscript out of range in line 2\n"
        "Converted 'B.csv' - 4 Items\n"
        "2 of 3 lists converted\n\n"
        "Finished converting at [^\n]+\\.\n");
    EXPECT_TRUE(std::regex_match(finished.out, status_lines)) << finished.out;
    EXPECT_EQ(
        finished.err,
        "Error : Subscript out of range in line 2 of 'Bad.csv': line 2 is blank: delete it\n");
    // The failed list keeps its name and leaves no GPX file, while the one after it is converted
    // as usual.
    EXPECT_EQ(lists.listing(), "A.csv.old\nA.gpx\nB.csv.old\nB.gpx\nBad.csv\n");
}

// Lists whose outputs or names are not what they seem: each run checks its exit status, its
// messages and every file left in the folder (lists, ".old" files, GPX and GPI files, and no
// temporary or lock file).
struct UnsafeCase {
    const char* name;
    // Fills the folder of lists before the program starts.
    std::function<void(const testing::TempFolder&)> prepare;
    std::vector<std::string> arguments;
    int status;
    const char* out;    // a part of standard output; "" for any
    const char* error;  // a part of standard error; "" for none at all
    // The complete folder after the run, in the order in which listing() gives it.
    const char* listing;
    // Looks into the files once the listing has been compared. Empty by default, so a case that
    // needs no more than the listing leaves it out.
    std::function<void(const testing::TempFolder&)> check = {};
    friend void PrintTo(const UnsafeCase& c, std::ostream* os) { *os << c.name; }
};

class UnsafeListTest : public CommandLineTest, public ::testing::WithParamInterface<UnsafeCase> {};

TEST_P(UnsafeListTest, RefusedOrConvertedWithEveryFileAccountedFor) {
    const UnsafeCase& c = GetParam();
    c.prepare(lists);
    const Finished finished = run(c.arguments);
    EXPECT_EQ(finished.status, c.status) << finished.err;
    EXPECT_NE(finished.out.find(c.out), std::string::npos) << finished.out;
    // The empty case is handled apart because find("") succeeds on any text and would let every
    // message through.
    if (*c.error == '\0') {
        EXPECT_EQ(finished.err, "");
    } else {
        EXPECT_NE(finished.err.find(c.error), std::string::npos) << finished.err;
    }
    // Tested for each case, though it matters most for the names that hold an escape character
    // themselves.
    EXPECT_EQ(finished.out.find('\x1b'), std::string::npos) << "no raw ESC on the terminal";
    EXPECT_EQ(finished.err.find('\x1b'), std::string::npos) << "no raw ESC on the terminal";
    EXPECT_EQ(lists.listing(), c.listing);
    // Calling an empty std::function throws, so a case without a check is skipped here.
    if (c.check) {
        c.check(lists);
    }
    expect_program_folder_unchanged();
}

// A point unlike any in the worked example, so the contents of a file tell which of the two lists
// it came from.
constexpr const char* kOtherList = "-5.5,50.5,Other@30\r\n";

INSTANTIATE_TEST_SUITE_P(
    Lists, UnsafeListTest,
    ::testing::Values(
        UnsafeCase{"two_lists_one_output_name",
                   [](const testing::TempFolder& f) {
                       f.write("Fixed.csv", kWorkedExample);
                       // Both titles are "Fixed", so both lists would write Fixed.gpx and
                       // Fixed.gpi. The first one given wins; the second is refused and keeps its
                       // name and contents.
                       f.write("Fixed.txt", kOtherList);
                   },
                   {"--convert", "--gpi", "Fixed.csv", "Fixed.txt"},
                   1,
                   "Converted 'Fixed.csv' - 4 Items",
                   "Error : File already exists: 'Fixed.gpx' was written from 'Fixed.csv' in "
                   "this run: give 'Fixed.txt' another name and convert it again\n",
                   "Fixed.csv.old\nFixed.gpi\nFixed.gpx\nFixed.txt\n",
                   [](const testing::TempFolder& f) {
                       // "Camera@30" stands in Fixed.csv alone; if Fixed.txt had replaced the
                       // output, "Other@30" would be here.
                       EXPECT_NE(read_bytes(f / "Fixed.gpx").find("Camera@30"), std::string::npos);
                       // Shown without the speed tag, which its speed alert carries.
                       EXPECT_NE(read_bytes(f / "Fixed.gpi").find("Camera"), std::string::npos);
                       EXPECT_EQ(read_bytes(f / "Fixed.txt"), kOtherList);
                   }},
        UnsafeCase{"two_lists_one_output_name_without_gpi",
                   [](const testing::TempFolder& f) {
                       f.write("Fixed.csv", kWorkedExample);
                       // Given as "./Fixed.txt" this time: the clash has to be noticed although
                       // the two paths are spelled differently, and the message leaves out the
                       // "./".
                       f.write("Fixed.txt", kOtherList);
                   },
                   {"--convert", "Fixed.csv", "./Fixed.txt"},
                   1,
                   "Converted 'Fixed.csv' - 4 Items",
                   "Error : File already exists: 'Fixed.gpx' was written from 'Fixed.csv' in "
                   "this run: give 'Fixed.txt' another name and convert it again\n",
                   "Fixed.csv.old\nFixed.gpx\nFixed.txt\n"},
        UnsafeCase{"a_pipe_without_a_writer",
                   [](const testing::TempFolder& f) {
                       // Opening a pipe for reading waits until a writer comes. A program that did
                       // so would be ended by the alarm, and the run would show a signal in place
                       // of status 1. A failed ASSERT leaves this function only; the run still
                       // follows.
                       ASSERT_EQ(::mkfifo((f / "Pipe.csv").c_str(), 0600), 0);
                   },
                   {"--convert", "Pipe.csv"},
                   1,
                   "",
                   "Error : Invalid argument: 'Pipe.csv' is not a regular file: save the points "
                   "into a file and convert that\n",
                   "Pipe.csv\n"},
        UnsafeCase{"a_link_to_a_device",
                   [](const testing::TempFolder& f) {
                       // Reading /dev/zero would never come to an end, and /dev/stdin is /dev/null
                       // under run_program. Both names are links, so the refusal has to go by what
                       // the link leads to.
                       std::filesystem::create_symlink("/dev/zero", f / "Zero.csv");
                       std::filesystem::create_symlink("/dev/stdin", f / "Input.csv");
                   },
                   {"--convert", "Zero.csv", "Input.csv"},
                   1,
                   "",
                   "Error : Invalid argument: 'Zero.csv' is not a regular file: save the points "
                   "into a file and convert that\n"
                   "Error : Invalid argument: 'Input.csv' is not a regular file: save the points "
                   "into a file and convert that\n",
                   "Input.csv\nZero.csv\n"},
        UnsafeCase{"a_name_that_is_not_utf8",
                   [](const testing::TempFolder& f) {
                       // The byte e9 on its own is not valid UTF-8. The second list has the
                       // replacement character U+FFFD in its place, which is what a lossy
                       // conversion to text would make of it: a program that opened the converted
                       // name would take the wrong list. In messages the byte appears in octal, e9
                       // being 351.
                       f.write("Fixed caf\xe9.csv", kWorkedExample);
                       f.write("Fixed caf\xef\xbf\xbd.csv", kOtherList);
                   },
                   {"--convert", "Fixed caf\xe9.csv"},
                   0,
                   "Converted 'Fixed caf\\351.csv' - 4 Items\n",
                   "",
                   "Fixed caf\xe9.csv.old\nFixed caf\xe9.gpx\nFixed caf\xef\xbf\xbd.csv\n",
                   [](const testing::TempFolder& f) {
                       EXPECT_EQ(read_bytes(f / "Fixed caf\xef\xbf\xbd.csv"), kOtherList);
                   }},
        UnsafeCase{
            "a_missing_name_that_is_not_utf8",
            [](const testing::TempFolder& f) { f.write("Fixed caf\xef\xbf\xbd.csv", kOtherList); },
            {"--convert", "Fixed caf\xe9.csv"},
            1,
            "",
            "Error : File not found: 'Fixed caf\\351.csv'",
            "Fixed caf\xef\xbf\xbd.csv\n"},
        UnsafeCase{
            "control_characters_in_a_name",
            [](const testing::TempFolder& f) {
                // Printed raw, the name would turn the terminal's text red; the message has to
                // show the escape character as \033.
                f.write("Red\x1b[31mlight.csv", kWorkedExample);
                // A real tab and a real backslash. The message shows them as \t and as a doubled
                // backslash, so that a backslash in a name cannot be taken for the start of an
                // escape.
                f.write("Tab\tand\\.csv", "1,2\r\n\r\n");
            },
            {"--convert", "Red\x1b[31mlight.csv", "Tab\tand\\.csv"},
            1,
            "Converted 'Red\\033[31mlight.csv' - 4 Items\n",
            "Error : Subscript out of range in line 2 of 'Tab\\tand\\\\.csv': line 2 is blank: "
            "delete it\n",
            "Red\x1b[31mlight.csv.old\nRed\x1b[31mlight.gpx\nTab\tand\\.csv\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandLineTest, TheGpiMarkStandsOnItsOwnLine) {
    // gpi=True makes the run write Fixed.gpi without --gpi. The bare "units" after it has no value
    // and must not disturb that choice.
    const std::string settings = "units=kph\r\nalways=True\r\ngpi=True\r\nunits\r\n";
    program.write("settings.ini", settings);
    lists.write("Fixed.csv", kWorkedExample);
    const Finished finished = run({"--convert", "--units", "mph", "Fixed.csv"});
    EXPECT_EQ(finished.status, 0) << finished.err;
    EXPECT_EQ(lists.listing(), "Fixed.csv.old\nFixed.gpi\nFixed.gpx\n");
    // The odd last line is still there too: --units mph holds for the run and is not saved.
    EXPECT_EQ(read_bytes(program / "settings.ini"), settings);
    program.write("settings.ini", kSettings);
}

// A list of n points of the worked example's kind, large enough to take a while.
std::string long_list(int points) {
    std::string list;
    // Each line is 56 bytes long with its line ending, so the string is allocated once: 400000
    // points take 22,400,000 bytes.
    list.reserve(static_cast<std::size_t>(points) * 56);
    for (int point = 0; point < points; ++point) {
        list += "-0.1234,51.5678,Camera@30,On the bridge over the river\r\n";
    }
    return list;
}

// A closed standard output ("| head -1") never ends the program inside a list: every list is
// converted whole, and the exit status says that output was lost.
TEST_F(CommandLineTest, AClosedStandardOutputLosesTheStatusLinesAndNoList) {
    lists.write("Fixed.csv", long_list(20000));
    lists.write("Fixed-more.csv", kWorkedExample);
    Launch launch;
    launch.closed_stdout = true;
    const Finished finished = run({"--convert", "--gpi", "Fixed.csv", "Fixed-more.csv"}, launch);
    // SIGPIPE ends a program that does nothing about it, so 0 here shows that the lost output was
    // dealt with inside the program.
    EXPECT_EQ(finished.signal, 0) << "ended by " << sigdescr_np(finished.signal);
    EXPECT_EQ(finished.status, 1);
    EXPECT_EQ(finished.err,
              "Error : Write error: the status lines could not all be written to standard "
              "output\n");
    // Both lists have all their files although the status is 1.
    EXPECT_EQ(lists.listing(),
              "Fixed-more.csv.old\nFixed-more.gpi\nFixed-more.gpx\nFixed.csv.old\nFixed.gpi\n"
              "Fixed.gpx\n");
    expect_program_folder_unchanged();
}

// A stop signal in the middle of a list: the program removes its temporary files, leaves
// every other file as it was, says which list was stopped and exits with 128 + the signal's
// number; the lists after it are not touched.
class StopSignalTest : public CommandLineTest, public ::testing::WithParamInterface<int> {};

TEST_P(StopSignalTest, StopsWithoutATraceAndSaysWhichList) {
    const int signal = GetParam();
    // About 22 MB, so that the conversion lasts long enough for the poll below to find it at work.
    const std::string big = long_list(400000);
    lists.write("Fixed.csv", big);
    // Outputs of an earlier run, which a finished conversion would have replaced.
    lists.write("Fixed.gpx", "earlier GPX");
    lists.write("Fixed.gpi", "earlier GPI");
    lists.write("Later.csv", kWorkedExample);
    Launch launch;
    bool signalled = false;
    // Called by run_program between the start and the wait. It looks up to 20000 times with 500
    // microseconds between looks, at least ten seconds in all, and stops at the first temporary
    // file. signalled becomes true only if kill succeeded.
    launch.while_running = [&](pid_t pid) {
        // Once the temporary files exist the list is under way; the signal comes then.
        for (int wait = 0; wait < 20000 && !signalled; ++wait) {
            for (const auto& entry : fs::directory_iterator(lists.path())) {
                if (entry.path().filename().string().ends_with(".tmp")) {
                    signalled = ::kill(pid, signal) == 0;
                    break;
                }
            }
            ::usleep(500);
        }
    };
    const Finished finished = run({"--convert", "--gpi", "Fixed.csv", "Later.csv"}, launch);
    // If no temporary file was seen, the run was not interrupted and the checks below would say
    // nothing about stopping.
    ASSERT_TRUE(signalled);
    EXPECT_EQ(finished.signal, 0) << "ended by " << sigdescr_np(finished.signal);
    // 130 for SIGINT, 143 for SIGTERM and 129 for SIGHUP: the program exits by itself with that
    // status rather than dying of the signal.
    EXPECT_EQ(finished.status, 128 + signal);
    EXPECT_EQ(finished.err, std::string("Error : Stopped by SIG") + sigabbrev_np(signal) +
                                ": 'Fixed.csv' was not converted and its files are as they were\n");
    // No ".tmp" and no ".old" file: neither list was renamed.
    EXPECT_EQ(lists.listing(), "Fixed.csv\nFixed.gpi\nFixed.gpx\nLater.csv\n");
    EXPECT_EQ(read_bytes(lists / "Fixed.gpx"), "earlier GPX");
    EXPECT_EQ(read_bytes(lists / "Fixed.gpi"), "earlier GPI");
    // EXPECT_EQ would print both texts on a failure, 22 MB each.
    EXPECT_TRUE(read_bytes(lists / "Fixed.csv") == big);
    expect_program_folder_unchanged();
}

// sigabbrev_np gives the name without its "SIG", so the tests end in INT, TERM and HUP.
INSTANTIATE_TEST_SUITE_P(Signals, StopSignalTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// A unit on a real volume (a tmpfs mounted at a folder whose name has a blank), found by the
// program through the kernel's mount table and written to by it. Mounting needs root.
TEST_F(CommandLineTest, ListsAMountedUnitAndSendsAConvertedListsGpiToIt) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "mounting a test volume needs root";
    }
    // The blank is there on purpose: the kernel's mount table writes it as \040, and the program
    // has to turn it back to find the folder.
    const fs::path root = lists / "media/MY GARMIN";
    // A local object, so it is destroyed before the fixture's lists folder, inside which the
    // volume is mounted.
    testing::MountedVolume volume(root, 512);
    if (!volume.mounted()) {
        GTEST_SKIP() << "the system refused to mount a tmpfs: " << volume.error();
    }
    testing::make_fake_unit(root, testing::device_xml("nüvi 2597", "Garmin/POI"));
    // The unit's files before anything is sent, for the comparison after the run.
    const std::string outside = testing::tree_listing(root);

    const Finished listed = run({"--list-units"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    // Searched for rather than compared whole, since the machine may have other units mounted. A
    // line holds the folder, the model and the folder for points, with tabs between them.
    EXPECT_NE(listed.out.find(root.string() + "\tnüvi 2597\tGarmin/POI\n"), std::string::npos)
        << listed.out;

    lists.write("Fixed.csv", kWorkedExample);
    // No --gpi here: sending to a unit is enough to have the GPI file written, and a copy stays
    // beside the list.
    const Finished sent = run({"--convert", "--to-unit=" + root.string(), "Fixed.csv"});
    EXPECT_EQ(sent.status, 0) << sent.err;
    EXPECT_NE(sent.out.find("Sent 'Fixed.gpi' to nüvi 2597 (Garmin/POI)\n"), std::string::npos)
        << sent.out;
    EXPECT_EQ(read_bytes(root / "Garmin/POI/Fixed.gpi"), read_bytes(lists / "Fixed.gpi"));
    EXPECT_EQ(testing::tree_listing(root, "Garmin/POI"), outside);
    expect_program_folder_unchanged();
}

}  // namespace
}  // namespace speedvane
