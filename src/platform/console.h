#pragma once

namespace speedvane::platform {

// Makes the standard output and error of a console command reach the user. On Windows,
// speedvane.exe is a window program, which starts with no console of its own: a stream that
// was not given a file or a pipe by whoever started it (a redirection in a script, a test)
// is connected to the console of the command prompt it was started from, when there is one;
// a redirected stream stays where it was sent. The program is attached to that console either
// way, so that Ctrl+C there reaches it. Text goes to the console as UTF-8. POSIX programs
// have their streams already: nothing to do.
void connect_console_output() noexcept;

// True when standard error is a terminal (or a Windows console), where a progress line that
// rewrites itself can be shown.
bool standard_error_is_terminal() noexcept;

}  // namespace speedvane::platform
