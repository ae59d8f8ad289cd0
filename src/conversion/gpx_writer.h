#pragma once

#include <string>
#include <string_view>

namespace speedvane {

// The lines of a GPX 1.1 waypoint file, each ended by CR LF, without indentation. Texts from
// a point list are escaped ("&", "<", ">") on the way in; everything else passes unchanged.
namespace gpx {

inline constexpr std::string_view kNamespace = "http://www.topografix.com/GPX/1/1";
inline constexpr std::string_view kSchema = "http://www.topografix.com/GPX/1/1/gpx.xsd";
inline constexpr std::string_view kSchemaInstance = "http://www.w3.org/2001/XMLSchema-instance";
inline constexpr std::string_view kExtensionNamespace =
    "http://www.garmin.com/xmlschemas/GpxExtensions/v2";
inline constexpr std::string_view kExtensionSchema =
    "http://www.garmin.com/xmlschemas/GpxExtensions/v2/GpxExtensionsv2.xsd";

// The XML declaration and the gpx start tag, with creator "Speedvane".
void append_header(std::string& out);
void append_footer(std::string& out);

void append_waypoint_start(std::string& out, std::string_view lat, std::string_view lon);
void append_waypoint_end(std::string& out);
// <name> with the two parts joined by joiner (the second waypoint's "Camera-30"), or one part.
void append_name(std::string& out, std::string_view name);
void append_name(std::string& out, std::string_view name, char joiner, std::string_view suffix);
void append_comment(std::string& out, std::string_view comment);
// The extensions block with the WaypointExtension; proximity in metres. An empty proximity
// writes the block without a Proximity element (an empty one is not a valid distance).
void append_extension_block(std::string& out, std::string_view proximity);

}  // namespace gpx
}  // namespace speedvane
