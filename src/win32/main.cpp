#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <cstddef>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/console_conversion.h"
#include "cli/console_units.h"
#include "cli/given_files.h"
#include "common/program_folders.h"
#include "platform/console.h"
#include "win32/main_window.h"
#include "win32/regional_settings.h"
#include "win32/wide_text.h"

namespace {

using speedvane::cli::CommandLine;

// The arguments as the core takes them: UTF-8, whatever the system's code page, and a file's
// name with a lone surrogate in WTF-8, which names that very file (name_to_utf8).
std::vector<std::string> arguments() {
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> given;
    given.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        given.push_back(speedvane::win32::name_to_utf8(words[i]));
    }
    LocalFree(words);
    return given;
}

int run_on_the_console(const CommandLine& command) {
    speedvane::platform::connect_console_output();
    if (const auto status = speedvane::cli::answer_at_once(command, std::cout, std::cerr)) {
        return *status;
    }
    speedvane::cli::Console console(std::cout, std::cerr);
    console.err_is_terminal = speedvane::platform::standard_error_is_terminal();
    console.notation = speedvane::win32::user_number_notation();
    const speedvane::WallClock clock = speedvane::win32::user_wall_clock();
    console.local_date_time_text = [clock] { return clock.local_text(clock.now()); };
    if (command.action == CommandLine::Action::ListUnits) {
        return speedvane::cli::list_units(console);
    }
    return speedvane::cli::convert_from_console(speedvane::program_folders(), command.conversion,
                                                console);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show_command) {
    // A card reader without a card, looked at for a GPS unit, must not bring up the system's
    // "insert a disk" box: the look simply finds nothing there.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    const CommandLine command = speedvane::cli::read_command_line(arguments());
    if (command.action != CommandLine::Action::Window) {
        return run_on_the_console(command);
    }
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                        ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    speedvane::win32::MainWindow::register_classes(instance);
    speedvane::win32::MainWindow window(instance, speedvane::program_folders());
    window.open(show_command, speedvane::cli::files_named(command.conversion.files));
    return window.run();
}
