#include <windows.h>

#include <cstdio>
#include <iterator>

#include "platform/console.h"

namespace speedvane::platform {
namespace {

// A handle the program was started with that leads somewhere: a file, a pipe or a console.
bool leads_somewhere(HANDLE handle) {
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

}  // namespace

void connect_console_output() noexcept {
    const DWORD streams[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    HANDLE given[std::size(streams)];
    for (std::size_t i = 0; i < std::size(streams); ++i) {
        given[i] = GetStdHandle(streams[i]);
    }
    const bool output_given = leads_somewhere(given[1]);
    const bool error_given = leads_somewhere(given[2]);
    // Attached to the console it was started from also when both streams were given (by a
    // redirection, or by speedvane.com, which passes on its own), so that Ctrl+C typed there
    // reaches the program and the console takes its texts as UTF-8. Attaching may point the
    // standard handles at the console: the given ones are put back.
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        for (std::size_t i = 0; i < std::size(streams); ++i) {
            if (leads_somewhere(given[i])) {
                SetStdHandle(streams[i], given[i]);
            }
        }
        if (!output_given) {
            std::freopen("CONOUT$", "w", stdout);
        }
        if (!error_given) {
            std::freopen("CONOUT$", "w", stderr);
        }
    }
    // The program's texts are UTF-8; a console shows them as such only when told so. A file
    // or a pipe takes the bytes as they are, and the console's code page, which the prompt
    // and the programs after this one share, is left alone for them.
    DWORD mode = 0;
    if (!output_given || !error_given || GetConsoleMode(given[1], &mode) ||
        GetConsoleMode(given[2], &mode)) {
        SetConsoleOutputCP(CP_UTF8);
    }
}

bool standard_error_is_terminal() noexcept {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != FALSE;
}

}  // namespace speedvane::platform
