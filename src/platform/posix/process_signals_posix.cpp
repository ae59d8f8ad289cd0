/*
 * Keeps the first stop signal in a flag that the work in hand polls through stop_signal(), while a
 * StopSignalCatcher replaces the usual handling and puts it back at its end. The flag and the
 * saved actions are shared by the whole file, so catchers must not overlap.
 */
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/posix/stop_signals_posix.h"
#include "platform/process_signals.h"

namespace speedvane::platform {
namespace {

// Written by the handler, read by the program: sig_atomic_t is what both may touch.
volatile std::sig_atomic_t g_stop_signal = 0;

struct sigaction g_previous[kStopSignalCount];
struct sigaction g_previous_pipe;

extern "C" void keep_stop_signal(int signal) {
    if (g_stop_signal != 0) {
        end_as_without_handler(signal);
        return;
    }
    g_stop_signal = signal;
}

}  // namespace

void ignore_file_size_signal() noexcept {
    std::signal(SIGXFSZ, SIG_IGN);
}

StopSignalCatcher::StopSignalCatcher() noexcept {
    // Cleared before the handlers go in, so that a signal arriving during the installation is
    // kept. The destructor leaves the flag alone: stop_signal() still answers after the catcher is
    // gone.
    g_stop_signal = 0;
    const struct sigaction caught = restarting_handler(&keep_stop_signal);
    for (std::size_t i = 0; i < kStopSignalCount; ++i) {
        ::sigaction(kStopSignals[i], &caught, &g_previous[i]);
    }
    struct sigaction ignored {};
    ignored.sa_handler = SIG_IGN;
    sigemptyset(&ignored.sa_mask);
    ::sigaction(SIGPIPE, &ignored, &g_previous_pipe);
}

StopSignalCatcher::~StopSignalCatcher() {
    for (std::size_t i = 0; i < kStopSignalCount; ++i) {
        ::sigaction(kStopSignals[i], &g_previous[i], nullptr);
    }
    ::sigaction(SIGPIPE, &g_previous_pipe, nullptr);
}

int stop_signal() noexcept {
    return g_stop_signal;
}

void end_by_signal(int signal) noexcept {
    // Death by a signal skips the flushing that exit does, so buffered output goes out first.
    std::fflush(nullptr);
    std::signal(signal, SIG_DFL);
    // A blocked signal would stay pending and raise would return; _Exit covers that case, with 130
    // for SIGINT (2).
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signal);
    std::_Exit(128 + signal);
}

const char* signal_name(int signal) noexcept {
    switch (signal) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
        case SIGPIPE:
            return "SIGPIPE";
        default:
            return "a signal";
    }
}

}  // namespace speedvane::platform
