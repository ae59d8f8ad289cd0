// A conversion asked for on the command line: the window's settings and tables with the
// request's choices on top, the exit status, and nothing written back to the program folder.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/console_conversion.h"
#include "support/temp_folder.h"

namespace speedvane::cli {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;

// The worked example's table: 100 ft at 30 mph, 250 ft for an unknown speed.
constexpr const char* kMphTable =
    "\"Fixed\",\"30\",\"100\",\"2\"\r\n\"Fixed\",\"Unknown\",\"250\",\"\"\r\n";
// The same rows as the mph table but with 999 throughout, a distance found nowhere else, so the
// result tells which table was used.
constexpr const char* kKphTable =
    "\"Fixed\",\"30\",\"999\",\"2\"\r\n\"Fixed\",\"Unknown\",\"999\",\"\"\r\n";
// The comment line counts as an item: the status lines expected below say 4 for these three
// points.
constexpr const char* kWorkedExample =
    "; speed cameras\r\n"
    "-0.1234,51.5678,Camera@30,On the bridge\r\n"
    "-0.2000,51.6000,Junction\r\n"
    "-0.3000,51.7000\r\n";

std::string golden(const char* name) {
    return read_bytes(fs::path(SPEEDVANE_GOLDEN_DIR) / name);
}

class ConsoleConversionTest : public ::testing::Test {
  protected:
    // The fixed clock lets whole outputs be compared as text. No settings.ini is written, so a
    // test that adds none runs as on a first start.
    ConsoleConversionTest() {
        program.write("mph.csv", kMphTable);
        program.write("kph.csv", kKphTable);
        console.local_date_time_text = [] { return std::string("21/12/2026 08:00:00"); };
    }
    // Writes the list and returns its full path. The conversion runs inside the test process,
    // whose working folder is not lists, so a bare name would not be found.
    std::string list(const std::string& name, const std::string& bytes = kWorkedExample) {
        lists.write(name, bytes);
        return (lists / name).string();
    }
    // Calls the conversion directly and returns its exit status; what it printed is in out and err
    // afterwards.
    int run(const ConsoleConversion& request) {
        return convert_from_console(program.path(), request, console);
    }

    testing::TempFolder program;
    testing::TempFolder lists;
    std::ostringstream out;
    std::ostringstream err;
    // Declared after the two streams because it is built from them: members are made in the order
    // of their declaration and destroyed in reverse.
    Console console{out, err};
};

struct ChoiceCase {
    const char* name;
    const char* settings_file;  // nullptr: none
    // nullopt leaves the choice to the settings file, or to the program's default when there is
    // none. The same goes for always_shown.
    std::optional<std::string> units;
    std::optional<bool> always_shown;
    const char* golden;
    friend void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }
};

class ChoiceTest : public ConsoleConversionTest,
                   public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(ChoiceTest, RequestOverridesTheSettingsForThisRunOnly) {
    const ChoiceCase& c = GetParam();
    // Written before the listing is taken, so that the file counts as part of the folder's state
    // before the run.
    if (c.settings_file) {
        program.write("settings.ini", c.settings_file);
    }
    const std::string before = program.listing();
    EXPECT_EQ(run({{list("Fixed.csv")}, c.units, c.always_shown}), kExitConverted);

    EXPECT_EQ(read_bytes(lists / "Fixed.gpx"), golden(c.golden));
    EXPECT_EQ(read_bytes(lists / "Fixed.csv.old"), kWorkedExample);
    EXPECT_EQ(err.str(), "");
    // The program folder is only read.
    EXPECT_EQ(program.listing(), before);
    // With no settings file there is nothing to compare, but the listing above already shows that
    // the run did not create one.
    if (c.settings_file) {
        EXPECT_EQ(read_bytes(program / "settings.ini"), c.settings_file);
    }
    EXPECT_EQ(read_bytes(program / "mph.csv"), kMphTable);
    EXPECT_EQ(read_bytes(program / "kph.csv"), kKphTable);
}

// first_start and mph_over_kph expect the same golden file, so the defaults are mph and the
// standard alert. In mph_over_kph the settings ask for kph: had the request been ignored, the
// distances would be the 999 of the other table.
INSTANTIATE_TEST_SUITE_P(
    Choices, ChoiceTest,
    ::testing::Values(ChoiceCase{"first_start", nullptr, std::nullopt, std::nullopt,
                                 "worked_example_standard.gpx"},
                      ChoiceCase{"settings_always", "units=mph\r\nalways=True\r\n", std::nullopt,
                                 std::nullopt, "worked_example_always.gpx"},
                      ChoiceCase{"standard_over_always", "units=mph\r\nalways=True\r\n",
                                 std::nullopt, false, "worked_example_standard.gpx"},
                      ChoiceCase{"always_over_standard", nullptr, std::nullopt, true,
                                 "worked_example_always.gpx"},
                      ChoiceCase{"mph_over_kph", "units=kph\r\nalways=False\r\n", "mph",
                                 std::nullopt, "worked_example_standard.gpx"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsoleConversionTest, KphFromTheSettingsUsesTheKphTableInMetres) {
    program.write("settings.ini", "units=kph\r\nalways=False\r\n");
    EXPECT_EQ(run({{list("Fixed.csv")}, std::nullopt, std::nullopt}), kExitConverted);
    const std::string gpx = read_bytes(lists / "Fixed.gpx");
    // "Camera@30" meets the table's row for 30, and its 999 arrives unchanged. Taken as feet it
    // would have become about 304.
    EXPECT_NE(gpx.find("<Proximity>999</Proximity>"), std::string::npos) << gpx;
}

TEST_F(ConsoleConversionTest, AFailingListIsReportedAndTheOthersStillConvert) {
    // The table's type "Fixed" is found in the file titles.
    const std::string good = list("Fixed A.csv");
    // Its second line is blank, which is where it fails.
    const std::string bad = list("Fixed B.csv", "1,2\r\n\r\n");
    const std::string last = list("Fixed C.csv");
    // One failure decides the status, even with two lists converted.
    EXPECT_EQ(run({{good, bad, last}, std::nullopt, std::nullopt}), kExitFailed);
    EXPECT_EQ(out.str(),
              "Started converting at 21/12/2026 08:00:00...\n\n"
              "Converting 3 files ...\n"
              "Converted 'Fixed A.csv' - 4 Items\n"
              "Not converted 'Fixed B.csv': Subscript out of range in line 2\n"
              "Converted 'Fixed C.csv' - 4 Items\n"
              "2 of 3 lists converted\n\n"
              "Finished converting at 21/12/2026 08:00:00.\n");
    EXPECT_EQ(err.str(),
              "Error : Subscript out of range in line 2 of 'Fixed B.csv': line 2 is blank: delete "
              "it\n");
    // The failed list has neither a GPX file nor a new name.
    EXPECT_EQ(lists.listing(),
              "Fixed A.csv.old\nFixed A.gpx\nFixed B.csv\nFixed C.csv.old\nFixed C.gpx\n");
}

// A distance in the table that is no number fails only the lists that reach its row; the
// error names the row of the unit file and the list.
TEST_F(ConsoleConversionTest, ABadDistanceInTheTableNamesTheRowAndTheList) {
    // The distance begins with a small letter L, so it is not a number. It stands in row 3, after
    // the two rows of kMphTable.
    program.write("mph.csv", std::string(kMphTable) + "\"Fixed\",\"60\",\"l00\",\"1\"\r\n");
    const std::string good = list("Fixed A.csv");
    // The speed 60 leads to the bad row. The worked example needs only the rows for 30 and for an
    // unknown speed, so it converts with the same table.
    const std::string bad = list("Fixed B.csv", "1,2,Cam@60\r\n");
    EXPECT_EQ(run({{good, bad}, "mph", std::nullopt}), kExitFailed);
    EXPECT_EQ(out.str(),
              "Started converting at 21/12/2026 08:00:00...\n\n"
              "Converting 2 files ...\n"
              "Converted 'Fixed A.csv' - 4 Items\n"
              "Not converted 'Fixed B.csv': Type mismatch in row 3 of 'mph.csv'\n"
              "1 of 2 lists converted\n\n"
              "Finished converting at 21/12/2026 08:00:00.\n");
    EXPECT_EQ(err.str(),
              "Error : Type mismatch in row 3 of 'mph.csv' while converting 'Fixed B.csv': the "
              "distance 'l00' is not a number: type a number into that row of the table, or "
              "correct the file\n");
    EXPECT_EQ(lists.listing(), "Fixed A.csv.old\nFixed A.gpx\nFixed B.csv\n");
}

TEST_F(ConsoleConversionTest, UnitFileThatCannotBeLoadedStopsBeforeAnyListIsTouched) {
    // The request below asks for kph, so this is the table it needs.
    fs::remove(program / "kph.csv");
    const std::string path = list("Fixed.csv");
    EXPECT_EQ(run({{path}, "kph", std::nullopt}), kExitFailed);
    // Not even the line with the starting time: the table is loaded before the conversion is
    // announced.
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "Error : File not found: cannot open '" + (program / "kph.csv").string() +
                             "': No such file or directory: reinstall Speedvane to get its "
                             "tables back\n");
    // The list is not renamed and has no output beside it, so it can be converted again as it is.
    EXPECT_EQ(lists.listing(), "Fixed.csv\n");
}

}  // namespace
}  // namespace speedvane::cli
