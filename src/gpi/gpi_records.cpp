#include "gpi/gpi_records.h"

#include <bit>
#include <cstring>

#include "gpi/nearest_integer.h"
#include "gpi/western_text.h"

namespace speedvane::gpi {
namespace {

// Writes little-endian fields into room made once for a whole record, so that a waypoint costs
// one capacity check however many fields it has.
class Cursor {
  public:
    explicit Cursor(char* at) : m_at(at) {}
    void u8(std::uint8_t value) { *m_at++ = static_cast<char>(value); }
    void u16(std::uint16_t value) { little_endian(value); }
    void u32(std::uint32_t value) { little_endian(value); }
    void i32(std::int32_t value) { u32(static_cast<std::uint32_t>(value)); }
    void bytes(std::string_view text) {
        if (!text.empty()) {
            std::memcpy(m_at, text.data(), text.size());
            m_at += text.size();
        }
    }
    void head(RecordType type, std::uint64_t length) {
        u16(static_cast<std::uint16_t>(type));
        u16(0);
        u32(static_cast<std::uint32_t>(length));
    }
    // total counts the main part and the records nested after it.
    void head_with_extra(RecordType type, std::uint64_t total, std::uint64_t main) {
        u16(static_cast<std::uint16_t>(type));
        u16(kExtraData);
        u32(static_cast<std::uint32_t>(total));
        u32(static_cast<std::uint32_t>(main));
    }
    // One text of one language: English, the language POI files of one language name.
    // size is the text's size in the form.
    void lstring(std::string_view text, TextForm form, std::uint64_t size) {
        u32(static_cast<std::uint32_t>(lstring_size(size) - 4));
        bytes("EN");
        u16(static_cast<std::uint16_t>(size));
        // A text as long in Windows-1252 as in UTF-8 is plain ASCII, the same bytes.
        if (form == TextForm::Utf8 || size == text.size()) {
            bytes(text);
        } else {
            m_at = write_windows1252(text, m_at);
        }
    }
    void zeros(std::size_t count) {
        std::memset(m_at, 0, count);
        m_at += count;
    }

  private:
    // One store of the whole number where the machine is little-endian, byte by byte where not.
    template <typename Unsigned>
    void little_endian(Unsigned value) {
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(m_at, &value, sizeof value);
            m_at += sizeof value;
        } else {
            for (std::size_t i = 0; i < sizeof value; ++i) {
                u8(static_cast<std::uint8_t>(value >> (8 * i)));
            }
        }
    }

    char* m_at;
};

constexpr std::uint64_t kHeader1Fixed = 16;  // signature, version, time, two flags, name length
constexpr std::uint64_t kHeader2Main = 12;

// The Bitmap record's main part before its pixels, and its palette.
constexpr std::uint64_t kBitmapHeader = 36;
constexpr std::uint32_t kPaletteColours = 256;
// The number GPSBabel's bitmaps give in two fields of the header: 44, the header's size as it
// counts it, alone and added to the pixels' size.
constexpr std::uint32_t kBitmapHeaderCount = 0x2C;

std::uint64_t row_size(const Icon& icon) {
    return (static_cast<std::uint64_t>(icon.width) + 3) / 4 * 4;
}

}  // namespace

std::uint64_t text_size(std::string_view utf8, TextForm form) {
    return form == TextForm::Utf8 ? utf8.size() : windows1252_length(utf8).value_or(utf8.size());
}

std::uint64_t bitmap_record_size(const Icon& icon) {
    return kRecordHead + kBitmapHeader + row_size(icon) * icon.height +
           std::uint64_t{4} * kPaletteColours;
}

std::string header_name(std::string_view title) {
    std::string name;
    for (std::size_t at = 0; at < title.size() && name.size() < kHeaderNameLength; ++at) {
        const auto c = static_cast<unsigned char>(title[at]);
        if ((c & 0xC0) == 0x80) {
            continue;  // the rest of a character already replaced
        }
        name += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '_';
    }
    return name;
}

std::int32_t to_semicircles(double degrees) {
    const std::int64_t units = nearest_integer(degrees * kSemicirclesPerDegree);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(units));
}

std::uint64_t headers_size(std::uint64_t name_bytes) {
    return kRecordHead + kHeader1Fixed + name_bytes + kRecordHead + kHeader2Main;
}

void append_headers(TextBlock& out, std::string_view name, std::uint32_t created, TextForm form) {
    Cursor at(out.extend(headers_size(name.size())));
    at.head(RecordType::Header1, kHeader1Fixed + name.size());
    at.bytes("GRMREC00");
    at.u32(created);
    at.u8(0);  // flags
    at.u8(0);  // not obfuscated
    at.u16(static_cast<std::uint16_t>(name.size()));
    at.bytes(name);
    at.head(RecordType::Header2, kHeader2Main);
    at.bytes("POI");
    at.u8(0);
    at.u8(0);
    at.u8(0);
    at.bytes("00");
    at.u16(code_page_of(form));
    at.u16(0);
}

void append_poi_group_start(TextBlock& out, std::string_view category, TextForm form,
                            std::uint64_t areas, std::uint64_t bitmap) {
    const std::uint64_t category_size = text_size(category, form);
    const std::uint64_t size = poi_group_record_size(category_size, areas, bitmap);
    const std::uint64_t head = size - areas - bitmap;
    Cursor at(out.extend(head));
    // As in the files GPSBabel writes: the first length covers everything in the group, the
    // second everything but the Bitmap record, which comes last.
    const std::uint64_t length = size - kRecordHeadWithExtra;
    at.head_with_extra(RecordType::PoiGroup, length, length - bitmap);
    at.lstring(category, form, category_size);
}

void append_area_start(TextBlock& out, const Bounds& bounds, bool alert, std::uint64_t contents) {
    Cursor at(out.extend(kRecordHeadWithExtra + kAreaMain));
    at.head_with_extra(RecordType::Area, kAreaMain + contents, kAreaMain);
    at.i32(bounds.max_latitude);
    at.i32(bounds.max_longitude);
    at.i32(bounds.min_latitude);
    at.i32(bounds.min_longitude);
    at.u32(0);
    at.u16(1);
    at.u8(alert ? 1 : 0);
}

void append_waypoint(TextBlock& out, std::int32_t latitude, std::int32_t longitude,
                     std::string_view name, std::string_view comment, AlertValues alert,
                     TextForm form, bool icon) {
    const bool has_alert = alert.any();
    const std::uint64_t name_size = text_size(name, form);
    const std::uint64_t comment_size = text_size(comment, form);
    const std::uint64_t size = waypoint_record_size(name_size, comment_size, has_alert, icon);
    const std::uint64_t main = 11 + lstring_size(name_size);
    Cursor at(out.extend(size));
    at.head_with_extra(RecordType::Waypoint, size - kRecordHeadWithExtra, main);
    at.i32(latitude);
    at.i32(longitude);
    at.u16(1);
    at.u8(has_alert ? 1 : 0);
    at.lstring(name, form, name_size);
    if (has_alert) {
        at.head(RecordType::Alert, kAlertMain);
        at.u16(alert.proximity_metres);
        at.u16(alert.speed_centimetres_per_second);
        // The eight bytes GPSBabel's writer gives every alert; their meaning is not known
        // beyond its choice of 5 for an alert with a speed and 4 for a distance alone.
        at.u8(0x00);
        at.u8(0x01);
        at.u8(0x10);
        at.u8(0x00);
        at.u8(1);
        at.u8(1);
        at.u8(alert.speed_centimetres_per_second != 0 ? 5 : 4);
        at.u8(0x10);
    }
    if (icon) {
        at.head(RecordType::BitmapReference, kBitmapReference - kRecordHead);
        at.u16(0);  // the file's one bitmap
    }
    if (comment_size != 0) {
        at.head(RecordType::Comment, lstring_size(comment_size));
        at.lstring(comment, form, comment_size);
    }
}

void append_bitmap(TextBlock& out, const Icon& icon) {
    const std::uint64_t row = row_size(icon);
    const auto pixels_size = static_cast<std::uint32_t>(row * icon.height);
    Cursor at(out.extend(bitmap_record_size(icon)));
    at.head(RecordType::Bitmap, bitmap_record_size(icon) - kRecordHead);
    at.u16(0);  // its number, to which the waypoints refer
    at.u16(icon.height);
    at.u16(icon.width);
    at.u16(static_cast<std::uint16_t>(row));
    at.u16(8);  // bits per pixel
    at.u16(0);
    at.u32(pixels_size);
    at.u32(kBitmapHeaderCount);
    at.u32(kPaletteColours);
    at.u32(Icon::kTransparent);
    at.u32(1);  // the transparent colour is used
    at.u32(pixels_size + kBitmapHeaderCount);
    for (std::uint16_t y = 0; y < icon.height; ++y) {
        const std::uint8_t* const first = icon.pixels.data() + std::size_t{y} * icon.width;
        at.bytes(std::string_view(reinterpret_cast<const char*>(first), icon.width));
        at.zeros(row - icon.width);
    }
    // Red, green, blue and a zero byte per colour, as GPSBabel turns a BMP's palette (blue
    // first) around; the colours the icon does not use are black.
    for (std::uint32_t colour = 0; colour < kPaletteColours; ++colour) {
        const std::uint32_t rgb = colour < icon.palette.size() ? icon.palette[colour] : 0;
        at.u8(static_cast<std::uint8_t>(rgb >> 16));
        at.u8(static_cast<std::uint8_t>(rgb >> 8));
        at.u8(static_cast<std::uint8_t>(rgb));
        at.u8(0);
    }
}

void append_end(TextBlock& out) {
    Cursor at(out.extend(kEndRecord));
    at.head(RecordType::End, 0);
}

}  // namespace speedvane::gpi
