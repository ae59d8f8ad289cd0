#include <windows.h>

#include <cstdio>

#include "platform/console.h"

namespace speedvane::platform {
namespace {

// A handle the program was started with that leads somewhere: a file, a pipe or a console.
bool leads_somewhere(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

}  // namespace

void connect_console_output() noexcept {
    const bool output_given = leads_somewhere(STD_OUTPUT_HANDLE);
    const bool error_given = leads_somewhere(STD_ERROR_HANDLE);
    if ((!output_given || !error_given) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (!output_given) {
            std::freopen("CONOUT$", "w", stdout);
        }
        if (!error_given) {
            std::freopen("CONOUT$", "w", stderr);
        }
    }
    // The program's texts are UTF-8; a console shows them as such only when told so. A file
    // or a pipe takes the bytes as they are.
    SetConsoleOutputCP(CP_UTF8);
}

bool standard_error_is_terminal() noexcept {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != FALSE;
}

}  // namespace speedvane::platform
