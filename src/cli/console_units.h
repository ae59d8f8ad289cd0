#pragma once

#include <optional>

#include "cli/console_conversion.h"
#include "cli/console_host.h"
#include "gps_unit/gps_unit.h"

namespace speedvane::cli {

// The unit a conversion with --to-unit sends its GPI files to: the one mounted at the path
// given, or the one unit connected. None when there is none to use, after one "Error : " line
// on standard error that says why and names what was found (no unit, the volumes that are no
// usable unit, or the units to choose from with --to-unit=PATH).
std::optional<gps_unit::GpsUnit> unit_for_console(const ConsoleConversion& request,
                                                  Console& console);

// --list-units: one line per connected unit on standard output, "MOUNT POINT<tab>MODEL<tab>
// POI FOLDER", so that a script can cut the fields; a volume that is no usable unit gets its
// line on standard error, as does the note that no unit is connected. Returns the exit status,
// 0.
int list_units(Console& console);

}  // namespace speedvane::cli
