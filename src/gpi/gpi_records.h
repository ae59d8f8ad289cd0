#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "common/text_block.h"
#include "gpi/icon.h"

namespace speedvane::gpi {

// The records of a Garmin POI file (.gpi), written little-endian into a TextBlock. Every record
// starts with a 16-bit type and 16-bit flags. A record whose flags hold kExtraData has two
// lengths: the bytes of its main part and of the records nested after it, then the bytes of
// its main part alone; any other record has one length, of its main part. Lengths count the
// bytes after the last length field. docs/gpi-format.md describes every byte and its sources.

enum class RecordType : std::uint16_t {
    Header1 = 0,
    Header2 = 1,
    Waypoint = 2,
    Alert = 3,
    BitmapReference = 4,
    Bitmap = 5,
    Area = 8,
    PoiGroup = 9,
    Comment = 10,
    End = 0xFFFF,
};

inline constexpr std::uint16_t kExtraData = 0x0008;

// How the file's texts are written; Header2 names it by its Windows code page number.
enum class TextForm {
    Windows1252,  // Western, one byte a character
    Utf8,
};
inline constexpr std::uint16_t kCodePageWindows1252 = 1252;
inline constexpr std::uint16_t kCodePageUtf8 = 65001;
inline constexpr std::uint16_t code_page_of(TextForm form) {
    return form == TextForm::Utf8 ? kCodePageUtf8 : kCodePageWindows1252;
}
// The bytes a UTF-8 text takes in the form: in Windows-1252 one a character. The text must
// fit that form (see western_text.h).
std::uint64_t text_size(std::string_view utf8, TextForm form);

// Coordinates in semicircles: 2^31 units to 180 degrees, about 9 mm on the ground.
inline constexpr double kSemicirclesPerDegree = 2147483648.0 / 180.0;
// Rounded to the nearest unit; 180 degrees east is the same meridian as 180 west, the one
// value a signed 32-bit number holds.
std::int32_t to_semicircles(double degrees);
inline double to_degrees(std::int32_t semicircles) {
    return semicircles / kSemicirclesPerDegree;
}

// A box in semicircles, as an Area record gives it.
struct Bounds {
    std::int32_t max_latitude = std::numeric_limits<std::int32_t>::min();
    std::int32_t max_longitude = std::numeric_limits<std::int32_t>::min();
    std::int32_t min_latitude = std::numeric_limits<std::int32_t>::max();
    std::int32_t min_longitude = std::numeric_limits<std::int32_t>::max();

    void include(std::int32_t latitude, std::int32_t longitude) {
        if (latitude > max_latitude)
            max_latitude = latitude;
        if (longitude > max_longitude)
            max_longitude = longitude;
        if (latitude < min_latitude)
            min_latitude = latitude;
        if (longitude < min_longitude)
            min_longitude = longitude;
    }
    void include(const Bounds& other) {
        include(other.max_latitude, other.max_longitude);
        include(other.min_latitude, other.min_longitude);
    }
};

// What an Alert record holds: a proximity in metres and a speed in hundredths of a metre per
// second, 0 meaning none of that kind.
struct AlertValues {
    std::uint16_t proximity_metres = 0;
    std::uint16_t speed_centimetres_per_second = 0;
    bool any() const { return proximity_metres != 0 || speed_centimetres_per_second != 0; }
};

// Sizes of whole records, their type, flags and lengths included; text sizes are those of
// the texts as written (see text_size).
inline constexpr std::uint64_t kRecordHead = 8;            // type, flags, one length
inline constexpr std::uint64_t kRecordHeadWithExtra = 12;  // type, flags, two lengths
inline constexpr std::uint64_t kAreaMain = 23;             // bounds and seven bytes
inline constexpr std::uint64_t kAlertMain = 12;
inline constexpr std::uint64_t kBitmapReference = kRecordHead + 2;  // the bitmap's number
inline constexpr std::uint64_t kEndRecord = kRecordHead;
// An LString: its length, a language code and a text of 16-bit length.
inline constexpr std::uint64_t lstring_size(std::uint64_t text_bytes) {
    return 8 + text_bytes;
}
// icon: the waypoint refers to the file's bitmap.
inline constexpr std::uint64_t waypoint_record_size(std::uint64_t name_bytes,
                                                    std::uint64_t comment_bytes, bool alert,
                                                    bool icon) {
    return kRecordHeadWithExtra + 11 + lstring_size(name_bytes) +
           (alert ? kRecordHead + kAlertMain : 0) + (icon ? kBitmapReference : 0) +
           (comment_bytes != 0 ? kRecordHead + lstring_size(comment_bytes) : 0);
}
inline constexpr std::uint64_t area_record_size(std::uint64_t contents) {
    return kRecordHeadWithExtra + kAreaMain + contents;
}
// areas and bitmap: the sizes of the Area records and of the Bitmap record (0: none).
inline constexpr std::uint64_t poi_group_record_size(std::uint64_t category_bytes,
                                                     std::uint64_t areas, std::uint64_t bitmap) {
    return kRecordHeadWithExtra + lstring_size(category_bytes) + areas + bitmap;
}
std::uint64_t headers_size(std::uint64_t name_bytes);
std::uint64_t bitmap_record_size(const Icon& icon);

// The name Header1 carries: the list's title in plain printable ASCII, every other character
// replaced by '_', at most kHeaderNameLength characters, as the vendor's own files carry a
// short file name there.
inline constexpr std::size_t kHeaderNameLength = 32;
std::string header_name(std::string_view title);

// Header1 ("GRMREC00", the creation time, the file's name in ASCII) and Header2 ("POI", the
// code page of the form). created is in seconds since 1989-12-31 00:00 UTC, the epoch of
// Garmin's clocks.
void append_headers(TextBlock& out, std::string_view name, std::uint32_t created, TextForm form);

// The start of the POI group that holds every area and the bitmap: its record head and its
// name (the category the unit shows); areas and bitmap are the sizes of the Area records and
// the Bitmap record that follow it (0: none).
void append_poi_group_start(TextBlock& out, std::string_view category, TextForm form,
                            std::uint64_t areas, std::uint64_t bitmap);

// The start of an Area: its record head and bounds; contents is the size of the Area or
// Waypoint records nested in it, alert tells whether any point within has an alert.
void append_area_start(TextBlock& out, const Bounds& bounds, bool alert, std::uint64_t contents);

// A whole Waypoint record with its Alert (when alert.any()), its reference to the file's
// bitmap (when icon) and its Comment (when not empty). Texts are UTF-8, written in the form.
void append_waypoint(TextBlock& out, std::int32_t latitude, std::int32_t longitude,
                     std::string_view name, std::string_view comment, AlertValues alert,
                     TextForm form, bool icon);

// The Bitmap record of the POI group's icon, number 0, in the 8-bit layout GPSBabel writes:
// a header, the rows from the top padded to four bytes, and a palette of 256 colours.
void append_bitmap(TextBlock& out, const Icon& icon);

void append_end(TextBlock& out);

}  // namespace speedvane::gpi
