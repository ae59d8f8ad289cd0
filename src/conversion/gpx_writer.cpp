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

void append_header(std::string& out) {
    out += header_lines();
}

void append_footer(std::string& out) {
    out += "</gpx>";
    out += kEnd;
}

void append_waypoint_start(std::string& out, std::string_view lat, std::string_view lon) {
    out += "<wpt lat=\"";
    append_xml_escaped(out, lat);
    out += "\" lon=\"";
    append_xml_escaped(out, lon);
    out += "\">\r\n";
}

void append_waypoint_end(std::string& out) {
    out += "</wpt>\r\n";
}

void append_name(std::string& out, std::string_view name) {
    out += "<name>";
    append_xml_escaped(out, name);
    out += "</name>\r\n";
}

void append_name(std::string& out, std::string_view name, char joiner, std::string_view suffix) {
    out += "<name>";
    append_xml_escaped(out, name);
    out += joiner;
    append_xml_escaped(out, suffix);
    out += "</name>\r\n";
}

void append_comment(std::string& out, std::string_view comment) {
    out += "<cmt>";
    append_xml_escaped(out, comment);
    out += "</cmt>\r\n";
}

void append_extension_block(std::string& out, std::string_view proximity) {
    out += extension_start_lines();
    if (!proximity.empty()) {
        out += "<Proximity>";
        append_xml_escaped(out, proximity);
        out += "</Proximity>\r\n";
    }
    out += "</WaypointExtension>\r\n</extensions>\r\n";
}

}  // namespace speedvane::gpx
