#include <windows.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/process_signals.h"

namespace speedvane::platform {
namespace {

// Windows runs a console's control handler on a thread of its own: the kept event is an
// atomic the program's thread reads.
std::atomic<int> g_stop_signal{0};

// Ctrl+C and Ctrl+Break at the console the program is attached to (speedvane.exe attaches to
// the one it was started from), kept as the C library's SIGINT and SIGBREAK. Closing the
// console, logging off and shutting down end the program when the handler returns, which
// leaves no time to stop cleanly: those go on to the default handling.
BOOL WINAPI keep_stop_event(DWORD event) {
    int signal = 0;
    switch (event) {
        case CTRL_C_EVENT:
            signal = SIGINT;
            break;
        case CTRL_BREAK_EVENT:
            signal = SIGBREAK;
            break;
        default:
            return FALSE;
    }
    int none = 0;
    // Asked twice: the program ends as it would have without the catcher.
    return g_stop_signal.compare_exchange_strong(none, signal) ? TRUE : FALSE;
}

}  // namespace

void ignore_file_size_signal() noexcept {
    // Windows has no file size limit that ends a process: a write past what the disk holds
    // fails on its own.
}

StopSignalCatcher::StopSignalCatcher() noexcept {
    g_stop_signal = 0;
    SetConsoleCtrlHandler(&keep_stop_event, TRUE);
}

StopSignalCatcher::~StopSignalCatcher() {
    SetConsoleCtrlHandler(&keep_stop_event, FALSE);
}

int stop_signal() noexcept {
    return g_stop_signal.load(std::memory_order_relaxed);
}

void end_by_signal(int signal) noexcept {
    std::fflush(nullptr);
    std::_Exit(128 + signal);
}

const char* signal_name(int signal) noexcept {
    switch (signal) {
        case SIGINT:
            return "SIGINT";
        case SIGBREAK:
            return "SIGBREAK";
        default:
            return "a signal";
    }
}

}  // namespace speedvane::platform
