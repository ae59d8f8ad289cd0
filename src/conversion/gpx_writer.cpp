/*
 * Supplies the GPX texts around and inside the waypoints: the file's header and footer, and the
 * extensions block that GpxWriter puts into a waypoint as ready markup. The header and the block's
 * unchanging start are built on first use and kept for later calls.
 */
#include "conversion/gpx_writer.h"

#include "common/program_identity.h"

namespace speedvane {
namespace {

constexpr std::string_view kEnd = "\r\n";

// xmlns:xsi and xsi:schemaLocation, which name where the schema of a namespace lies.
std::string schema_location(std::string_view name_space, std::string_view schema) {
    std::string text = " xmlns:xsi=\"";
    text += gpx::kSchemaInstance;
    text += "\" xsi:schemaLocation=\"";
    text += name_space;
    text += ' ';
    text += schema;
    // The bracket closes the start tag here, so a caller must have put its other attributes before
    // this text.
    text += "\">";
    return text;
}

std::string make_header() {
    std::string header = R"(<?xml version="1.0" encoding="UTF-8" standalone="no" ?>)";
    header += kEnd;
    header += "<gpx xmlns=\"";
    header += gpx::kNamespace;
    header += "\" creator=\"";
    header += kProgramTitle;
    header += "\" version=\"1.1\"";
    header += schema_location(gpx::kNamespace, gpx::kSchema);
    header += kEnd;
    return header;
}

std::string make_extensions_start() {
    std::string start = "<extensions>";
    start += kEnd;
    start += "<WaypointExtension xmlns=\"";
    start += gpx::kExtensionNamespace;
    start += '"';
    start += schema_location(gpx::kExtensionNamespace, gpx::kExtensionSchema);
    start += kEnd;
    return start;
}

}  // namespace

void GpxWriter::write_header() {
    static const std::string header = make_header();
    m_out.append(header);
}

void GpxWriter::write_footer() {
    m_out.append("</gpx>");
    m_out.append(kEnd);
}

std::string gpx::extensions_block(std::string_view proximity) {
    static const std::string start = make_extensions_start();
    std::string block = start;
    if (!proximity.empty()) {
        block += "<Proximity>";
        // Escaping has to happen here: the writer puts the finished block out as markup, which
        // even its escaping form leaves untouched.
        append_xml_escaped(block, proximity);
        block += "</Proximity>\r\n";
    }
    block += "</WaypointExtension>\r\n</extensions>\r\n";
    return block;
}

}  // namespace speedvane
