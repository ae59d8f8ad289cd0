/*
 * Finds the GPS unit a conversion sends to and lists the units connected. Both functions take the
 * units from the console's find_gps_units, except that a path given by the user is read directly
 * without a search. Problems are written to err and not thrown, so a conversion without a usable
 * unit can go on and convert its lists.
 */
#include "cli/console_units.h"

#include <ostream>
#include <string>

#include "common/failure.h"
#include "common/path_text.h"
#include "gps_unit/unit_choice.h"
#include "gps_unit/unit_copy.h"
#include "gps_unit/unit_search.h"

namespace speedvane::cli {

namespace {

void error_line(Console& console, const std::string& text) {
    console.err << "Error : " << text << '\n' << std::flush;
}

}  // namespace

std::optional<gps_unit::GpsUnit> unit_for_console(const ConsoleConversion& request,
                                                  Console& console) {
    if (!request.unit_path.empty()) {
        try {
            // Only a Failure is turned into an error line; any other exception passes through to
            // the caller.
            return gps_unit::read_unit(path_from_utf8(request.unit_path));
        } catch (const Failure& failure) {
            error_line(console, failure.description() +
                                    ", so no GPI file is sent: speedvane --list-units shows "
                                    "where the connected units are");
            return std::nullopt;
        }
    }
    const gps_unit::FoundUnits found = console.find_gps_units();
    // With exactly one unit, volumes found unusable are not mentioned.
    if (found.units.size() == 1) {
        return found.units.front();
    }
    // The reasons of the unusable volumes come first, since they may explain why no unit was
    // found.
    if (found.units.empty()) {
        for (const gps_unit::UnusableVolume& volume : found.unusable) {
            error_line(console, volume.reason);
        }
        error_line(console, gps_unit::no_unit_line());
        return std::nullopt;
    }
    std::string units;
    for (const gps_unit::GpsUnit& unit : found.units) {
        // The separator goes before each label but the first, as in "A; B".
        units += (units.empty() ? "" : "; ") + gps_unit::unit_choice_label(unit);
    }
    error_line(console, std::to_string(found.units.size()) +
                            " GPS units are connected, so no GPI file is sent: name one with "
                            "--to-unit=PATH (" +
                            units + ")");
    return std::nullopt;
}

// Each unit is one line of out with tabs between its root, model and POI folder; everything else
// goes to err, so a script can read out alone.
int list_units(Console& console) {
    const gps_unit::FoundUnits found = console.find_gps_units();
    for (const gps_unit::GpsUnit& unit : found.units) {
        console.out << unit.root.string() << '\t' << unit.description.model << '\t'
                    << unit.description.poi_folder << '\n';
    }
    // Flushed before err is written, so that the units come first where both streams share a
    // terminal.
    console.out << std::flush;
    for (const gps_unit::UnusableVolume& volume : found.unusable) {
        console.err << volume.reason << '\n';
    }
    if (found.units.empty()) {
        console.err << "No GPS unit found: connect the unit by USB as a drive, or open it in "
                       "the file manager through the desktop's MTP support.\n";
    }
    console.err << std::flush;
    // Finding no unit is also an answer, so the status is the one for success.
    return kExitConverted;
}

}  // namespace speedvane::cli
