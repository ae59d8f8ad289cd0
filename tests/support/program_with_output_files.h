#pragma once

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>

namespace speedvane::testing {

// Windows only. A program started in a folder with its standard output and standard error going to
// files of their own beside the folder (FOLDER.out, FOLDER.err), as a prompt's redirections send
// them, and the test's standard input (its console) as its own. The test reads the files once
// the program has ended; they go with the object.
class ProgramWithOutputFiles {
  public:
    ProgramWithOutputFiles(const std::filesystem::path& program, std::wstring command_line,
                           const std::filesystem::path& folder)
        : m_out_path(folder.parent_path() / (folder.filename().wstring() + L".out")),
          m_err_path(folder.parent_path() / (folder.filename().wstring() + L".err")) {
        SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        const HANDLE out = CreateFileW(m_out_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                       &inherited, CREATE_ALWAYS, 0, nullptr);
        const HANDLE err = CreateFileW(m_err_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                       &inherited, CREATE_ALWAYS, 0, nullptr);
        if (out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE) {
            m_error = GetLastError();
        } else {
            STARTUPINFOW startup{};
            startup.cb = sizeof startup;
            startup.dwFlags = STARTF_USESTDHANDLES;
            startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
            startup.hStdOutput = out;
            startup.hStdError = err;
            PROCESS_INFORMATION started{};
            if (CreateProcessW(program.wstring().c_str(), command_line.data(), nullptr, nullptr,
                               TRUE, 0, nullptr, folder.c_str(), &startup, &started) != FALSE) {
                CloseHandle(started.hThread);
                m_process = started.hProcess;
            } else {
                m_error = GetLastError();
            }
        }
        // The program holds its own handles to the files.
        for (const HANDLE file : {out, err}) {
            if (file != INVALID_HANDLE_VALUE) {
                CloseHandle(file);
            }
        }
    }

    ~ProgramWithOutputFiles() {
        if (m_process != nullptr) {
            CloseHandle(m_process);
        }
        std::error_code ignored;
        std::filesystem::remove(m_out_path, ignored);
        std::filesystem::remove(m_err_path, ignored);
    }
    ProgramWithOutputFiles(const ProgramWithOutputFiles&) = delete;
    ProgramWithOutputFiles& operator=(const ProgramWithOutputFiles&) = delete;

    // False when the output files or the process could not be made; error() is the
    // system's error number then.
    bool started() const { return m_process != nullptr; }
    DWORD error() const { return m_error; }

    // The exit status once the program has ended, waiting for it up to milliseconds; none
    // while it runs on.
    std::optional<DWORD> wait(DWORD milliseconds) const {
        if (WaitForSingleObject(m_process, milliseconds) != WAIT_OBJECT_0) {
            return std::nullopt;
        }
        DWORD status = 0;
        GetExitCodeProcess(m_process, &status);
        return status;
    }

    std::string out() const { return read(m_out_path); }
    std::string err() const { return read(m_err_path); }

  private:
    static std::string read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path m_out_path;
    std::filesystem::path m_err_path;
    HANDLE m_process = nullptr;
    DWORD m_error = 0;
};

}  // namespace speedvane::testing
