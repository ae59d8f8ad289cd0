#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace speedvane::gps_unit {

// What a streaming XML reader reports while it reads a document. Element names come without
// their namespace: a device file that a later schema version describes keeps the same local
// names, and the reader of it is meant to go on working.
class XmlEvents {
  public:
    virtual ~XmlEvents() = default;
    virtual void start_element(std::string_view local_name) = 0;
    virtual void end_element(std::string_view local_name) = 0;
    // Character data of the current element, in UTF-8; one element's text may come in pieces.
    virtual void text(std::string_view characters) = 0;
};

// Why a document could not be read: the parser's own words and the line they belong to.
struct XmlError {
    std::string message;
    std::uint64_t line = 0;
};

// Reads a whole document in memory and reports it to events. A document that is not
// well-formed XML gives its error; events may have seen a part of it by then. No external
// entity, DTD or schema is ever fetched. One function, so that each platform can give its own
// form of it (expat on Linux).
std::optional<XmlError> read_xml(std::string_view document, XmlEvents& events);

}  // namespace speedvane::gps_unit
