#include "cli/console_conversion.h"

#include <ostream>

#include "alerts/unit_file.h"
#include "cli/console_units.h"
#include "cli/given_files.h"
#include "conversion/gpi_icon_choice.h"
#include "settings/settings_file.h"
#include "window/window_choices.h"

namespace speedvane::cli {

int convert_from_console(const ProgramFolders& folders, const ConsoleConversion& request,
                         Console& console) {
    // The window's start-up: units "mph", then the settings file.
    WindowSettings settings;
    settings.units = "mph";
    load_settings(folders, settings);
    if (request.units) {
        choose_units(settings, *request.units);
    }
    if (request.always_shown) {
        choose_alert_type(settings, *request.always_shown);
    }
    if (request.also_write_gpi) {
        settings.menu_also_gpi = *request.also_write_gpi;
    }

    AlertTable table;
    if (auto failure = load_unit_file(folders, settings.units, table)) {
        console.err << "Error : " << failure->description() << '\n' << std::flush;
        return kExitFailed;
    }

    // The unit is chosen before the first list, and the lists convert also when there is none.
    std::optional<gps_unit::GpsUnit> unit;
    if (request.to_unit) {
        unit = unit_for_console(request, console);
    }
    ConsoleHost host(settings, table, console, folders.unit_file_to_read(kDeliveredGpiIcon));
    if (unit) {
        host.send_to(*unit);
    }
    if (const int signal = start(host, files_named(request.files))) {
        return kExitStoppedBase + signal;
    }
    if (!console.out || !console.err) {
        // The lists were converted; what was lost is what was to be said about them.
        if (console.err) {
            console.err << "Error : Write error: the status lines could not all be written to "
                           "standard output\n"
                        << std::flush;
        }
        return kExitFailed;
    }
    const bool unit_missing = request.to_unit && !unit;
    return host.failures() == 0 && !unit_missing ? kExitConverted : kExitFailed;
}

}  // namespace speedvane::cli
