#pragma once

#include <string>
#include <string_view>

namespace speedvane::gps_unit {

// What Speedvane takes from a unit's Garmin/GarminDevice.xml (the GarminDevice v2 schema;
// docs/gps-units.md has the evidence): the unit's name for messages, and where its custom
// POI files go.
struct DeviceDescription {
    std::string model;  // Model/Description, for example "nüvi 2597"
    // The POI folder relative to the volume's root, with "/" between its parts: the Path of
    // the CustomPOI data type, or "Garmin/POI" when the file names none.
    std::string poi_folder = "Garmin/POI";
    std::string poi_extension = "gpi";  // its FileExtension, as the file writes it
    bool has_custom_poi = false;        // false: the unit lists no CustomPOI data type
};

// Reads a GarminDevice.xml document. A file without a model description names the unit
// "Garmin unit". Throws a Failure (InvalidArgument) whose description is one line saying why
// the unit cannot be used: the document is not well-formed XML, its root is not a Device, or
// it names a POI folder that leaves the volume (a part "..", or a drive letter), which would
// send files to a place the unit never reads. A leading "/" or "\" means the volume's root,
// as on the drive a Windows program sees.
DeviceDescription read_device_description(std::string_view document);

}  // namespace speedvane::gps_unit
