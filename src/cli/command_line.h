#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/console_conversion.h"

namespace speedvane::cli {

// What the command line asks for.
struct CommandLine {
    enum class Action { Window, Convert, Help, Version, ListUnits, UsageError };
    Action action = Action::Window;
    // Window: the point lists to convert as soon as the window is up (may be empty).
    // Convert: the conversion without a window.
    ConsoleConversion conversion;
    // Window: the program's name and the toolkit's own options with their values, in their
    // order, for the toolkit to read; nothing else of the command line reaches it.
    std::vector<std::string> toolkit_arguments;
    // UsageError: one line naming the option with its dashes as typed.
    std::string error;
};

// Reads the program's arguments (arguments[0] is the name it was started by):
//   speedvane [FILE...]                      the window; given files are converted at once
//   speedvane --convert [--units mph|kph] [--always-shown | --standard] [--gpi | --no-gpi]
//             FILE...
//   speedvane --convert ... --to-unit[=PATH] FILE...   also sends each GPI file to a GPS unit
//   speedvane --list-units                   the connected GPS units
//   speedvane --help | --version
// Options are long ("--units kph" or "--units=kph"; --to-unit takes its path only after "="),
// besides -h, -? and -v; "--" ends them, so
// that a file may begin with "-". The choices of a conversion are valid with --convert only.
// Without --convert the options the window's toolkit reads (-platform, -display, -style, ...)
// are set aside for it; with --convert every argument is the program's own, so that a toolkit
// option is refused rather than taking the next file name as its value.
CommandLine read_command_line(const std::vector<std::string>& arguments);

// The usage and the options.
std::string help_text();

// "Speedvane 1.1.2": the program's title and its major, minor and revision numbers.
std::string version_text();

// The second line of every usage error.
inline constexpr const char* kTryHelp = "Try 'speedvane --help'";

// The answers that need neither a conversion nor a window: the help text or the version on
// out, or a usage error (one line naming the option, then kTryHelp) on err. Gives the exit
// status, or nothing for the actions that do more.
std::optional<int> answer_at_once(const CommandLine& command, std::ostream& out, std::ostream& err);

}  // namespace speedvane::cli
