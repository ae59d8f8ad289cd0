#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "cli/given_files.h"
#include "win32/main_window.h"
#include "win32/wide_text.h"

namespace {

std::vector<std::string> arguments() {
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> given;
    for (int i = 1; i < count; ++i) {
        given.push_back(speedvane::win32::to_utf8(words[i]));
    }
    LocalFree(words);
    return given;
}

std::filesystem::path executable_folder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return std::filesystem::path(path).parent_path();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show_command) {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    speedvane::win32::MainWindow::register_classes(instance);
    speedvane::win32::MainWindow window(instance, speedvane::ProgramFolders(executable_folder()));
    window.open(show_command, speedvane::cli::files_named(arguments()));
    return window.run();
}
