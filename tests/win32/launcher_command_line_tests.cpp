// speedvane.com's command line for speedvane.exe: the program's name replaced, the arguments
// passed on as typed, so that Windows' own split gives speedvane.exe the arguments the user
// gave speedvane.com.
#include <windows.h>

#include <shellapi.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "win32/launcher_command_line.h"

namespace speedvane::win32 {
namespace {

std::vector<std::wstring> split_as_windows_does(const std::wstring& command_line) {
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(command_line.c_str(), &count);
    std::vector<std::wstring> split;
    split.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        split.emplace_back(words[i]);
    }
    LocalFree(words);
    return split;
}

using Words = std::vector<std::wstring>;

struct LaunchCase {
    const char* name;
    std::wstring typed;      // the launcher's whole command line
    std::wstring arguments;  // what follows the program's name, unchanged
    // The arguments after the name, as Windows splits them; none where the readers of
    // command lines disagree, and only the launcher's and the program's split are compared.
    std::optional<Words> split;
};

class LauncherCommandLineTest : public testing::TestWithParam<LaunchCase> {};

constexpr const wchar_t* kProgram = L"C:\\Program Files\\Speedvane\\speedvane.exe";

TEST_P(LauncherCommandLineTest, PassesTheArgumentsOnAsTyped) {
    const LaunchCase& given = GetParam();
    EXPECT_EQ(arguments_after_program_name(given.typed), given.arguments);
    const std::wstring line = command_line_for(kProgram, given.typed);
    EXPECT_EQ(line, L"\"" + std::wstring(kProgram) + L"\"" + given.arguments);

    // The program's split of its command line has the arguments after its name that the
    // launcher's split of its own has.
    std::vector<std::wstring> program = split_as_windows_does(line);
    ASSERT_FALSE(program.empty());
    EXPECT_EQ(program.front(), kProgram);
    program.erase(program.begin());
    if (!given.typed.empty()) {
        std::vector<std::wstring> launcher = split_as_windows_does(given.typed);
        ASSERT_FALSE(launcher.empty());
        launcher.erase(launcher.begin());
        EXPECT_EQ(program, launcher);
    }
    if (given.split) {
        EXPECT_EQ(program, *given.split);
    }
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, LauncherCommandLineTest,
    testing::Values(
        LaunchCase{"BareName", L"speedvane --convert Fixed.csv", L" --convert Fixed.csv",
                   Words{L"--convert", L"Fixed.csv"}},
        LaunchCase{"NameAlone", L"speedvane", L"", Words{}},
        LaunchCase{"NameAndABlank", L"speedvane ", L" ", Words{}},
        LaunchCase{"NameEndedByATab", L"speedvane\t--version", L"\t--version", Words{L"--version"}},
        LaunchCase{"QuotedPathWithBlanks",
                   L"\"C:\\Program Files\\Speedvane\\speedvane.com\" --convert \"Red light.csv\"",
                   L" --convert \"Red light.csv\"", Words{L"--convert", L"Red light.csv"}},
        // The name's quotes end it even with no blank after them.
        LaunchCase{"QuotedNameRightBeforeAnArgument", L"\"speedvane\"--version", L"--version",
                   Words{L"--version"}},
        // Without an opening quote the name ends at the first blank, a quote in it or not.
        LaunchCase{"QuoteInsideAnUnquotedName", L"speed\"vane --version", L" --version",
                   Words{L"--version"}},
        LaunchCase{"UnclosedQuoteTakesTheWholeLine", L"\"speedvane --version", L"", Words{}},
        LaunchCase{"BlanksBetweenArgumentsKept", L"speedvane   a    b", L"   a    b",
                   Words{L"a", L"b"}},
        LaunchCase{"EmptyArgument", L"speedvane \"\" x", L" \"\" x", Words{L"", L"x"}},
        // Backslashes before a quote escape it; before anything else they are themselves.
        LaunchCase{"EscapedQuotesAndBackslashes",
                   L"speedvane --units \"a\\\"b\" \"C:\\lists\\\\\" C:\\x\\y",
                   L" --units \"a\\\"b\" \"C:\\lists\\\\\" C:\\x\\y",
                   Words{L"--units", L"a\"b", L"C:\\lists\\", L"C:\\x\\y"}},
        // Doubled quotes inside quotes: CommandLineToArgvW and the C runtime of Visual C++
        // 2008 and later read them differently; passed through, either reads the same.
        LaunchCase{"DoubledQuotesInsideQuotes", L"speedvane \"The \"\"Old\"\" Bridge.csv\"",
                   L" \"The \"\"Old\"\" Bridge.csv\"", std::nullopt},
        LaunchCase{"BeyondTheWesternCodePage", L"speedvane K\u00f6ln-\u6771\u4eac-\U0001F697.csv",
                   L" K\u00f6ln-\u6771\u4eac-\U0001F697.csv",
                   Words{L"K\u00f6ln-\u6771\u4eac-\U0001F697.csv"}},
        LaunchCase{"Empty", L"", L"", Words{}}),
    [](const testing::TestParamInfo<LaunchCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace speedvane::win32
