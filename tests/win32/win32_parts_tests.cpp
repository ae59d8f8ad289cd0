// The Windows window's own pieces that need no window: the file dialog's answer, the text
// conversions between the core's UTF-8 and Windows' UTF-16, and the layout's twips.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>

#include "common/program_folders.h"
#include "win32/open_file_dialog.h"
#include "win32/twips.h"
#include "win32/wide_text.h"

namespace speedvane::win32 {
namespace {

using namespace std::string_literals;

struct AnswerCase {
    const char* name;
    std::wstring answer;  // up to and excluding the closing empty item
    std::vector<ChosenFile> files;
};

class DialogAnswerTest : public testing::TestWithParam<AnswerCase> {};

TEST_P(DialogAnswerTest, GivesTheChosenFilesInOrder) {
    const std::vector<ChosenFile> files = files_from_dialog_answer(GetParam().answer);
    ASSERT_EQ(files.size(), GetParam().files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(files[i].path, GetParam().files[i].path) << i;
        EXPECT_EQ(files[i].title, GetParam().files[i].title) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DialogAnswerTest,
    testing::Values(
        AnswerCase{"Cancelled", L"", {}},
        AnswerCase{"OneFile", L"C:\\lists\\Fixed.csv", {{"C:\\lists\\Fixed.csv", "Fixed.csv"}}},
        AnswerCase{"OneFileAtTheRoot", L"D:\\Fixed.csv", {{"D:\\Fixed.csv", "Fixed.csv"}}},
        AnswerCase{"ThreeFilesInTheDialogsOrder",
                   L"C:\\lists\0Mobile.csv\0Fixed.csv\0Red light.csv"s,
                   {{"C:\\lists\\Mobile.csv", "Mobile.csv"},
                    {"C:\\lists\\Fixed.csv", "Fixed.csv"},
                    {"C:\\lists\\Red light.csv", "Red light.csv"}}},
        // A drive's root ends in a backslash already; the join adds one all the same.
        AnswerCase{"SeveralAtARootKeepBothSeparators",
                   L"C:\\\0a.csv\0b.csv"s,
                   {{"C:\\\\a.csv", "a.csv"}, {"C:\\\\b.csv", "b.csv"}}},
        // Names beyond the Western code page reach the core as UTF-8.
        AnswerCase{
            "NamesInUtf8",
            L"C:\\K\u00f6ln\0\u00dcberwachung.csv\0\u6771\u4eac.csv"s,
            {{"C:\\K\xc3\xb6ln\\\xc3\x9c"
              "berwachung.csv",
              "\xc3\x9c"
              "berwachung.csv"},
             {"C:\\K\xc3\xb6ln\\\xe6\x9d\xb1\xe4\xba\xac.csv", "\xe6\x9d\xb1\xe4\xba\xac.csv"}}}),
    [](const testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

TEST(WideTextTest, Utf8RoundTripsThroughUtf16) {
    const std::string text =
        "Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9a\x97 Stra\xc3\x9f"
        "e";
    EXPECT_EQ(to_wide(text), L"Caf\u00e9 \u20ac \U0001F697 Stra\u00dfe");
    EXPECT_EQ(to_utf8(to_wide(text)), text);
}

TEST(WideTextTest, BytesThatAreNotUtf8ShowAsWesternCodePage) {
    // A point list name in Windows-1252: "Caf\xe9" and the euro sign 0x80.
    EXPECT_EQ(to_wide("Caf\xe9 \x80"), L"Caf\u00e9 \u20ac");
}

// A name from the command line keeps a lone surrogate (WTF-8) where to_utf8 puts U+FFFD, the
// name of another file; a window text of it shows the name as it is.
TEST(WideTextTest, NamesKeepALoneSurrogate) {
    const std::wstring lone = L"Fixed caf\xD800.csv";
    EXPECT_EQ(name_to_utf8(lone), "Fixed caf\xED\xA0\x80.csv");
    EXPECT_EQ(to_wide(name_to_utf8(lone)), lone);
    EXPECT_EQ(name_to_utf8(L"K\u00f6ln \U0001F697.csv"), to_utf8(L"K\u00f6ln \U0001F697.csv"));
}

// Windows' names are any 16-bit units; only those whose surrogates all come in pairs are text.
TEST(WideTextTest, OnlySurrogatesInPairsAreValidUtf16) {
    struct Case {
        const char* name;
        std::wstring text;
        bool valid;
    };
    for (const Case& c :
         {Case{"empty", L"", true}, Case{"plain", L"Caf\u00e9.csv", true},
          Case{"pair", L"\U0001F697.csv", true}, Case{"pair at the end", L"a\xD83D\xDE97", true},
          Case{"lone high", L"caf\xD800.csv", false}, Case{"lone low", L"caf\xDC00.csv", false},
          Case{"high at the end", L"caf\xD800", false},
          Case{"low before high", L"\xDE97\xD83D", false},
          Case{"two highs", L"\xD83D\xD83D\xDE97", false}}) {
        EXPECT_EQ(is_valid_utf16(c.text), c.valid) << c.name;
    }
}

TEST(WideTextTest, EveryLineEndBecomesCrLf) {
    EXPECT_EQ(with_crlf_line_ends(L"a\r\nb\nc\rd"), L"a\r\nb\r\nc\r\nd");
    EXPECT_EQ(with_crlf_line_ends(L"\r\n\r\n"), L"\r\n\r\n");
    EXPECT_EQ(with_crlf_line_ends(L"\n\r"), L"\r\n\r\n");
}

TEST(TwipsTest, FifteenTwipsAPixelAt96DotsPerInch) {
    EXPECT_EQ(twips(9720, 96), 648);
    EXPECT_EQ(twips(3180, 96), 212);
    EXPECT_EQ(twips(9720, 192), 1296);
    EXPECT_EQ(twips(4815, 144), 482);  // 481.5 rounds up
}

// An executable's folder of its own, with or without a delivered unit file beside it.
class ProgramFoldersTest : public testing::Test {
  protected:
    void SetUp() override {
        std::random_device device;
        m_folder = std::filesystem::temp_directory_path() /
                   ("speedvane-folders-" + std::to_string(device()) + std::to_string(device()));
        std::filesystem::create_directories(m_folder / "program");
    }
    void TearDown() override {
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }
    std::filesystem::path m_folder;
};

TEST_F(ProgramFoldersTest, AUnitFileBesideTheExecutableKeepsEverythingThere) {
    const std::filesystem::path program = m_folder / "program";
    std::ofstream(program / "kph.csv") << "";
    const ProgramFolders folders =
        program_folders_for(program, platform::installed_folders(program));
    EXPECT_EQ(folders.settings, program);
    ASSERT_EQ(folders.unit_files.size(), 1u);
    EXPECT_EQ(folders.unit_files[0], program);
}

// Wine's prefix has a roaming application data folder, as every Windows account has.
TEST_F(ProgramFoldersTest, InstalledKeepsTheUsersFilesInAppDataAndReadsTheDeliveredTables) {
    const std::filesystem::path program = m_folder / "program";
    const std::optional<platform::InstalledFolders> installed =
        platform::installed_folders(program);
    ASSERT_TRUE(installed);
    EXPECT_EQ(installed->settings.filename(), "Speedvane");
    EXPECT_TRUE(std::filesystem::is_directory(installed->settings.parent_path()));
    const ProgramFolders folders = program_folders_for(program, installed);
    EXPECT_EQ(folders.settings, installed->settings);
    ASSERT_EQ(folders.unit_files.size(), 2u);
    EXPECT_EQ(folders.unit_files[0], installed->settings);
    EXPECT_EQ(folders.unit_files[1], program / "tables");
    EXPECT_EQ(folders.unit_file_to_save("mph.csv"), installed->settings / "mph.csv");
}

TEST_F(ProgramFoldersTest, WithoutAnAppDataFolderEverythingStaysBesideTheExecutable) {
    const std::filesystem::path program = m_folder / "program";
    EXPECT_EQ(program_folders_for(program, std::nullopt).settings, program);
}

}  // namespace
}  // namespace speedvane::win32
