#include "conversion/gpx_writer.h"

#include "common/program_identity.h"
#include "common/xml_text.h"

namespace speedvane::gpx {
namespace {

constexpr std::string_view kEnd = "\r\n";

// xmlns:xsi and xsi:schemaLocation, which name where the schema of a namespace lies.
std::string schema_location(std::string_view name_space, std::string_view schema) {
    std::string text = " xmlns:xsi=\"";
    text += kSchemaInstance;
    text += "\" xsi:schemaLocation=\"";
    text += name_space;
    text += ' ';
    text += schema;
    text += "\">";
    return text;
}

std::string make_header() {
    std::string header = R"(<?xml version="1.0" encoding="UTF-8" standalone="no" ?>)";
    header += kEnd;
    header += "<gpx xmlns=\"";
    header += kNamespace;
    header += "\" creator=\"";
    header += kProgramTitle;
    header += "\" version=\"1.1\"";
    header += schema_location(kNamespace, kSchema);
    header += kEnd;
    return header;
}

std::string make_extension_start() {
    std::string start = "<extensions>";
    start += kEnd;
    start += "<WaypointExtension xmlns=\"";
    start += kExtensionNamespace;
    start += '"';
    start += schema_location(kExtensionNamespace, kExtensionSchema);
    start += kEnd;
    return start;
}

const std::string& header_lines() {
    static const std::string lines = make_header();
    return lines;
}

const std::string& extension_start_lines() {
    static const std::string lines = make_extension_start();
    return lines;
}

}  // namespace

void append_header(TextBlock& out) {
    out.append(header_lines());
}

void append_footer(TextBlock& out) {
    out.append("</gpx>");
    out.append(kEnd);
}

std::string extension_block_and_end(std::string_view proximity) {
    std::string block = extension_start_lines();
    if (!proximity.empty()) {
        block += "<Proximity>";
        append_xml_escaped(block, proximity);
        block += "</Proximity>\r\n";
    }
    block += "</WaypointExtension>\r\n</extensions>\r\n</wpt>\r\n";
    return block;
}

}  // namespace speedvane::gpx
