// A list's name with a lone surrogate (NTFS allows one, Unicode does not) given on the command
// line, to speedvane.exe and to speedvane.com: the program works on that very name, not on
// the name with U+FFFD in its place, which is another file's, and its messages show the name
// readably. Wine keeps no such name on a Linux folder (CreateFileW fails with
// ERROR_FILE_NOT_FOUND): there the program must say that it finds no file of that name and
// leave the U+FFFD file as it was; where the name can be made, the list converts.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "support/program_with_output_files.h"

namespace {

namespace fs = std::filesystem;

constexpr wchar_t kLoneName[] = L"Fixed caf\xD800.csv";
constexpr wchar_t kLoneGpx[] = L"Fixed caf\xD800.gpx";
constexpr wchar_t kLoneOld[] = L"Fixed caf\xD800.csv.old";
// What to_utf8 made of kLoneName before: U+FFFD for the surrogate.
constexpr wchar_t kReplacedName[] = L"Fixed caf\uFFFD.csv";
constexpr wchar_t kReplacedGpx[] = L"Fixed caf\uFFFD.gpx";
// kLoneName as messages show it: the surrogate's WTF-8 bytes escaped as "ls -b" escapes them.
constexpr char kShownName[] = "Fixed caf\\355\\240\\200.csv";
constexpr char kList[] = "-1.5,51.5,Camera@30,High Street\r\n";
constexpr char kOtherList[] = "-2.5,52.5,Other@50\r\n";

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// CreateFileW itself, since the C library's and std::filesystem's names go through
// conversions of their own; false where the file system keeps no such name.
bool write_through_create_file(const fs::path& path, const std::string& bytes) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    const bool whole = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                                 nullptr) != FALSE &&
                       written == bytes.size();
    CloseHandle(file);
    return whole;
}

bool exists_through_attributes(const fs::path& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

struct Program {
    const char* name;
    const char* path;
};

class LoneSurrogateArgumentTest : public testing::TestWithParam<Program> {
  protected:
    void SetUp() override {
        m_folder = fs::temp_directory_path() / (std::string("speedvane-lone-") + GetParam().name +
                                                "-" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    // Runs the program in the folder with the command line's arguments; its exit status,
    // with standard output and standard error kept in m_out and m_err.
    DWORD run(const std::wstring& arguments) {
        const speedvane::testing::ProgramWithOutputFiles program(
            GetParam().path, L"speedvane " + arguments, m_folder);
        DWORD status = 0xFFFF;
        if (!program.started()) {
            ADD_FAILURE() << "cannot start " << GetParam().path << ": error " << program.error();
        } else {
            const std::optional<DWORD> ended = program.wait(60000);
            EXPECT_TRUE(ended.has_value()) << GetParam().path << " did not end";
            status = ended.value_or(status);
        }
        m_out = program.out();
        m_err = program.err();
        return status;
    }

    fs::path m_folder;
    std::string m_out;
    std::string m_err;
};

TEST_P(LoneSurrogateArgumentTest, TheProgramWorksOnThatVeryName) {
    ASSERT_TRUE(write_through_create_file(m_folder / kReplacedName, kOtherList));
    const bool name_kept = write_through_create_file(m_folder / kLoneName, kList);

    const DWORD status = run(L"--convert \"" + std::wstring(kLoneName) + L"\"");

    EXPECT_EQ(read_bytes(m_folder / kReplacedName), kOtherList) << m_out << m_err;
    EXPECT_FALSE(exists_through_attributes(m_folder / kReplacedGpx)) << m_out << m_err;
    if (name_kept) {
        EXPECT_EQ(status, 0u) << m_out << m_err;
        EXPECT_NE(m_out.find(std::string("Converted '") + kShownName + "' - 1 Items"),
                  std::string::npos)
            << m_out;
        EXPECT_TRUE(exists_through_attributes(m_folder / kLoneOld));
        EXPECT_NE(read_bytes(m_folder / kLoneGpx).find("<Proximity>"), std::string::npos);
    } else {
        EXPECT_EQ(status, 1u) << m_out << m_err;
        EXPECT_NE(m_out.find(std::string("Not converted '") + kShownName + "': File not found"),
                  std::string::npos)
            << m_out;
        EXPECT_NE(m_err.find(std::string("File not found: '") + kShownName + "' is not there"),
                  std::string::npos)
            << m_err;
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, LoneSurrogateArgumentTest,
                         testing::Values(Program{"exe", SPEEDVANE_PROGRAM},
                                         Program{"com", SPEEDVANE_CONSOLE_LAUNCHER}),
                         [](const testing::TestParamInfo<Program>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
