#pragma once

#include <csignal>
#include <cstddef>
#include <iterator>

namespace speedvane::platform {

// What the POSIX forms of StopSignalCatcher and StopSignalNotice share.

// The signals that ask the program to stop: Ctrl+C in its terminal, the end of the session,
// the terminal going away.
inline constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
inline constexpr std::size_t kStopSignalCount = std::size(kStopSignals);

// A stop signal asked a second time: the program ends as it would have without the handler.
// Safe in a signal handler (signal and raise are).
inline void end_as_without_handler(int signal) noexcept {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// A handler for sigaction that blocks no other signal, with SA_RESTART: a call the signal
// interrupts (a read, a write, the event loop's wait) goes on, and the program learns of the
// signal at its own points.
inline struct sigaction restarting_handler(void (*handler)(int)) noexcept {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return action;
}

}  // namespace speedvane::platform
