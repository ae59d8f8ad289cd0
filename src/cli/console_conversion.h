#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/console_host.h"
#include "common/program_folders.h"

namespace speedvane::cli {

// Exit statuses of the command line.
inline constexpr int kExitConverted = 0;   // every point list converted
inline constexpr int kExitFailed = 1;      // a point list (or the alert table) failed
inline constexpr int kExitUsageError = 2;  // the command line itself was wrong
// Stopped by a signal: 128 + its number, as a shell reports a program that the signal ended.
inline constexpr int kExitStoppedBase = 128;

// A conversion asked for on the command line. Unset choices keep what the window would use.
struct ConsoleConversion {
    std::vector<std::string> files;
    std::optional<std::string> units;  // "mph" or "kph"
    std::optional<bool> always_shown;
    std::optional<bool> also_write_gpi = std::nullopt;  // a GPI file beside each GPX file
    // --to-unit: each GPI file also goes to a GPS unit, the one connected or the one mounted
    // at unit_path when that is not empty.
    bool to_unit = false;
    std::string unit_path = {};
};

// Converts the point lists in the order given, through the same batch run as the window's
// "Select and Convert Files": the settings file and the unit file are the window's, read from
// the program's folders, with the request's choices laid over them for this run only. Nothing
// is written back to the folders. A unit file that cannot be loaded stops the run before any list
// is touched, since a table without rows would write GPX files without alert distances.
// Standard output or standard error that could not be written (a closed pipe) fails the run
// too, after every list was converted as it would have been. With to_unit each GPI file also
// goes to a GPS unit (see console_units.h); a unit that cannot be used, or a copy that fails,
// makes the exit status 1 while the lists still convert. The window's Also Send to GPS Unit
// does not apply here: only --to-unit writes to a unit. Returns the exit status.
int convert_from_console(const ProgramFolders& folders, const ConsoleConversion& request,
                         Console& console);

}  // namespace speedvane::cli
