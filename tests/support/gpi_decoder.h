/*
 * Turns the bytes of a GPI file back into plain structs, and throws std::runtime_error at the
 * first record that breaks the expected layout. decode walks the top-level records in their fixed
 * order, while read_area and read_point go down into the nested ones. Each of them works on a Head
 * from read_head, which has already checked the record's end against its parent. The walk moves on
 * by setting the position to that end, so data that isn't read is skipped by its length.
 */
#pragma once

// A plain reader of the GPI files the writer makes, written apart from it for the tests: it
// follows the record lengths, checks that every nested record ends inside the one around it,
// and gives the headers, the areas and the points as they stand in the file.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace speedvane::testing {

struct DecodedAlert {
    std::uint16_t proximity_metres = 0;
    std::uint16_t speed_centimetres_per_second = 0;
    std::string constant_bytes;  // the eight bytes after the speed
};

struct DecodedPoint {
    std::int32_t latitude = 0;
    std::int32_t longitude = 0;
    std::uint16_t one = 0;        // the 16-bit field after the coordinates
    std::uint8_t alert_flag = 0;  // the byte after it
    std::string name;
    std::string name_language;
    bool has_alert = false;
    DecodedAlert alert;
    bool has_comment = false;
    std::string comment;
    std::vector<std::uint16_t> other_records;  // types of nested records not read here
};

struct DecodedArea {
    std::int32_t max_latitude = 0, max_longitude = 0, min_latitude = 0, min_longitude = 0;
    std::string trailer;  // the seven bytes after the bounds
    // A std::vector may hold the type that is still being defined, which lets areas nest to any
    // depth.
    std::vector<DecodedArea> areas;
    std::vector<DecodedPoint> points;
};

struct DecodedGpi {
    std::string signature;  // "GRMREC00"
    std::uint32_t created = 0;
    std::uint8_t header1_flags = 0, obfuscation = 0;
    std::string file_name;
    std::string header2;  // the main part of Header2 as it stands
    std::uint16_t code_page = 0;
    std::string category;
    std::vector<DecodedArea> areas;
    std::size_t size = 0;
    // False when bytes follow the End record; a missing End record throws instead.
    bool ended = false;  // an End record closes the file exactly
};

class GpiDecoder {
  public:
    // Keeps a view and no copy, so the bytes must outlive the decoder. The decoded result owns its
    // strings and doesn't depend on them.
    explicit GpiDecoder(std::string_view bytes) : m_bytes(bytes) {}

    DecodedGpi decode() {
        DecodedGpi file;
        file.size = m_bytes.size();
        std::size_t at = 0;
        Head head = read_head(at, m_bytes.size());
        expect(head.type == 0 && !head.extra, "Header1 first");
        file.signature = std::string(m_bytes.substr(head.main_at, 8));
        file.created = u32(head.main_at + 8);
        file.header1_flags = u8(head.main_at + 12);
        file.obfuscation = u8(head.main_at + 13);
        const std::uint16_t name_size = u16(head.main_at + 14);
        // The fixed fields take 8 + 4 + 1 + 1 + 2 = 16 bytes, so a name of 5 bytes needs a main
        // part of exactly 21.
        expect(16u + name_size == head.main_size, "Header1 length");
        file.file_name = std::string(m_bytes.substr(head.main_at + 16, name_size));
        at = head.end;

        head = read_head(at, m_bytes.size());
        expect(head.type == 1 && !head.extra && head.main_size == 12, "Header2 second");
        file.header2 = std::string(m_bytes.substr(head.main_at, head.main_size));
        // These two bytes also stay in header2, which holds the whole main part.
        file.code_page = u16(head.main_at + 8);
        at = head.end;

        head = read_head(at, m_bytes.size());
        expect(head.type == 9 && head.extra, "POI group third");
        std::size_t inner = head.main_at;
        // Moves inner past the category, so that the loop starts at the first area.
        file.category = lstring(inner, head.end);
        while (inner < head.end) {
            Head area = read_head(inner, head.end);
            expect(area.type == 8, "only areas in the POI group");
            file.areas.push_back(read_area(area));
            inner = area.end;
        }
        at = head.end;

        head = read_head(at, m_bytes.size());
        expect(head.type == 0xFFFF && head.main_size == 0, "End record last");
        file.ended = head.end == m_bytes.size();
        return file;
    }

  private:
    // main_at and end are offsets from the start of the file, not from the record. Nested records
    // lie between main_at + main_size and end.
    struct Head {
        std::uint16_t type = 0;
        bool extra = false;
        std::size_t main_at = 0, main_size = 0, end = 0;
    };

    void expect(bool condition, const char* what) const {
        if (!condition) {
            throw std::runtime_error(std::string("malformed GPI: ") + what);
        }
    }
    // u16, u32 and i32 all read through this method, so a number cut off by the end of the file
    // throws. The cast keeps bytes from 0x80 up from turning negative where char is signed.
    std::uint8_t u8(std::size_t at) const {
        expect(at < m_bytes.size(), "read past the end");
        return static_cast<std::uint8_t>(m_bytes[at]);
    }
    // Low byte first: the bytes 2C 01 give 0x012C, which is 300.
    std::uint16_t u16(std::size_t at) const {
        return static_cast<std::uint16_t>(u8(at) | (u8(at + 1) << 8));
    }
    // The upper half is widened before the shift; as a plain int, a value from 0x8000 up would be
    // shifted into the sign bit.
    std::uint32_t u32(std::size_t at) const {
        return u16(at) | (static_cast<std::uint32_t>(u16(at + 2)) << 16);
    }
    std::int32_t i32(std::size_t at) const { return static_cast<std::int32_t>(u32(at)); }

    Head read_head(std::size_t at, std::size_t limit) const {
        Head head;
        head.type = u16(at);
        const std::uint16_t flags = u16(at + 2);
        expect(flags == 0 || flags == 8, "flags 0 or 8");
        head.extra = flags == 8;
        // The total counts the main part and the nested records, but not the head, which is 8
        // bytes long, or 12 with the extra size field. A record at 100 with extra data, a total of
        // 50 and a main size of 23 has its main part at 112, its nested records from 135 and its
        // end at 162.
        std::size_t total = u32(at + 4);
        if (head.extra) {
            head.main_size = u32(at + 8);
            head.main_at = at + 12;
            expect(head.main_size <= total, "main part inside the record");
        } else {
            head.main_size = total;
            head.main_at = at + 8;
        }
        head.end = head.main_at + total;
        // Nested reads pass their parent's end as the limit. Even an empty record ends 8 bytes
        // further on, so the loops over records move forward.
        expect(head.end <= limit, "record inside the one around it");
        return head;
    }

    // An LString of one language; moves at past it.
    std::string lstring(std::size_t& at, std::size_t limit, std::string* language = nullptr) {
        // The size counts what follows it: two bytes of language, two of text length, then the
        // text. For "High" it is 8, and at moves on by 12.
        const std::uint32_t size = u32(at);
        // A size of at least 4 makes sure that the language and the text length belong to this
        // string before they are read.
        expect(at + 4 + size <= limit && size >= 4, "LString inside its record");
        if (language != nullptr) {
            *language = std::string(m_bytes.substr(at + 4, 2));
        }
        const std::uint16_t text_size = u16(at + 6);
        expect(4u + text_size == size, "one language in the LString");
        std::string text(m_bytes.substr(at + 8, text_size));
        at += 4 + size;
        return text;
    }

    DecodedArea read_area(const Head& head) {
        // Four bounds of 4 bytes each and the 7 bytes of the trailer make 23.
        expect(head.extra && head.main_size == 23, "Area main part of 23 bytes");
        DecodedArea area;
        area.max_latitude = i32(head.main_at);
        area.max_longitude = i32(head.main_at + 4);
        area.min_latitude = i32(head.main_at + 8);
        area.min_longitude = i32(head.main_at + 12);
        area.trailer = std::string(m_bytes.substr(head.main_at + 16, 7));
        std::size_t at = head.main_at + head.main_size;
        while (at < head.end) {
            Head inner = read_head(at, head.end);
            if (inner.type == 8) {
                // Recursion follows the nesting; the inner area was already checked to end inside
                // this one.
                area.areas.push_back(read_area(inner));
            } else {
                expect(inner.type == 2, "areas hold areas or waypoints");
                area.points.push_back(read_point(inner));
            }
            at = inner.end;
        }
        return area;
    }

    DecodedPoint read_point(const Head& head) {
        expect(head.extra, "Waypoint with extra data");
        DecodedPoint point;
        point.latitude = i32(head.main_at);
        point.longitude = i32(head.main_at + 4);
        point.one = u16(head.main_at + 8);
        point.alert_flag = u8(head.main_at + 10);
        // The name starts after the fixed fields: 4 + 4 + 2 + 1 = 11 bytes.
        std::size_t at = head.main_at + 11;
        const std::size_t main_end = head.main_at + head.main_size;
        point.name = lstring(at, main_end, &point.name_language);
        // Bytes left between the name and the nested records would mean a field that this reader
        // doesn't know.
        expect(at == main_end, "the name ends the main part");
        while (at < head.end) {
            Head inner = read_head(at, head.end);
            if (inner.type == 3) {
                expect(!inner.extra && inner.main_size == 12, "Alert of 12 bytes");
                // The flag tells a missing alert from one whose numbers are zero. If a point had
                // two Alert records, the later one would replace the first.
                point.has_alert = true;
                point.alert.proximity_metres = u16(inner.main_at);
                point.alert.speed_centimetres_per_second = u16(inner.main_at + 2);
                point.alert.constant_bytes = std::string(m_bytes.substr(inner.main_at + 4, 8));
            } else if (inner.type == 10) {
                // A copy, because lstring moves its argument, and the check below needs the place
                // where the text ended.
                std::size_t text_at = inner.main_at;
                point.has_comment = true;
                point.comment = lstring(text_at, inner.end);
                expect(text_at == inner.end, "the comment fills its record");
            } else {
                // Kept instead of refused, so that a test can check which other records a point
                // carries.
                point.other_records.push_back(inner.type);
            }
            at = inner.end;
        }
        return point;
    }

    std::string_view m_bytes;
};

}  // namespace speedvane::testing
