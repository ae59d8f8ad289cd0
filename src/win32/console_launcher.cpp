// speedvane.com: the console program beside speedvane.exe. A command prompt neither waits for
// a window program (speedvane.exe) nor gives a script its exit status, and prints its prompt
// over the program's output. For a bare `speedvane`, cmd.exe takes speedvane.com before
// speedvane.exe (PATHEXT lists .COM first), a console program it waits for. This one starts
// speedvane.exe from its own folder with the same arguments, gives it its standard handles
// and its console, waits for it and ends with its exit status. It holds no part of the
// program itself, so that both names run the one program.
#include <windows.h>

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "platform/program_location.h"
#include "win32/launcher_command_line.h"

namespace {

namespace platform = speedvane::platform;
using speedvane::win32::command_line_for;

// The program's process, for the console's control handler, which runs on a thread of its
// own; 0 and none until it is started.
std::atomic<DWORD> g_program_id{0};
std::atomic<HANDLE> g_program{nullptr};

// True when the program is attached to this console, as a conversion is (speedvane.exe
// attaches to the console it was started from); the window is not.
bool program_shares_the_console() {
    const DWORD program = g_program_id.load();
    if (program == 0) {
        return false;
    }
    std::vector<DWORD> attached(16);
    for (;;) {
        const DWORD count =
            GetConsoleProcessList(attached.data(), static_cast<DWORD>(attached.size()));
        if (count == 0) {
            return false;
        }
        if (count <= attached.size()) {
            attached.resize(count);
            break;
        }
        attached.resize(count + 8);  // nothing stored: room for all of them, and a few more
    }
    for (const DWORD process : attached) {
        if (process == program) {
            return true;
        }
    }
    return false;
}

// True once the program has ended: a conversion may have stopped on the event and gone
// before this program's handler runs.
bool program_has_ended() {
    const HANDLE program = g_program.load();
    return program != nullptr && WaitForSingleObject(program, 0) == WAIT_OBJECT_0;
}

// Ctrl+C and Ctrl+Break reach every process of the console. A conversion stops itself on
// them and ends with its own status, which this program waits for and passes on; a window
// does not see them, and then this program ends as a console program would, leaving the
// window open, and the prompt comes back.
BOOL WINAPI on_console_control(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        return program_shares_the_console() || program_has_ended() ? TRUE : FALSE;
    }
    return FALSE;
}

// speedvane.exe beside this program, whatever it is called (the same name, ".exe").
std::wstring program_beside(std::wstring path) {
    const std::size_t folder_end = path.find_last_of(L"\\/");
    const std::size_t dot = path.rfind(L'.');
    if (dot != std::wstring::npos && (folder_end == std::wstring::npos || dot > folder_end)) {
        path.resize(dot);
    }
    return path + L".exe";
}

// The text of Windows' message for an error code, without its line end.
std::wstring system_message(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message =
        length > 0 ? std::wstring(text, length) : L"error " + std::to_wstring(error);
    LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                                message.back() == L' ' || message.back() == L'.')) {
        message.pop_back();
    }
    return message;
}

// A line on standard error: UTF-16 to a console, UTF-8 to a file or a pipe, as speedvane.exe
// writes.
void write_error_line(std::wstring_view line) {
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (error == nullptr || error == INVALID_HANDLE_VALUE) {
        return;
    }
    const std::wstring text = std::wstring(line) + L"\r\n";
    DWORD mode = 0;
    DWORD written = 0;
    if (GetConsoleMode(error, &mode)) {
        WriteConsoleW(error, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    WriteFile(error, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

// The handle as the program gets it: inherited, where it is a handle at all.
HANDLE passed_on(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
        SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    }
    return handle;
}

// Windows starts no program from a path of MAX_PATH characters or more, long paths allowed
// or not; the folder's short (8.3) names, where the volume keeps them, may bring it within.
std::wstring startable(const std::wstring& program) {
    if (program.size() < MAX_PATH) {
        return program;
    }
    std::wstring short_path(program.size() + 1, L'\0');
    const DWORD length = GetShortPathNameW(program.c_str(), short_path.data(),
                                           static_cast<DWORD>(short_path.size()));
    if (length == 0 || length >= short_path.size() || length >= MAX_PATH) {
        return program;
    }
    short_path.resize(length);
    return short_path;
}

}  // namespace

int wmain() {
    SetConsoleCtrlHandler(&on_console_control, TRUE);
    const std::wstring program = startable(program_beside(platform::executable_path()));
    std::wstring command_line = command_line_for(program, GetCommandLineW());

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = passed_on(STD_INPUT_HANDLE);
    startup.hStdOutput = passed_on(STD_OUTPUT_HANDLE);
    startup.hStdError = passed_on(STD_ERROR_HANDLE);
    // The console's output code page, which a conversion sets to UTF-8 for its texts, is
    // the prompt's again afterwards.
    const UINT code_page = GetConsoleOutputCP();
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        nullptr, &startup, &started)) {
        const DWORD reason = GetLastError();
        if (program.size() >= MAX_PATH) {
            write_error_line(L"Error : cannot start '" + program + L"': " + system_message(reason) +
                             L". Windows starts no program from a path "
                             L"of 260 characters or more: move Speedvane to a shorter folder");
        } else {
            write_error_line(L"Error : cannot start '" + program + L"': " + system_message(reason) +
                             L". speedvane.com starts speedvane.exe "
                             L"from its own folder: keep the two together, or install "
                             L"Speedvane again");
        }
        return 1;
    }
    g_program.store(started.hProcess);
    g_program_id.store(started.dwProcessId);
    CloseHandle(started.hThread);
    WaitForSingleObject(started.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(started.hProcess, &status);
    if (code_page != 0 && GetConsoleOutputCP() != code_page) {
        SetConsoleOutputCP(code_page);
    }
    return static_cast<int>(status);
}
