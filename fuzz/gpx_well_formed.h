#pragma once

// Well-formedness of a written GPX file, judged by libxml2, and the coordinates of its
// waypoints as GPX accepts them.

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <string>
#include <string_view>

#include "common/number_reading.h"

namespace speedvane::fuzz {

namespace detail {
inline std::string attribute(xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (value == nullptr) {
        return "\x01";  // no such attribute: never a number
    }
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}
}  // namespace detail

// What is wrong with the file: empty when libxml2 reads it as well-formed XML whose root is
// gpx and whose wpt elements carry a latitude within -90..90 and a longitude within -180..180
// (180 excluded).
inline std::string gpx_problem(std::string_view gpx) {
    xmlDoc* document = xmlReadMemory(gpx.data(), static_cast<int>(gpx.size()), "fuzz.gpx", nullptr,
                                     XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (document == nullptr) {
        return "libxml2: not well-formed XML";
    }
    std::string problem;
    xmlNode* root = xmlDocGetRootElement(document);
    if (root == nullptr || std::string_view(reinterpret_cast<const char*>(root->name)) != "gpx") {
        problem = "the root is not gpx";
    }
    for (xmlNode* node = root != nullptr ? root->children : nullptr;
         node != nullptr && problem.empty(); node = node->next) {
        if (node->type != XML_ELEMENT_NODE ||
            std::string_view(reinterpret_cast<const char*>(node->name)) != "wpt") {
            continue;
        }
        auto lat = parse_plain_decimal(detail::attribute(node, "lat"));
        auto lon = parse_plain_decimal(detail::attribute(node, "lon"));
        if (!lat || *lat < -90 || *lat > 90 || !lon || *lon < -180 || *lon >= 180) {
            problem = "a waypoint with coordinates GPX does not accept";
        }
    }
    xmlFreeDoc(document);
    return problem;
}

}  // namespace speedvane::fuzz
