// Ctrl+C at a command prompt while speedvane.com converts: both programs share the prompt's
// console, speedvane.exe stops where the list in hand leaves nothing half-done (its temporary
// files removed, its files as they were), standard error names the list, and speedvane.com
// ends with the program's 128 + SIGINT. (Ctrl+Break takes the same way in the program, but
// Wine's console does not send it: GenerateConsoleCtrlEvent fails there.)
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/program_with_output_files.h"

namespace {

namespace fs = std::filesystem;

// The test itself stays when the event reaches the whole console (a handler, not the ignore
// flag, which children would inherit).
BOOL WINAPI stay(DWORD) {
    return TRUE;
}

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    std::string text;
    for (const std::string& name : names) {
        text += name + "\n";
    }
    return text;
}

class ConsoleControlTest : public testing::Test {
  protected:
    void SetUp() override {
        m_folder = fs::temp_directory_path() /
                   ("speedvane-control-" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        SetConsoleCtrlHandler(&stay, TRUE);
    }
    void TearDown() override {
        SetConsoleCtrlHandler(&stay, FALSE);
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    fs::path m_folder;
};

TEST_F(ConsoleControlTest, CtrlCStopsWithoutATraceAndPassesOnTheStatus) {
    std::string big;
    for (int point = 0; point < 400000; ++point) {
        big += "-0.1234,51.5678,Camera@30,On the bridge over the river\r\n";
    }
    write_bytes(m_folder / "Fixed.csv", big);
    write_bytes(m_folder / "Fixed.gpx", "earlier GPX");
    write_bytes(m_folder / "Fixed.gpi", "earlier GPI");
    write_bytes(m_folder / "Later.csv", "-0.1234,51.5678,Camera@30,On the bridge\r\n");

    const speedvane::testing::ProgramWithOutputFiles program(
        SPEEDVANE_CONSOLE_LAUNCHER, L"speedvane --convert --gpi Fixed.csv Later.csv", m_folder);
    ASSERT_TRUE(program.started()) << program.error();

    // Once a temporary file exists the list is under way; the event comes then.
    bool sent = false;
    DWORD send_error = 0;
    for (int wait = 0; wait < 20000 && !sent && send_error == 0; ++wait) {
        for (const auto& entry : fs::directory_iterator(m_folder)) {
            if (entry.path().filename().string().ends_with(".tmp")) {
                sent = GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) != FALSE;
                send_error = sent ? 0 : GetLastError();
                break;
            }
        }
        if (program.wait(0)) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    const std::optional<DWORD> ended = program.wait(60000);
    ASSERT_TRUE(ended.has_value()) << "speedvane.com did not end";
    const DWORD status = *ended;
    // Wine's console sends the events only when it is a terminal's (in_terminal.sh).
    ASSERT_EQ(send_error, 0u) << "the console sends no events";
    ASSERT_TRUE(sent) << "no event sent while the list converted; status " << status << ": "
                      << program.err() << program.out() << listing(m_folder);

    EXPECT_EQ(status, static_cast<DWORD>(128 + SIGINT));
    EXPECT_EQ(program.err(), std::string("Error : Stopped by SIGINT") +
                                 ": 'Fixed.csv' was not converted and its files are as "
                                 "they were\r\n");
    EXPECT_EQ(listing(m_folder), "Fixed.csv\nFixed.gpi\nFixed.gpx\nLater.csv\n");
    EXPECT_EQ(read_bytes(m_folder / "Fixed.gpx"), "earlier GPX");
    EXPECT_EQ(read_bytes(m_folder / "Fixed.gpi"), "earlier GPI");
    EXPECT_TRUE(read_bytes(m_folder / "Fixed.csv") == big);
}

}  // namespace
