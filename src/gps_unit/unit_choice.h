#pragma once

#include <functional>
#include <optional>
#include <string>

#include "common/user_dialogs.h"
#include "gps_unit/unit_search.h"

namespace speedvane::gps_unit {

// The status line of a batch run that finds no unit to send to; the lists still convert.
std::string no_unit_line();

// A unit as a list of several names it: "nüvi 2597 (Garmin/POI) at /media/anna/GARMIN".
std::string unit_choice_label(const GpsUnit& unit);

// The unit the GPI files of one batch run in the window go to. Each volume that cannot be
// used gets its line in the status box; no unit at all gets no_unit_line(); of several, the
// user picks one in a dialog, and cancelling it sends nothing (one line says so).
std::optional<GpsUnit> unit_for_batch(const FoundUnits& found, UserDialogs& dialogs,
                                      const std::function<void(const std::string&)>& status);

}  // namespace speedvane::gps_unit
