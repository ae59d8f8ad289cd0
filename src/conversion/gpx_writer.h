#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "common/text_block.h"
#include "common/xml_text.h"
#include "conversion/padded_line.h"
#include "conversion/waypoint.h"

namespace speedvane {

// Writes a GPX 1.1 waypoint file: every element on a line of its own, each line ended by
// CR LF, without indentation:
//
//   <?xml version="1.0" encoding="UTF-8" standalone="no" ?>
//   <gpx xmlns="http://www.topografix.com/GPX/1/1" creator="Speedvane" version="1.1" ...>
//   <wpt lat="51.5678" lon="-0.1234">
//   <name>Camera@30</name>
//   <cmt>On the bridge</cmt>
//   <extensions>
//   <WaypointExtension xmlns="http://www.garmin.com/xmlschemas/GpxExtensions/v2" ...>
//   <Proximity>30.49</Proximity>
//   </WaypointExtension>
//   </extensions>
//   </wpt>
//   ...
//   </gpx>
//
// A bare waypoint has only its start and end lines; a point without a comment has no cmt
// line; a Proximity of the empty text has no Proximity line. Texts from the point list are
// escaped ("&", "<", ">"); the list's double quotes were removed before, but for those a
// quoted field's doubled quotes stand for, which element text holds as they are.
class GpxWriter {
  public:
    explicit GpxWriter(TextBlock& out) : m_out(out) {}

    void write_header();
    void write_footer();

    [[gnu::always_inline]] void write(const Waypoint& waypoint) {
        // One branch picks the waypoint's lines; each form is then straight-line code.
        if (waypoint.bare) {
            write_as<Lines::Bare>(waypoint);
        } else if (waypoint.always_shown_copy) {
            write_as<Lines::AlwaysShownCopy>(waypoint);
        } else if (waypoint.has_comment) {
            write_as<Lines::NameAndComment>(waypoint);
        } else {
            write_as<Lines::Name>(waypoint);
        }
    }

  private:
    // Which lines a waypoint has besides its start and end.
    enum class Lines { Bare, Name, NameAndComment, AlwaysShownCopy };

    template <Lines lines>
    [[gnu::always_inline]] void write_as(const Waypoint& waypoint) {
        if (waypoint.plain) {
            // Texts that need no escaping: the waypoint's size is counted first, then it is
            // copied into room reserved for it at once, which is the whole cost of most.
            SizeCount size;
            write_waypoint<lines>(size, waypoint);
            ReservedRoom room{m_out.extend(size.bytes, kLinePadding)};
            write_waypoint<lines>(room, waypoint);
        } else {
            Escaping escaping{m_out};
            write_waypoint<lines>(escaping, waypoint);
        }
    }

    // The three ways of putting the waypoint's markup and texts: counting their bytes,
    // copying them as they stand into reserved room, escaping the texts on the way.
    struct SizeCount {
        std::size_t bytes = 0;
        void markup(std::string_view text) { bytes += text.size(); }
        void text(PaddedLine text) { bytes += text.size(); }
    };
    struct ReservedRoom {
        char* cursor;
        [[gnu::always_inline]] void markup(std::string_view text) {
            std::memcpy(cursor, text.data(), text.size());
            cursor += text.size();
        }
        // A short text moves as one block of 16 bytes (it has the padding after it); what
        // follows overwrites the bytes beyond it, or they fall into the padding reserved after
        // the waypoint.
        [[gnu::always_inline]] void text(PaddedLine text) {
            static_assert(kLinePadding >= 16);
            if (text.size() <= 16) {
                char block[16];
                std::memcpy(block, text.data(), 16);
                std::memcpy(cursor, block, 16);
            } else {
                std::memcpy(cursor, text.data(), text.size());
            }
            cursor += text.size();
        }
    };
    struct Escaping {
        TextBlock& out;
        void markup(std::string_view text) { out.append(text); }
        void text(PaddedLine text) { append_xml_escaped(out, text.text()); }
    };

    // The waypoint's lines, in file order. The markup is written as string_view literals
    // ("..."sv), whose sizes are constants: a conversion from a C string is not always
    // inlined in a function this size, and then costs a strlen for every piece of markup.
    template <Lines lines, typename Put>
    [[gnu::always_inline]] static void write_waypoint(Put& put, const Waypoint& waypoint) {
        using namespace std::string_view_literals;
        waypoint_start(put, waypoint.lat, waypoint.lon);
        if constexpr (lines != Lines::Bare) {
            name<lines>(put, waypoint);
            if constexpr (lines == Lines::NameAndComment) {
                comment(put, waypoint.comment);
            }
            put.markup(waypoint.proximity->extensions);
        }
        put.markup("</wpt>\r\n"sv);
    }
    template <typename Put>
    [[gnu::always_inline]] static void waypoint_start(Put& put, PaddedLine lat, PaddedLine lon) {
        using namespace std::string_view_literals;
        put.markup("<wpt lat=\""sv);
        put.text(lat);
        put.markup("\" lon=\""sv);
        put.text(lon);
        put.markup("\">\r\n"sv);
    }
    template <Lines lines, typename Put>
    [[gnu::always_inline]] static void name(Put& put, const Waypoint& waypoint) {
        using namespace std::string_view_literals;
        put.markup("<name>"sv);
        put.text(waypoint.name_text);
        if constexpr (lines == Lines::AlwaysShownCopy) {
            put.markup("-"sv);
            put.text(waypoint.speed_tag);
        }
        put.markup("</name>\r\n"sv);
    }
    template <typename Put>
    [[gnu::always_inline]] static void comment(Put& put, PaddedLine text) {
        using namespace std::string_view_literals;
        put.markup("<cmt>"sv);
        put.text(text);
        put.markup("</cmt>\r\n"sv);
    }

    TextBlock& m_out;
};

namespace gpx {

inline constexpr std::string_view kNamespace = "http://www.topografix.com/GPX/1/1";
inline constexpr std::string_view kSchema = "http://www.topografix.com/GPX/1/1/gpx.xsd";
inline constexpr std::string_view kSchemaInstance = "http://www.w3.org/2001/XMLSchema-instance";
inline constexpr std::string_view kExtensionNamespace =
    "http://www.garmin.com/xmlschemas/GpxExtensions/v2";
inline constexpr std::string_view kExtensionSchema =
    "http://www.garmin.com/xmlschemas/GpxExtensions/v2/GpxExtensionsv2.xsd";

// The extensions block of a waypoint, with the WaypointExtension and its Proximity in metres.
// An empty proximity gives the block without a Proximity element (an empty one is not a valid
// distance). A point list uses a few distances: the conversion's memo builds each block once.
std::string extensions_block(std::string_view proximity);

}  // namespace gpx
}  // namespace speedvane
