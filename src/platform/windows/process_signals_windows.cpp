#include <cstdio>
#include <cstdlib>

#include "platform/process_signals.h"

namespace speedvane::platform {

void ignore_file_size_signal() noexcept {
    // Windows has no file size limit that ends a process: a write past what the disk holds
    // fails on its own.
}

// Windows has no stop signals: a console's Ctrl+C would need SetConsoleCtrlHandler, which
// runs its handler on a thread of its own; not set up yet, so Ctrl+C ends the program.
StopSignalCatcher::StopSignalCatcher() noexcept = default;
StopSignalCatcher::~StopSignalCatcher() = default;

int stop_signal() noexcept {
    return 0;
}

void end_by_signal(int signal) noexcept {
    std::fflush(nullptr);
    std::_Exit(128 + signal);
}

const char* signal_name(int) noexcept {
    return "a signal";
}

}  // namespace speedvane::platform
