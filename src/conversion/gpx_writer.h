#pragma once

#include <cstring>
#include <string>
#include <string_view>

#include "common/text_block.h"
#include "common/xml_text.h"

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
void append_header(TextBlock& out);
void append_footer(TextBlock& out);

// The extensions block with the WaypointExtension, followed by the "</wpt>" line that ends
// every waypoint; proximity in metres. An empty proximity gives the block without a Proximity
// element (an empty one is not a valid distance). A point list uses a few distances, so the
// conversion builds each block once.
std::string extension_block_and_end(std::string_view proximity);

// How texts of a point list go into the file: escaped, or as they stand when the caller has
// seen that they hold no reserved character.
enum class FieldText { Escaped, AsTheyStand };

// A text taken from a line of the point list, as opposed to the file's own markup. At least
// kFieldReadable bytes from its start can be read (the rest of its line and the bytes the
// reader keeps readable after every line), so a short field is copied in one move.
inline constexpr std::size_t kFieldReadable = 16;
struct Field {
    std::string_view text;
};

namespace detail {
inline std::string_view view(std::string_view markup) {
    return markup;
}
inline std::string_view view(Field field) {
    return field.text;
}
inline void append_one(TextBlock& out, std::string_view markup) {
    out.append(markup);
}
inline void append_one(TextBlock& out, Field field) {
    append_xml_escaped(out, field.text);
}

// Copies a piece to cursor and gives the end of the copy. A short field is moved as a whole
// block of kFieldReadable bytes, whose tail the pieces after it overwrite (or the room kept
// after the output, see append_pieces); markup has a size known at compile time.
[[gnu::always_inline]] inline char* copy_piece(char* cursor, std::string_view markup) {
    std::memcpy(cursor, markup.data(), markup.size());
    return cursor + markup.size();
}
[[gnu::always_inline]] inline char* copy_piece(char* cursor, Field field) {
    if (field.text.size() <= kFieldReadable) {
        char block[kFieldReadable];
        std::memcpy(block, field.text.data(), kFieldReadable);
        std::memcpy(cursor, block, kFieldReadable);
    } else {
        std::memcpy(cursor, field.text.data(), field.text.size());
    }
    return cursor + field.text.size();
}
}  // namespace detail

// Appends markup and fields in order. Texts that need no escaping are copied into room made
// once at the end of the output, which is the whole cost of writing most waypoints.
template <FieldText mode, typename... Pieces>
[[gnu::always_inline]] inline void append_pieces(TextBlock& out, const Pieces&... pieces) {
    if constexpr (mode == FieldText::Escaped) {
        (detail::append_one(out, pieces), ...);
    } else {
        char* cursor = out.extend((detail::view(pieces).size() + ...), kFieldReadable);
        ((cursor = detail::copy_piece(cursor, pieces)), ...);
    }
}

// The markup around the texts of a waypoint, as the GPX lines need it.
inline constexpr std::string_view kWaypointLat = "<wpt lat=\"";
inline constexpr std::string_view kWaypointLon = "\" lon=\"";
inline constexpr std::string_view kWaypointBare = "\">\r\n</wpt>\r\n";  // no name: ends at once
inline constexpr std::string_view kWaypointName = "\">\r\n<name>";
inline constexpr std::string_view kNameEnd = "</name>\r\n";
inline constexpr std::string_view kNameComment = "</name>\r\n<cmt>";
inline constexpr std::string_view kCommentEnd = "</cmt>\r\n";

}  // namespace gpx
}  // namespace speedvane
