#include "platform/stop_signal_notice.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/posix/stop_signals_posix.h"

namespace speedvane::platform {
namespace {

// Written by the handler, read by the program: sig_atomic_t is what both may touch.
volatile std::sig_atomic_t g_kept_signal = 0;
volatile std::sig_atomic_t g_write_end = -1;

struct sigaction g_previous[kStopSignalCount];
bool g_installed[kStopSignalCount];

extern "C" void keep_and_notify(int signal) {
    if (g_kept_signal != 0) {
        end_as_without_handler(signal);
        return;
    }
    g_kept_signal = signal;
    const int saved_errno = errno;
    const char byte = 1;
    // Non-blocking: a full pipe already tells the loop that a signal came.
    [[maybe_unused]] const ssize_t written = ::write(g_write_end, &byte, 1);
    errno = saved_errno;
}

}  // namespace

StopSignalNotice::StopSignalNotice() noexcept {
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    m_read_end = ends[0];
    g_write_end = ends[1];
    g_kept_signal = 0;
    // The event loop learns of the signal from the pipe.
    const struct sigaction kept = restarting_handler(&keep_and_notify);
    for (std::size_t i = 0; i < kStopSignalCount; ++i) {
        // A signal the program was started with ignored (nohup's SIGHUP, SIGINT of a job a
        // script put in the background) stays ignored.
        ::sigaction(kStopSignals[i], nullptr, &g_previous[i]);
        g_installed[i] = g_previous[i].sa_handler != SIG_IGN;
        if (g_installed[i]) {
            ::sigaction(kStopSignals[i], &kept, nullptr);
        }
    }
}

StopSignalNotice::~StopSignalNotice() {
    if (m_read_end == -1) {
        return;
    }
    for (std::size_t i = 0; i < kStopSignalCount; ++i) {
        if (g_installed[i]) {
            ::sigaction(kStopSignals[i], &g_previous[i], nullptr);
        }
    }
    ::close(g_write_end);
    g_write_end = -1;
    ::close(m_read_end);
}

int StopSignalNotice::take_signal() noexcept {
    char bytes[16];
    while (m_read_end != -1 && ::read(m_read_end, bytes, sizeof bytes) > 0) {
    }
    return g_kept_signal;
}

}  // namespace speedvane::platform
