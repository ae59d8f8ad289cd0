/*
 * Sorts the program's arguments into files, options of the window's toolkit and options of its
 * own, and writes the texts that answer without a window. Reading takes two passes: the first only
 * looks for --convert, because its presence decides how the second treats the other options. The
 * second pass records the program's own options by name and value, and the checks on repeated or
 * conflicting ones follow once all arguments are read. The first error found ends the reading and
 * comes back as a CommandLine whose action is UsageError; nothing is printed until answer_at_once.
 * The option table serves both the reading and the help text.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "common/program_identity.h"

namespace speedvane::cli {

namespace {

// The program's own options. value_name is empty for an option without a value.
struct OptionSpec {
    std::string_view name;  // without dashes
    std::string_view value_name;
    // Such an option is refused when --convert is absent; --convert may stand before or after it.
    bool convert_only;
    std::string_view help;
};

// The order here is the order of the help text. A row makes an option readable and listed, but its
// effect comes from read_command_line, which compares the names as text, so a renamed row needs
// the same change there.
constexpr std::array kOptions = {
    OptionSpec{"help", "", false, "Show this help and exit."},
    OptionSpec{"version", "", false, "Show the version and exit."},
    OptionSpec{"convert", "", false,
               "Convert the files without opening the window: the status lines go to "
               "standard output, errors to standard error."},
    OptionSpec{"units", "mph|kph", true,
               "With --convert: the units of the alert table, mph or kph, in place of the "
               "window's choice."},
    OptionSpec{"always-shown", "", true, "With --convert: alert type Always Shown for this run."},
    OptionSpec{"standard", "", true, "With --convert: alert type Standard for this run."},
    OptionSpec{"gpi", "", true,
               "With --convert: also write a Garmin POI file NAME.gpi beside each NAME.gpx, "
               "as File > Also Write GPI does."},
    OptionSpec{"no-gpi", "", true,
               "With --convert: no GPI files this run, whatever the window's choice."},
    OptionSpec{"to-unit", "PATH", true,
               "With --convert: also send each GPI file into the POI folder of the one GPS unit "
               "connected, or of the unit mounted at PATH (implies --gpi)."},
    OptionSpec{"list-units", "", false,
               "List the connected GPS units (mount point, model, POI folder) and exit."},
};

// Options whose value is optional and given only after "=", so that "--to-unit FILE" leaves
// the file a file.
constexpr std::array<std::string_view, 1> kOptionalValueOptions = {"to-unit"};

// The options of Qt's QGuiApplication and QApplication, with a value or without, in the one-
// and two-dash forms Qt reads.
constexpr std::array<std::string_view, 12> kToolkitValueOptions = {
    "platform",        "platformpluginpath", "platformtheme", "plugin",
    "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
    "display",         "geometry",           "style",         "stylesheet",
};
// None of these takes the next argument as its value, so a file name that follows one stays a
// file.
constexpr std::array<std::string_view, 5> kToolkitFlagOptions = {"reverse", "widgetcount", "nograb",
                                                                 "dograb", "sync"};

// A template because the name arrays differ in length and therefore in type.
template <typename Names>
bool listed(const Names& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Matches the whole name, so a shortened form such as "--conv" is unknown. The pointer leads into
// the constant table and stays valid for the whole run; it is null when no option has the name.
const OptionSpec* own_option(std::string_view name) {
    for (const OptionSpec& option : kOptions) {
        if (option.name == name) {
            return &option;
        }
    }
    return nullptr;
}

// Starts from a fresh CommandLine, so files and toolkit arguments gathered before the error are
// not carried along.
CommandLine usage_error(std::string error) {
    CommandLine command;
    command.action = CommandLine::Action::UsageError;
    command.error = std::move(error);
    return command;
}

std::string in_quotes(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// One option as typed: "--units=kph" is the option "--units" with the value "kph".
struct Typed {
    std::string as_typed;  // the dashes and the name
    std::string name;
    std::optional<std::string> value;
};

// Expects an argument that is_option accepts. Only the first "=" divides: "--to-unit=/a=b" gives
// the name "to-unit" and the value "/a=b". Without "=", find gives npos and the first substr takes
// the whole argument. The search starts after the dashes, so as_typed is never shorter than they
// are and the second substr stays in range.
Typed split_option(const std::string& argument) {
    const std::size_t dashes = argument.starts_with("--") ? 2 : 1;
    const std::size_t equals = argument.find('=', dashes);
    Typed typed;
    typed.as_typed = argument.substr(0, equals);
    typed.name = typed.as_typed.substr(dashes);
    // "--units=" has an empty value while "--units" has none; read_command_line relies on the
    // difference.
    if (equals != std::string::npos) {
        typed.value = argument.substr(equals + 1);
    }
    return typed;
}

// A lone "-" is too short and counts as a file. "--" does count as an option, so both loops over
// the arguments have to test for it themselves.
bool is_option(const std::string& argument) {
    return argument.size() > 1 && argument[0] == '-';
}

// Whether --convert is among the options, before any "--".
bool asks_for_conversion(const std::vector<std::string>& arguments) {
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "--") {
            return false;
        }
        // Compares the name with its dashes, so "-convert" does not count. "--convert=x" does, and
        // is then refused in the second pass because the option takes no value.
        if (is_option(arguments[i]) && split_option(arguments[i]).as_typed == "--convert") {
            return true;
        }
    }
    return false;
}

}  // namespace

CommandLine read_command_line(const std::vector<std::string>& arguments) {
    // Needed before the loop, since "--units kph --convert a.csv" meets a choice of the conversion
    // before --convert itself.
    const bool convert = asks_for_conversion(arguments);
    CommandLine command;
    command.toolkit_arguments.push_back(arguments.empty() ? std::string("speedvane")
                                                          : arguments.front());
    // The program's own options given, by name, with their values, in their order.
    std::vector<std::pair<std::string, std::string>> given;
    bool help = false;
    bool version = false;
    bool options_ended = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Files and options may be mixed in any order; after "--" even "-a.csv" is a file.
        if (options_ended || !is_option(argument)) {
            command.conversion.files.push_back(argument);
            continue;
        }
        if (argument == "--") {
            options_ended = true;
            continue;
        }
        // Only noted here: reading goes on, so an unknown option later on the line still gives a
        // usage error and not the help.
        if (argument == "-h" || argument == "-?") {
            help = true;
            continue;
        }
        if (argument == "-v") {
            version = true;
            continue;
        }
        const Typed typed = split_option(argument);
        const bool two_dashes = argument.starts_with("--");
        // Looked up before the program's own options and without regard to the number of dashes,
        // so "-style" and "--style" are the same option.
        const bool toolkit_value = listed(kToolkitValueOptions, typed.name);
        if (toolkit_value || listed(kToolkitFlagOptions, typed.name)) {
            if (convert) {
                return usage_error(typed.as_typed +
                                   " is an option of the window, not of --convert");
            }
            // Qt reads one dash or two, and its value as the next argument.
            command.toolkit_arguments.push_back("-" + typed.name);
            // "--style=fusion" is passed on as the two arguments "-style" and "fusion".
            if (typed.value) {
                command.toolkit_arguments.push_back(*typed.value);
            } else if (toolkit_value) {
                if (i + 1 >= arguments.size()) {
                    return usage_error("option " + in_quotes(typed.as_typed) + " needs a value");
                }
                // The next argument is the value even when it begins with a dash, unlike the
                // values of the program's own options. Advancing i keeps it from being read again
                // as a file or an option.
                command.toolkit_arguments.push_back(arguments[++i]);
            }
            continue;
        }
        // The program's own long options need two dashes: "-units" is reported as unknown.
        const OptionSpec* option = two_dashes ? own_option(typed.name) : nullptr;
        if (option == nullptr) {
            return usage_error("unknown option " + in_quotes(typed.as_typed));
        }
        if (option->value_name.empty() && typed.value) {
            return usage_error("option " + in_quotes(typed.as_typed) + " takes no value");
        }
        if (option->convert_only && !convert) {
            return usage_error(typed.as_typed + " is an option of --convert");
        }
        std::string value;
        if (listed(kOptionalValueOptions, typed.name)) {
            // "--to-unit" alone is recorded with an empty value, which later means the one unit
            // connected. "--to-unit=" would look the same from then on, so it is refused here.
            if (typed.value && typed.value->empty()) {
                return usage_error("option " + in_quotes(typed.as_typed) +
                                   " needs a path after '='");
            }
            value = typed.value.value_or("");
        } else if (!option->value_name.empty()) {
            // The value follows "=" or is the next argument, but never one that looks like an
            // option: in "--units --gpi" the value is missing. "--units=" passes with an empty
            // value and is refused later as neither mph nor kph.
            if (typed.value) {
                value = *typed.value;
            } else if (i + 1 < arguments.size() && !is_option(arguments[i + 1])) {
                value = arguments[++i];
            } else {
                return usage_error("option " + in_quotes(typed.as_typed) + " needs a value (" +
                                   std::string(option->value_name) + ")");
            }
        }
        if (typed.name == "help") {
            help = true;
        } else if (typed.name == "version") {
            version = true;
        }
        // Repeated options are all kept, which is how a second --units or --to-unit is noticed
        // below. Options without a value are stored with an empty one.
        given.emplace_back(typed.name, std::move(value));
    }

    // Help goes before version, and both go before the checks on combinations, so "--help
    // --list-units --convert" shows the help.
    if (help) {
        command.action = CommandLine::Action::Help;
        return command;
    }
    if (version) {
        command.action = CommandLine::Action::Version;
        return command;
    }
    const bool list_units = std::any_of(
        given.begin(), given.end(), [](const auto& entry) { return entry.first == "list-units"; });
    // --list-units is valid without --convert, so the loop lets the two stand together and the
    // conflict has to be found here.
    if (list_units) {
        if (convert) {
            return usage_error("--list-units and --convert exclude each other");
        }
        if (!command.conversion.files.empty()) {
            return usage_error("--list-units takes no files");
        }
        command.action = CommandLine::Action::ListUnits;
        return command;
    }
    // The action is still Window, and the command already carries the files and the toolkit's
    // arguments.
    if (!convert) {
        return command;
    }
    const auto values_of = [&given](std::string_view name) {
        std::vector<std::string> values;
        for (const auto& [option, value] : given) {
            if (option == name) {
                values.push_back(value);
            }
        }
        return values;
    };
    // Counts entries and not their contents, so an option stored with an empty value is still
    // given.
    const auto is_given = [&values_of](std::string_view name) { return !values_of(name).empty(); };
    command.action = CommandLine::Action::Convert;
    command.toolkit_arguments.resize(1);
    if (const std::vector<std::string> unit_values = values_of("units"); !unit_values.empty()) {
        if (unit_values.size() > 1) {
            return usage_error("--units is given more than once");
        }
        if (unit_values.front() != "mph" && unit_values.front() != "kph") {
            return usage_error("--units takes mph or kph, not " + in_quotes(unit_values.front()));
        }
        command.conversion.units = unit_values.front();
    }
    if (is_given("always-shown") && is_given("standard")) {
        return usage_error("--always-shown and --standard exclude each other");
    }
    // When neither is given the choice stays unset, and the run uses the one in the settings.
    // Repeating the same option is harmless; only the opposite pair is refused.
    if (is_given("always-shown") || is_given("standard")) {
        command.conversion.always_shown = is_given("always-shown");
    }
    if (is_given("gpi") && is_given("no-gpi")) {
        return usage_error("--gpi and --no-gpi exclude each other");
    }
    if (is_given("gpi") || is_given("no-gpi")) {
        command.conversion.also_write_gpi = is_given("gpi");
    }
    if (const std::vector<std::string> units = values_of("to-unit"); !units.empty()) {
        if (units.size() > 1) {
            return usage_error("--to-unit is given more than once");
        }
        // Without this check the assignment of also_write_gpi below would silently override
        // --no-gpi.
        if (is_given("no-gpi")) {
            return usage_error("--to-unit and --no-gpi exclude each other");
        }
        command.conversion.to_unit = true;
        command.conversion.unit_path = units.front();
        command.conversion.also_write_gpi = true;
    }
    // Checked last, so a wrong or conflicting choice is reported before a missing file.
    if (command.conversion.files.empty()) {
        return usage_error("--convert needs at least one file");
    }
    return command;
}

std::string help_text() {
    std::string text =
        "Usage: speedvane [options] [FILE...]\n"
        "Turns point lists (.csv) into GPX waypoint files with proximity alert distances.\n"
        "Without --convert the window opens, and files given are converted there at once.\n"
        "\n"
        "Options:\n";
    // Each option's help in a column of its own, wrapped at 80 characters.
    constexpr std::size_t kColumn = 21;
    constexpr std::size_t kWidth = 80;
    for (const OptionSpec& option : kOptions) {
        std::string left = "  ";
        if (option.name == "help") {
            left += "-h, --help, -?";
        } else if (option.name == "version") {
            left += "-v, --version";
        } else {
            left += "--" + std::string(option.name);
        }
        if (listed(kOptionalValueOptions, option.name)) {
            left += "[=" + std::string(option.value_name) + "]";
        } else if (!option.value_name.empty()) {
            left += " <" + std::string(option.value_name) + ">";
        }
        // Pads the left part to the help column, or by two blanks where it is too long for that.
        // The longest, "  --units <mph\|kph>", has 19 characters and just fits with its two blanks
        // at 21.
        left.resize(std::max(kColumn, left.size() + 2), ' ');
        std::string line = left;
        std::string_view words = option.help;
        while (!words.empty()) {
            const std::size_t blank = words.find(' ');
            const std::string_view word = words.substr(0, blank);
            words = blank == std::string_view::npos ? std::string_view() : words.substr(blank + 1);
            // A line longer than the column already holds a word. With 75 characters on it, a word
            // of 4 still fits (75 + 1 + 4 = 80) and one of 5 starts a new line. The first word of
            // a line is placed without a blank and without a width test, so each pass uses up a
            // word even if it is wider than the space.
            if (line.size() > kColumn && line.size() + 1 + word.size() > kWidth) {
                text += line + "\n";
                line = std::string(kColumn, ' ');
            } else if (line.size() > kColumn) {
                line += ' ';
            }
            line += word;
        }
        text += line + "\n";
    }
    text +=
        "\n"
        "Arguments:\n"
        "  FILE               Point lists to convert.\n";
    return text;
}

std::string version_text() {
    return std::string(kProgramTitle) + " " + std::to_string(SPEEDVANE_VERSION_MAJOR) + "." +
           std::to_string(SPEEDVANE_VERSION_MINOR) + "." +
           std::to_string(SPEEDVANE_VERSION_REVISION);
}

std::optional<int> answer_at_once(const CommandLine& command, std::ostream& out,
                                  std::ostream& err) {
    // There is no default, so a compiler that warns about unhandled enumerators points here when
    // Action grows. Usage errors go to err alone, which keeps out empty for a script that reads
    // it.
    switch (command.action) {
        case CommandLine::Action::Help:
            out << help_text() << std::flush;
            return 0;
        case CommandLine::Action::Version:
            out << version_text() << std::endl;
            return 0;
        case CommandLine::Action::UsageError:
            err << "speedvane: " << command.error << '\n' << kTryHelp << '\n' << std::flush;
            return kExitUsageError;
        case CommandLine::Action::Convert:
        case CommandLine::Action::ListUnits:
        case CommandLine::Action::Window:
            break;
    }
    return std::nullopt;
}

}  // namespace speedvane::cli
