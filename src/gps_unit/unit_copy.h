#pragma once

#include <filesystem>
#include <string>

#include "gps_unit/gps_unit.h"
#include "gps_unit/volume_calls.h"

namespace speedvane::gps_unit {

// How a copy went, as the status box says it: "Sent 'Fixed.gpi' to nüvi 2597 (Garmin/POI)",
// or why it could not be made and what was left on the unit.
struct SendOutcome {
    bool sent = false;
    std::string status_line;
};

// Copies a GPI file into the unit's POI folder under its own name, the way a user's disk is
// written to: the folder is created when missing; the free space is checked first; the file
// goes into a new temporary file beside the target (".NAME.<hex>.tmp"), forced onto the
// device, read back and compared, then renamed over an older file of that name, and the
// folder is flushed; the file is read back once more under its name. Nothing else on the unit
// is changed or removed, and nothing else is read but GarminDevice.xml and the first bytes of
// the GPI files in the POI folder.
//
// The copy's creation time is later than that of every GPI file already in the POI folder:
// when the file's own is not, the copy gets one second past the newest there, so that the
// unit never sees two POI files created at the same second (it may then drop or repeat POIs).
//
// A copy that fails before its rename leaves an older file on the unit as it was and removes
// its temporary file (the outcome says when even that failed: a unit pulled out).
SendOutcome send_to_unit(const GpsUnit& unit, const std::filesystem::path& gpi_file,
                         VolumeCalls& calls = system_volume_calls());

// The unit as messages name it: its model and POI folder, "nüvi 2597 (Garmin/POI)".
std::string unit_label(const GpsUnit& unit);

}  // namespace speedvane::gps_unit
