// read_xml on expat. Namespace processing is on, so that "gd:Path" and a default-namespace
// "Path" both reach the events as "Path". Expat never loads external entities unless asked
// to, and since 2.4 it stops documents whose entities expand without bound ("billion laughs").
#include <expat.h>

#include <algorithm>
#include <climits>
#include <memory>

#include "gps_unit/xml_reader.h"

namespace speedvane::gps_unit {

namespace {

// Separates a namespace URI from the local name in the names expat reports.
constexpr XML_Char kNamespaceSeparator = '\x1F';

std::string_view local_name_of(const XML_Char* name) {
    std::string_view whole(name);
    std::size_t separator = whole.rfind(kNamespaceSeparator);
    return separator == std::string_view::npos ? whole : whole.substr(separator + 1);
}

void XMLCALL on_start(void* user_data, const XML_Char* name, const XML_Char** /*attributes*/) {
    static_cast<XmlEvents*>(user_data)->start_element(local_name_of(name));
}

void XMLCALL on_end(void* user_data, const XML_Char* name) {
    static_cast<XmlEvents*>(user_data)->end_element(local_name_of(name));
}

void XMLCALL on_text(void* user_data, const XML_Char* characters, int length) {
    static_cast<XmlEvents*>(user_data)->text(
        std::string_view(characters, static_cast<std::size_t>(length)));
}

struct ParserDeleter {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

}  // namespace

std::optional<XmlError> read_xml(std::string_view document, XmlEvents& events) {
    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(
        XML_ParserCreateNS(nullptr, kNamespaceSeparator));
    if (!parser) {
        return XmlError{"out of memory", 0};
    }
    XML_SetUserData(parser.get(), &events);
    XML_SetElementHandler(parser.get(), on_start, on_end);
    XML_SetCharacterDataHandler(parser.get(), on_text);

    // XML_Parse takes an int length: a longer document goes in pieces.
    constexpr std::size_t kPiece = INT_MAX / 2;
    std::size_t at = 0;
    do {
        const std::size_t piece = std::min(kPiece, document.size() - at);
        const bool last = at + piece == document.size();
        if (XML_Parse(parser.get(), document.data() + at, static_cast<int>(piece),
                      last ? XML_TRUE : XML_FALSE) != XML_STATUS_OK) {
            return XmlError{XML_ErrorString(XML_GetErrorCode(parser.get())),
                            static_cast<std::uint64_t>(XML_GetCurrentLineNumber(parser.get()))};
        }
        at += piece;
    } while (at < document.size());
    return std::nullopt;
}

}  // namespace speedvane::gps_unit
