#include "gpi/gpi_records.h"

#include <bit>
#include <cmath>
#include <cstring>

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
    void lstring(std::string_view text) {
        u32(static_cast<std::uint32_t>(lstring_size(text.size()) - 4));
        bytes("EN");
        u16(static_cast<std::uint16_t>(text.size()));
        bytes(text);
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

}  // namespace

std::int32_t to_semicircles(double degrees) {
    const auto units = static_cast<std::int64_t>(std::llround(degrees * kSemicirclesPerDegree));
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(units));
}

std::uint64_t headers_size(std::uint64_t name_bytes) {
    return kRecordHead + kHeader1Fixed + name_bytes + kRecordHead + kHeader2Main;
}

void append_headers(TextBlock& out, std::string_view name, std::uint32_t created) {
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
    at.u16(kCodePageUtf8);
    at.u16(0);
}

void append_poi_group_start(TextBlock& out, std::string_view category, std::uint64_t areas) {
    const std::uint64_t size = poi_group_record_size(category.size(), areas);
    const std::uint64_t head = size - areas;
    Cursor at(out.extend(head));
    // Both lengths cover the areas, as in the files GPSBabel writes for units.
    const std::uint64_t length = size - kRecordHeadWithExtra;
    at.head_with_extra(RecordType::PoiGroup, length, length);
    at.lstring(category);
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
                     std::string_view name, std::string_view comment, AlertValues alert) {
    const bool has_alert = alert.any();
    const std::uint64_t size = waypoint_record_size(name.size(), comment.size(), has_alert);
    const std::uint64_t main = 11 + lstring_size(name.size());
    Cursor at(out.extend(size));
    at.head_with_extra(RecordType::Waypoint, size - kRecordHeadWithExtra, main);
    at.i32(latitude);
    at.i32(longitude);
    at.u16(1);
    at.u8(has_alert ? 1 : 0);
    at.lstring(name);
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
    if (!comment.empty()) {
        at.head(RecordType::Comment, lstring_size(comment.size()));
        at.lstring(comment);
    }
}

void append_end(TextBlock& out) {
    Cursor at(out.extend(kEndRecord));
    at.head(RecordType::End, 0);
}

}  // namespace speedvane::gpi
