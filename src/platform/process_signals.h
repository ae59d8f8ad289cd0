#pragma once

namespace speedvane::platform {

// A write past the file size limit (ulimit -f) raises SIGXFSZ, whose default action ends the
// program without a word and leaves its temporary file behind. Ignored, the write fails with
// EFBIG instead ("File too large"), which the file writers report and clean up after. Called
// first thing at start-up, by every program that writes the user's files. Windows has no
// such limit and no such signal: there it does nothing.
void ignore_file_size_signal() noexcept;

// While a StopSignalCatcher lives, a signal that asks the program to stop (SIGINT from Ctrl+C,
// SIGTERM, SIGHUP when the terminal goes) no longer ends it at once: the first one is kept,
// and stop_signal() names it, so that the work in hand stops at a point where it leaves
// nothing half-done and removes its temporary files; a second one ends the program at once,
// as it would have without the catcher. A write to a closed pipe (SIGPIPE, "| head -1")
// then fails with EPIPE instead of ending the program. The previous handling comes back when
// the catcher goes. On Windows, which has no such signals, Ctrl+C and Ctrl+Break at the
// console the program is attached to are kept the same way, as SIGINT and SIGBREAK.
class StopSignalCatcher {
  public:
    StopSignalCatcher() noexcept;
    ~StopSignalCatcher();
    StopSignalCatcher(const StopSignalCatcher&) = delete;
    StopSignalCatcher& operator=(const StopSignalCatcher&) = delete;
};

// 0, or the number of the first stop signal a StopSignalCatcher caught. Cheap enough for
// every line of a list: one read of a flag.
int stop_signal() noexcept;

// Ends the program as the stop signal would have without a catcher (the shell then reports
// 128 + its number), once the work in hand has stopped cleanly.
[[noreturn]] void end_by_signal(int signal) noexcept;

// The signal's name as the shell's kill command writes it ("SIGINT").
const char* signal_name(int signal) noexcept;

}  // namespace speedvane::platform
