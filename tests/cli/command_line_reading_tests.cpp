// The command line read as plain C++: which words are the program's files, which are left to
// the window's toolkit, and what a conversion is asked to do.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.h"

namespace speedvane::cli {
namespace {

using Action = CommandLine::Action;
using Words = std::vector<std::string>;

// One command line and the reading expected of it. An option field left at nullopt expects that
// the option was not given, which differs from false: "--standard" expects always_shown to be
// false, not empty.
struct ReadingCase {
    const char* name;
    Words arguments;  // after the program's name
    Action action;
    Words files;
    Words toolkit;  // after the program's name
    std::optional<std::string> units = std::nullopt;
    std::optional<bool> always_shown = std::nullopt;
    std::optional<bool> gpi = std::nullopt;
    // GoogleTest finds this friend by argument-dependent lookup and prints the case's name in
    // failure messages instead of the struct's raw bytes.
    friend void PrintTo(const ReadingCase& c, std::ostream* os) { *os << c.name; }
};

class CommandLineReading : public ::testing::TestWithParam<ReadingCase> {};

// Rebuilds the full argument list of a case, reads it once and compares each part of the result
// with the row.
TEST_P(CommandLineReading, SeparatesFilesOptionsAndTheToolkitsOptions) {
    const ReadingCase& c = GetParam();
    Words arguments = {"/usr/bin/speedvane"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());

    const CommandLine command = read_command_line(arguments);

    EXPECT_EQ(command.action, c.action) << command.error;
    // A usage error must leave both lists empty, even without the program's name in the toolkit's.
    // The return skips the comparisons below, so the files, toolkit words and options of such a
    // row are not checked.
    if (c.action == Action::UsageError) {
        EXPECT_TRUE(command.conversion.files.empty()) << "nothing to convert";
        EXPECT_TRUE(command.toolkit_arguments.empty()) << "no toolkit to start";
        return;
    }
    EXPECT_EQ(command.conversion.files, c.files);
    // The toolkit's list starts with the program's name, as an argv does, so the name the rows
    // leave out is put back before comparing.
    Words toolkit = {"/usr/bin/speedvane"};
    toolkit.insert(toolkit.end(), c.toolkit.begin(), c.toolkit.end());
    EXPECT_EQ(command.toolkit_arguments, toolkit);
    // Optionals compare equal when both are empty or both hold equal values, so a row without
    // units also proves that no default was filled in.
    EXPECT_EQ(command.conversion.units, c.units);
    EXPECT_EQ(command.conversion.always_shown, c.always_shown);
    EXPECT_EQ(command.conversion.also_write_gpi, c.gpi);
}

// Each row's name becomes part of the test's name, so it must be unique and use only letters,
// digits and underscores. In the toolkit row "-style=Fusion" comes out as two words, "-style" and
// "Fusion", while ":1" stays with "-display" instead of counting as a file.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineReading,
    ::testing::Values(
        ReadingCase{"window_alone", {}, Action::Window, {}, {}},
        ReadingCase{
            "window_with_files", {"A.csv", "B.csv"}, Action::Window, {"A.csv", "B.csv"}, {}},
        // The toolkit's options with their values go to the toolkit only, in Qt's one-dash
        // form; the files never reach it.
        ReadingCase{"window_with_toolkit_options",
                    {"--display", ":1", "A.csv", "-style=Fusion", "-reverse", "B.csv"},
                    Action::Window,
                    {"A.csv", "B.csv"},
                    {"-display", ":1", "-style", "Fusion", "-reverse"}},
        ReadingCase{"end_of_options",
                    {"--", "-platform", "--convert"},
                    Action::Window,
                    {"-platform", "--convert"},
                    {}},
        ReadingCase{"lone_dash_is_a_file", {"-"}, Action::Window, {"-"}, {}},
        ReadingCase{"convert_with_choices",
                    {"A.csv", "--units=kph", "--always-shown", "--convert", "--no-gpi", "B.csv"},
                    Action::Convert,
                    {"A.csv", "B.csv"},
                    {},
                    "kph",
                    true,
                    false},
        ReadingCase{"convert_units_as_next_word",
                    {"--convert", "--units", "mph", "--standard", "--gpi", "A.csv"},
                    Action::Convert,
                    {"A.csv"},
                    {},
                    "mph",
                    false,
                    true},
        ReadingCase{"help_wins", {"--convert", "A.csv", "-?"}, Action::Help, {"A.csv"}, {}},
        ReadingCase{"version", {"-v"}, Action::Version, {}, {}},
        ReadingCase{"toolkit_option_with_convert",
                    {"--convert", "--display", "A.csv", "B.csv"},
                    Action::UsageError,
                    {},
                    {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HelpText, ListsEveryOptionInItsColumnWithinEightyCharacters) {
    const std::string help = help_text();
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the text begins with the usage line.
    EXPECT_EQ(help.rfind("Usage: speedvane [options] [FILE...]\n", 0), 0u);
    // The leading line feed ties each entry to the start of a line, and the spaces inside pin the
    // column where the descriptions begin.
    for (const char* line : {"\n  -h, --help, -?     Show this help and exit.\n",
                             "\n  --units <mph|kph>  With --convert: the units",
                             "\n  --no-gpi           With --convert: no GPI files"}) {
        EXPECT_NE(help.find(line), std::string::npos) << line;
    }
    // Walks the text line by line. The line feed at end is not counted, so a line of exactly 80
    // passes and one of 81 fails, with the line itself shown in the message.
    std::size_t start = 0;
    while (start < help.size()) {
        const std::size_t end = help.find('\n', start);
        EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
        start = end + 1;
    }
}

}  // namespace
}  // namespace speedvane::cli
