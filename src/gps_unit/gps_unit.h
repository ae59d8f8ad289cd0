#pragma once

#include <filesystem>
#include <string>

#include "gps_unit/device_description.h"

namespace speedvane::gps_unit {

// A connected Garmin unit that Speedvane can send POI files to: a folder whose
// Garmin/GarminDevice.xml was read, the root of a mounted volume or of one storage of a unit
// the desktop mounts over MTP.
struct GpsUnit {
    std::filesystem::path root;
    DeviceDescription description;

    std::filesystem::path poi_folder() const { return root / description.poi_folder; }
};

// Where a unit describes itself, below its root.
inline const std::filesystem::path kDeviceFile = "Garmin/GarminDevice.xml";

}  // namespace speedvane::gps_unit
