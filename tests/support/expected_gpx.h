#pragma once

#include <string>

namespace speedvane::testing {

// GPX lines as tests expect them, spelled out here rather than taken from the writer, so
// that a change of the writer shows as a failing test.

inline const std::string kGpxHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\r\n"
    "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" creator=\"Speedvane\" version=\"1.1\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 "
    "http://www.topografix.com/GPX/1/1/gpx.xsd\">\r\n";
inline const std::string kGpxFooter = "</gpx>\r\n";

// The extensions block of a waypoint; an empty proximity has no Proximity element.
inline std::string extension_block(const std::string& proximity) {
    std::string block =
        "<extensions>\r\n<WaypointExtension "
        "xmlns=\"http://www.garmin.com/xmlschemas/GpxExtensions/v2\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xsi:schemaLocation=\"http://www.garmin.com/xmlschemas/GpxExtensions/v2 "
        "http://www.garmin.com/xmlschemas/GpxExtensions/v2/GpxExtensionsv2.xsd\">\r\n";
    if (!proximity.empty()) {
        block += "<Proximity>" + proximity + "</Proximity>\r\n";
    }
    return block + "</WaypointExtension>\r\n</extensions>\r\n";
}

// <wpt> with the given lines inside.
inline std::string waypoint(const std::string& lat, const std::string& lon,
                            const std::string& inner) {
    return "<wpt lat=\"" + lat + "\" lon=\"" + lon + "\">\r\n" + inner + "</wpt>\r\n";
}

// One element on a line of its own: <name>text</name>.
inline std::string element_line(const std::string& element, const std::string& text) {
    return "<" + element + ">" + text + "</" + element + ">\r\n";
}

}  // namespace speedvane::testing
