// --to-unit and --list-units: how they are read, and a conversion that sends its GPI files to
// the GPS unit connected (fake units in folders of the test, found by a search the test
// passes in), or says on standard error why it cannot.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/console_conversion.h"
#include "cli/console_units.h"
#include "common/path_text.h"
#include "gps_unit/unit_choice.h"
#include "gps_unit/unit_search.h"
#include "support/fake_unit.h"
#include "support/temp_folder.h"

namespace speedvane::cli {
namespace {

namespace fs = std::filesystem;
using Action = CommandLine::Action;
using testing::device_xml;
using testing::make_fake_unit;
using testing::read_bytes;
using testing::TempFolder;
using testing::tree_listing;

// The members with defaults come last, so a case can stop as soon as the rest does not matter:
// "list_units" gives only its name, arguments and action.
struct UnitOptionCase {
    const char* name;
    std::vector<std::string> arguments;  // after the program's name
    Action action;
    bool to_unit = false;
    std::string unit_path = {};
    std::vector<std::string> files = {};
    // Must be filled in for each usage error, since an empty text is found in any message and
    // would check nothing.
    const char* error = "";  // a part of the usage error
    friend void PrintTo(const UnitOptionCase& c, std::ostream* os) { *os << c.name; }
};

class UnitOptionReading : public ::testing::TestWithParam<UnitOptionCase> {};

// Covers the reading of the arguments alone; no conversion is run and no unit is searched for.
TEST_P(UnitOptionReading, ReadsTheUnitOptions) {
    const UnitOptionCase& c = GetParam();
    // The program's name takes the first place, as in the arguments of main, so the options of the
    // case start at the second.
    std::vector<std::string> arguments = {"speedvane"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const CommandLine command = read_command_line(arguments);
    // An ASSERT, because the checks below mean nothing when the action is another one; the
    // reader's error is shown to explain the difference.
    ASSERT_EQ(command.action, c.action) << command.error;
    // After a usage error only the message counts. What was read into the conversion before the
    // error is not compared.
    if (c.action == Action::UsageError) {
        EXPECT_NE(command.error.find(c.error), std::string::npos) << command.error;
        return;
    }
    EXPECT_EQ(command.conversion.to_unit, c.to_unit);
    EXPECT_EQ(command.conversion.unit_path, c.unit_path);
    EXPECT_EQ(command.conversion.files, c.files);
    if (c.to_unit) {
        EXPECT_EQ(command.conversion.also_write_gpi, true) << "--to-unit implies --gpi";
    }
}

// An empty unit path stands for "the one connected unit", as the first case shows. That is why
// "--to-unit=" with nothing after it must be refused: accepted, it could not be told from the
// plain option.
INSTANTIATE_TEST_SUITE_P(Cases, UnitOptionReading,
                         ::testing::Values(
                             // Without "=" the next word stays a file.
                             UnitOptionCase{"the_one_unit",
                                            {"--convert", "--to-unit", "A.csv"},
                                            Action::Convert,
                                            true,
                                            "",
                                            {"A.csv"}},
                             UnitOptionCase{
                                 "a_unit_by_its_path",
                                 {"--convert", "--to-unit=/media/anna/MY GARMIN", "A.csv"},
                                 Action::Convert,
                                 true,
                                 "/media/anna/MY GARMIN",
                                 {"A.csv"}},
                             UnitOptionCase{"list_units", {"--list-units"}, Action::ListUnits},
                             UnitOptionCase{"to_unit_needs_convert",
                                            {"--to-unit", "A.csv"},
                                            Action::UsageError,
                                            false,
                                            "",
                                            {},
                                            "--to-unit is an option of --convert"},
                             UnitOptionCase{"empty_path",
                                            {"--convert", "--to-unit=", "A.csv"},
                                            Action::UsageError,
                                            false,
                                            "",
                                            {},
                                            "needs a path after '='"},
                             UnitOptionCase{"twice",
                                            {"--convert", "--to-unit", "--to-unit=/m", "A.csv"},
                                            Action::UsageError,
                                            false,
                                            "",
                                            {},
                                            "more than once"},
                             UnitOptionCase{"without_gpi",
                                            {"--convert", "--to-unit", "--no-gpi", "A.csv"},
                                            Action::UsageError,
                                            false,
                                            "",
                                            {},
                                            "--to-unit and --no-gpi exclude each other"},
                             UnitOptionCase{"list_units_takes_no_files",
                                            {"--list-units", "A.csv"},
                                            Action::UsageError,
                                            false,
                                            "",
                                            {},
                                            "--list-units takes no files"},
                             UnitOptionCase{"list_units_is_no_conversion",
                                            {"--convert", "--list-units", "A.csv"},
                                            Action::UsageError,
                                            false,
                                            "",
                                            {},
                                            "exclude each other"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UnitHelpText, NamesBothOptions) {
    const std::string help = help_text();
    // The leading line end and two spaces make sure that the option begins a line of its own in
    // the help, with its description in the expected column; a mention inside a sentence would not
    // match.
    EXPECT_NE(help.find("\n  --to-unit[=PATH]   With --convert: also send each GPI file"),
              std::string::npos)
        << help;
    EXPECT_NE(help.find("\n  --list-units       List the connected GPS units"), std::string::npos);
}

// A program folder with the worked example's table, lists, and fake units, with the search
// the console makes answered by the units the test connects.
class ToUnitTest : public ::testing::Test {
  protected:
    // Only an mph table is written, and the requests built below name no units. Its row for 30
    // serves the one point, "Camera@30", that each list holds.
    ToUnitTest() {
        program.write("mph.csv",
                      "\"Fixed\",\"30\",\"100\",\"2\"\r\n\"Fixed\",\"Unknown\",\"250\",\"\"\r\n");
        std::filesystem::copy_file(std::filesystem::path(SPEEDVANE_DATA_DIR) / "speed-camera.bmp",
                                   program / "speed-camera.bmp");
        console.local_date_time_text = [] { return std::string("21/12/2026 08:00:00"); };
        // The search reads the connected units when it is called, not when it is set, so a test
        // may connect units after this constructor has run. It also counts its calls, which lets a
        // test prove that no search was made.
        console.find_gps_units = [this] {
            ++searches;
            return connected;
        };
    }

    // Makes the unit's folder, then reads it back with the program's own reader, so the tests work
    // with what a real search would hold. The folder's name and the model are separate: paths show
    // the first, messages the second.
    gps_unit::GpsUnit connect(const std::string& name, const std::string& model) {
        make_fake_unit(units.path() / path_from_utf8(name), device_xml(model, "Garmin/POI"));
        connected.units.push_back(gps_unit::read_unit(units.path() / path_from_utf8(name)));
        // Returned by value: a reference into the vector could be left dangling when a second unit
        // is connected.
        return connected.units.back();
    }
    // Writes a list of one point and returns its full path, ready to be put into a request.
    std::string list(const std::string& name) {
        lists.write(name, "-0.1234,51.5678,Camera@30,On the bridge\r\n");
        return (lists / name).string();
    }
    int run(const ConsoleConversion& request) {
        return convert_from_console(program.path(), request, console);
    }
    // Sets the GPI mark together with the unit mark, as the command line does for --to-unit.
    // Without a path the request means the one connected unit.
    ConsoleConversion to_unit(std::vector<std::string> files, std::string path = {}) {
        ConsoleConversion request;
        request.files = std::move(files);
        request.also_write_gpi = true;
        request.to_unit = true;
        request.unit_path = std::move(path);
        return request;
    }

    TempFolder program;
    TempFolder lists;
    TempFolder units;
    // Holds usable units and refused folders apart. A test puts a refused folder straight into the
    // second list, with the reason that is to be reported.
    gps_unit::FoundUnits connected;
    int searches = 0;
    std::ostringstream out;
    std::ostringstream err;
    Console console{out, err};
};

TEST_F(ToUnitTest, SendsEachListsGpiToTheOneUnit) {
    const gps_unit::GpsUnit unit = connect("NUVI 2597", "nüvi 2597");
    // Taken before the run with the POI folder left out, to show afterwards that sending changed
    // nothing else on the unit.
    const std::string outside = tree_listing(unit.root, "Garmin/POI");

    EXPECT_EQ(run(to_unit({list("Fixed.csv"), list("Mobile.csv")})), kExitConverted) << err.str();

    // Two lists are sent, yet the units are searched for once for the whole batch.
    EXPECT_EQ(searches, 1);
    EXPECT_EQ(err.str(), "");
    // The line about sending comes directly after the line about converting the same list, and
    // names the unit by its model and POI folder, not by the folder "NUVI 2597".
    EXPECT_NE(out.str().find("Converted 'Fixed.csv' - 1 Items\n"
                             "Sent 'Fixed.gpi' to nüvi 2597 (Garmin/POI)\n"),
              std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("Sent 'Mobile.gpi' to nüvi 2597 (Garmin/POI)\n"), std::string::npos);
    // The unit gets a copy: the GPI file beside the list remains, with the same bytes.
    EXPECT_EQ(read_bytes(unit.poi_folder() / "Fixed.gpi"), read_bytes(lists / "Fixed.gpi"));
    EXPECT_EQ(tree_listing(unit.root, "Garmin/POI"), outside);
}

TEST_F(ToUnitTest, NoUnitIsAnErrorAndTheListsStillConvert) {
    // A refused folder does not count as a unit, so the request finds none to send to.
    connected.unusable.push_back({units / "OLD", "'OLD' is not a GPS unit Speedvane can use: x"});

    EXPECT_EQ(run(to_unit({list("Fixed.csv")})), kExitFailed);

    // The reason for the refused folder comes first, then the line saying that there is no unit,
    // each as an error of its own.
    EXPECT_EQ(err.str(), "Error : 'OLD' is not a GPS unit Speedvane can use: x\nError : " +
                             gps_unit::no_unit_line() + "\n");
    // The exit status is a failure because nothing was sent, but the conversion itself is
    // complete: both files are written and the list has been renamed.
    EXPECT_TRUE(fs::exists(lists / "Fixed.gpx"));
    EXPECT_TRUE(fs::exists(lists / "Fixed.gpi"));
    EXPECT_TRUE(fs::exists(lists / "Fixed.csv.old"));
}

TEST_F(ToUnitTest, SeveralUnitsWithoutAPathAreAnErrorNamingThem) {
    const gps_unit::GpsUnit first = connect("NUVI", "nüvi 2597");
    const gps_unit::GpsUnit second = connect("DRIVE", "Drive 61");

    EXPECT_EQ(run(to_unit({list("Fixed.csv")})), kExitFailed);

    // The message lists the units in the order they were found, each with its root, so that the
    // user can copy one of them into --to-unit=PATH.
    EXPECT_EQ(err.str(),
              "Error : 2 GPS units are connected, so no GPI file is sent: name one with "
              "--to-unit=PATH (nüvi 2597 (Garmin/POI) at " +
                  first.root.string() + "; Drive 61 (Garmin/POI) at " + second.root.string() +
                  ")\n");
    EXPECT_TRUE(fs::exists(lists / "Fixed.gpi"));
    // The fake units start without a POI folder, so its absence shows that neither unit was
    // touched.
    EXPECT_FALSE(fs::exists(first.poi_folder()));
    EXPECT_FALSE(fs::exists(second.poi_folder()));
}

TEST_F(ToUnitTest, APathChoosesTheUnitWithoutASearch) {
    connect("NUVI", "nüvi 2597");
    // The unit connected second is chosen, so a conversion that simply took the first one would
    // fail here.
    const gps_unit::GpsUnit chosen = connect("DRIVE", "Drive 61");

    EXPECT_EQ(run(to_unit({list("Fixed.csv")}, chosen.root.string())), kExitConverted) << err.str();

    // The path is enough to read the unit, so the other connected unit cannot make the choice
    // ambiguous.
    EXPECT_EQ(searches, 0);
    EXPECT_TRUE(fs::exists(chosen.poi_folder() / "Fixed.gpi"));
}

// The path arrives as the command line's UTF-8 text: on Windows a text made into a path as it
// stands is read in the 8-bit code page, and 'ü' names another folder.
TEST_F(ToUnitTest, APathBeyondAsciiChoosesThatUnit) {
    const gps_unit::GpsUnit chosen = connect("Straße \u6771\u4eac", "Drive 61");

    // The root goes back to UTF-8 by the reverse of the step that connect used to make the folder,
    // so both sides name the same one.
    EXPECT_EQ(run(to_unit({list("Fixed.csv")}, utf8_from_path(chosen.root))), kExitConverted)
        << err.str();

    EXPECT_EQ(err.str(), "");
    EXPECT_TRUE(fs::exists(chosen.poi_folder() / "Fixed.gpi"));
}

TEST_F(ToUnitTest, APathThatIsNoUnitIsAnError) {
    // The folder exists but is empty, so the error is about the device file it lacks and not about
    // a path that leads nowhere.
    fs::create_directories(units / "STICK");
    EXPECT_EQ(run(to_unit({list("Fixed.csv")}, (units / "STICK").string())), kExitFailed);
    EXPECT_EQ(err.str(), "Error : '" + (units / "STICK").string() +
                             "' is not a GPS unit: it holds no Garmin/GarminDevice.xml, so no "
                             "GPI file is sent: speedvane --list-units shows where the connected "
                             "units are\n");
    EXPECT_TRUE(fs::exists(lists / "Fixed.gpi"));
}

TEST_F(ToUnitTest, AFailedCopyIsAnErrorAndTheListStaysConverted) {
    const gps_unit::GpsUnit unit = connect("NUVI", "nüvi 2597");
    // A folder where the POI file would go: the rename onto it fails.
    fs::create_directories(unit.poi_folder() / "Fixed.gpi");

    EXPECT_EQ(run(to_unit({list("Fixed.csv")})), kExitFailed);

    // A search from the end that is limited to position 0 tests for a beginning. The rest of the
    // message gives the cause and is left unchecked.
    EXPECT_EQ(err.str().rfind("Error : Could not send 'Fixed.gpi' to nüvi 2597 (Garmin/POI): ", 0),
              0u)
        << err.str();
    // Sending comes after converting, so its failure does not undo the renaming of the list.
    EXPECT_TRUE(fs::exists(lists / "Fixed.csv.old"));
    // The listing holds just the folder that this test made itself.
    EXPECT_EQ(tree_listing(unit.poi_folder()), "Fixed.gpi/\n") << "no temporary file left";
}

TEST_F(ToUnitTest, TheWindowsSendMarkAloneSendsNothing) {
    connect("NUVI", "nüvi 2597");
    // The file carries both marks, GPI and send, while the request sets neither. The checks below
    // tell them apart: the first takes effect from the file, the second does not.
    program.write("settings.ini", "units=mph\r\nalways=False\r\ngpi=True\r\nsend=True\r\n");
    ConsoleConversion request;
    request.files = {list("Fixed.csv")};

    EXPECT_EQ(run(request), kExitConverted);

    EXPECT_EQ(searches, 0);
    EXPECT_TRUE(fs::exists(lists / "Fixed.gpi")) << "the GPI mark applies as before";
}

TEST_F(ToUnitTest, ListsEachUnitOnALineOfItsOwn) {
    const gps_unit::GpsUnit first = connect("NUVI 2597", "nüvi 2597");
    const gps_unit::GpsUnit second = connect("DRIVE", "Drive 61");
    connected.unusable.push_back({units / "OLD", "'OLD' is not a GPS unit Speedvane can use: x"});

    // A refused folder does not turn listing into a failure. Its reason goes to standard error, so
    // standard output holds nothing but units.
    EXPECT_EQ(list_units(console), kExitConverted);

    // Each line has three fields parted by tabs: root, model and POI folder. A root or a model may
    // contain spaces, so a space could not part them.
    EXPECT_EQ(out.str(), first.root.string() + "\tnüvi 2597\tGarmin/POI\n" + second.root.string() +
                             "\tDrive 61\tGarmin/POI\n");
    EXPECT_EQ(err.str(), "'OLD' is not a GPS unit Speedvane can use: x\n");
}

TEST_F(ToUnitTest, ListingNoUnitSaysSoOnStandardError) {
    // Finding no unit is a valid answer to a listing, so the exit status is a success, unlike that
    // of a conversion asked to send. Standard output stays empty for a program that reads it.
    EXPECT_EQ(list_units(console), kExitConverted);
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str().find("No GPS unit found"), std::string::npos);
}

}  // namespace
}  // namespace speedvane::cli
