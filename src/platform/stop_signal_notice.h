#pragma once

namespace speedvane::platform {

// Between batch runs, an event loop's program asked to stop (SIGINT from Ctrl+C in the
// terminal it was started from, SIGTERM when the session ends, SIGHUP when the terminal goes)
// should end as its window closes, its settings written, rather than at once. While a
// StopSignalNotice lives, the first such signal is kept and the notice's descriptor becomes
// readable: the self-pipe technique, in which the handler only writes a byte to a pipe (write
// is safe in a handler, the toolkit's calls are not) and the event loop watches the other
// end. A second signal ends the program at once, as it would have without the notice; a
// signal that the program was started with ignored stays ignored. A StopSignalCatcher made
// meanwhile (a batch run) takes the signals over and gives them back when it goes. POSIX
// systems only: a Windows window program is attached to no console, so no Ctrl+C reaches it.
// One notice at a time.
class StopSignalNotice {
  public:
    StopSignalNotice() noexcept;
    ~StopSignalNotice();
    StopSignalNotice(const StopSignalNotice&) = delete;
    StopSignalNotice& operator=(const StopSignalNotice&) = delete;

    // Readable once a signal was kept; -1 when no pipe could be had, and then the signals are
    // left to their previous handling.
    int descriptor() const noexcept { return m_read_end; }

    // Empties the pipe and names the kept signal, or 0 for none.
    int take_signal() noexcept;

  private:
    int m_read_end = -1;
};

}  // namespace speedvane::platform
