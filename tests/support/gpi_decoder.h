/*
 * Walks a byte view from front to back: decode takes the top-level records in their fixed order
 * and passes nested ones to read_area, read_point and read_bitmap. Each step works from a Head
 * measured by read_head and goes on at that record's end. The first broken rule throws
 * std::runtime_error through expect, so a caller gets a complete DecodedGpi or none. Header2 has
 * to be read before any LString, because it sets the code page that lstring converts from.
 */
#pragma once

// A plain reader of the GPI files the writer makes, written apart from it for the tests: it
// follows the record lengths, checks that every nested record ends inside the one around it,
// and gives the headers, the areas, the points and the bitmap as they stand in the file. Texts
// come back as UTF-8 whichever code page the file names (1252 or 65001); raw_texts keeps them
// as the file has them.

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
    // Tells a point without an Alert record from one whose alert holds zeros, since alert keeps
    // its zero defaults in both cases.
    bool has_alert = false;
    DecodedAlert alert;
    bool has_comment = false;
    std::string comment;
    bool has_bitmap_reference = false;
    std::uint16_t bitmap_reference = 0;        // the number of the bitmap it shows
    std::vector<std::uint16_t> other_records;  // types of nested records not read here
};

// The header numbers stand as read, so pixels_size counts row padding that pixels leaves out. With
// width 22, row_size 24 and height 22, pixels_size is 528 but pixels holds 484 bytes.
struct DecodedBitmap {
    std::uint16_t index = 0, height = 0, width = 0, row_size = 0, bits = 0, zero = 0;
    std::uint32_t pixels_size = 0, header_count = 0, palette_size = 0, transparent = 0,
                  transparent_used = 0, size_with_header = 0;
    std::vector<std::uint8_t> pixels;    // row by row from the top, without the padding
    std::vector<std::uint32_t> palette;  // 0xRRGGBB, from bytes red, green, blue, 0
};

struct DecodedArea {
    std::int32_t max_latitude = 0, max_longitude = 0, min_latitude = 0, min_longitude = 0;
    std::string trailer;  // the seven bytes after the bounds
    // Areas nest to any depth. A vector may name its own enclosing type here, while that type is
    // still incomplete, since C++17.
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
    bool has_bitmap = false;
    DecodedBitmap bitmap;
    std::size_t size = 0;
    // Bytes after the End record leave this false and do not throw, so a test has to check it.
    bool ended = false;  // an End record closes the file exactly
};

class GpiDecoder {
  public:
    // Keeps only a view: the bytes must outlive the decoder. The decoded result owns copies of its
    // texts and does not depend on them.
    explicit GpiDecoder(std::string_view bytes) : m_bytes(bytes) {}

    // Meant for one call per decoder: raw_texts is not cleared, so a second call would append the
    // same texts again.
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
        // The fixed part takes 16 bytes: 8 of signature, 4 of time, 2 single bytes and this 2-byte
        // length. A name of 5 bytes therefore needs a main part of exactly 21.
        const std::uint16_t name_size = u16(head.main_at + 14);
        expect(16u + name_size == head.main_size, "Header1 length");
        file.file_name = std::string(m_bytes.substr(head.main_at + 16, name_size));
        at = head.end;

        head = read_head(at, m_bytes.size());
        expect(head.type == 1 && !head.extra && head.main_size == 12, "Header2 second");
        file.header2 = std::string(m_bytes.substr(head.main_at, head.main_size));
        file.code_page = u16(head.main_at + 8);
        expect(file.code_page == 1252 || file.code_page == 65001, "code page 1252 or 65001");
        // Set before the POI group is read, because the category is the first text that lstring
        // converts.
        m_western = file.code_page == 1252;
        at = head.end;

        head = read_head(at, m_bytes.size());
        expect(head.type == 9 && head.extra, "POI group third");
        // The group's main part opens with the category text, and lstring moves inner past it to
        // the first nested record.
        std::size_t inner = head.main_at;
        file.category = lstring(inner, head.end);
        while (inner < head.end) {
            Head record = read_head(inner, head.end);
            if (record.type == 5) {
                // Example: a category of 20 bytes, areas of 300 and a bitmap of 100 give a total
                // of 420 and a main part of 320, which must end just where the bitmap record
                // starts.
                expect(record.end == head.end, "the bitmap last in the POI group");
                // The group's second length leaves out the bitmap, as GPSBabel's do.
                expect(head.main_at + head.main_size == inner,
                       "group's main part up to the bitmap");
                file.has_bitmap = true;
                file.bitmap = read_bitmap(record);
            } else {
                expect(record.type == 8, "only areas and a bitmap in the POI group");
                file.areas.push_back(read_area(record));
            }
            inner = record.end;
        }
        // With no bitmap to leave out, the two lengths of the group must agree.
        if (!file.has_bitmap) {
            expect(head.main_at + head.main_size == head.end, "group's main part is all of it");
        }
        at = head.end;

        head = read_head(at, m_bytes.size());
        expect(head.type == 0xFFFF && head.main_size == 0, "End record last");
        file.ended = head.end == m_bytes.size();
        return file;
    }

  private:
    // Offsets count from the start of the file, not of the record. The main part runs from main_at
    // for main_size bytes, and when extra is set the nested records follow it up to end.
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
    // The number readers below all come through this bounds check, so a cut-off file throws
    // instead of reading beyond the view. The cast keeps bytes from 0x80 up from turning negative.
    std::uint8_t u8(std::size_t at) const {
        expect(at < m_bytes.size(), "read past the end");
        return static_cast<std::uint8_t>(m_bytes[at]);
    }
    // Low byte first: the bytes 34 12 give 0x1234.
    std::uint16_t u16(std::size_t at) const {
        return static_cast<std::uint16_t>(u8(at) | (u8(at + 1) << 8));
    }
    std::uint32_t u32(std::size_t at) const {
        return u16(at) | (static_cast<std::uint32_t>(u16(at + 2)) << 16);
    }
    // Coordinates are signed: four bytes of FF give -1.
    std::int32_t i32(std::size_t at) const { return static_cast<std::int32_t>(u32(at)); }

    // Reads either form of record header: 8 bytes with one length, or 12 bytes with a second
    // length for the main part. The total counts from main_at in both. Example at offset 100 with
    // flags 8, total 50 and main part 23: main_at is 112, the main part ends at 135 and the record
    // at 162.
    Head read_head(std::size_t at, std::size_t limit) const {
        Head head;
        head.type = u16(at);
        const std::uint16_t flags = u16(at + 2);
        expect(flags == 0 || flags == 8, "flags 0 or 8");
        head.extra = flags == 8;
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
        // The caller passes the end of the surrounding record as limit. As end lies at least 8
        // bytes past at, even for an empty record, the loops over nested records always move
        // forward.
        expect(head.end <= limit, "record inside the one around it");
        return head;
    }

    // An LString of one language; moves at past it.
    std::string lstring(std::size_t& at, std::size_t limit, std::string* language = nullptr) {
        // This size leaves out its own four bytes but counts the language code and the text
        // length, two bytes each. A text of 4 bytes has size 8 and takes 12 bytes in the file.
        const std::uint32_t size = u32(at);
        expect(at + 4 + size <= limit && size >= 4, "LString inside its record");
        if (language != nullptr) {
            *language = std::string(m_bytes.substr(at + 4, 2));
        }
        const std::uint16_t text_size = u16(at + 6);
        // A second language would make size larger than the first text accounts for, and is
        // refused here.
        expect(4u + text_size == size, "one language in the LString");
        std::string text(m_bytes.substr(at + 8, text_size));
        at += 4 + size;
        // Stored before the conversion, so a test can compare the exact bytes written.
        raw_texts.push_back(text);
        return m_western ? utf8_of_windows1252(text) : text;
    }

    static std::string utf8_of_windows1252(std::string_view text) {
        static const char32_t kHigh[32] = {
            0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
            0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
            0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
        std::string utf8;
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            // Windows-1252 differs from Latin-1 only in 0x80 to 0x9F, so other bytes are their own
            // code point. Byte 0x80 becomes U+20AC and then E2 82 AC, while 0xE9 stays U+00E9 and
            // becomes C3 A9. No code here exceeds 0xFFFF, so three bytes are enough.
            const char32_t code = byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : byte;
            if (code < 0x80) {
                utf8 += static_cast<char>(code);
            } else if (code < 0x800) {
                utf8 += static_cast<char>(0xC0 | (code >> 6));
                utf8 += static_cast<char>(0x80 | (code & 0x3F));
            } else {
                utf8 += static_cast<char>(0xE0 | (code >> 12));
                utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                utf8 += static_cast<char>(0x80 | (code & 0x3F));
            }
        }
        return utf8;
    }

    DecodedBitmap read_bitmap(const Head& head) {
        expect(!head.extra && head.main_size >= 36, "Bitmap with a header");
        DecodedBitmap bitmap;
        const std::size_t at = head.main_at;
        bitmap.index = u16(at);
        bitmap.height = u16(at + 2);
        bitmap.width = u16(at + 4);
        bitmap.row_size = u16(at + 6);
        bitmap.bits = u16(at + 8);
        bitmap.zero = u16(at + 10);
        bitmap.pixels_size = u32(at + 12);
        bitmap.header_count = u32(at + 16);
        bitmap.palette_size = u32(at + 20);
        bitmap.transparent = u32(at + 24);
        bitmap.transparent_used = u32(at + 28);
        bitmap.size_with_header = u32(at + 32);
        expect(bitmap.bits == 8 && bitmap.row_size >= bitmap.width,
               "an 8-bit bitmap with whole rows");
        // Widened to size_t first, since the product of two 16-bit values can exceed the range of
        // int.
        expect(bitmap.pixels_size == std::size_t{bitmap.row_size} * bitmap.height,
               "the pixels' size");
        // Each palette entry takes 4 bytes. The 22 by 22 bitmap with rows of 24 and 256 colours
        // needs 36 + 528 + 1024 = 1588 bytes.
        expect(head.main_size == 36 + bitmap.pixels_size + 4 * bitmap.palette_size,
               "header, pixels and palette fill the record");
        for (std::size_t y = 0; y < bitmap.height; ++y) {
            for (std::size_t x = 0; x < bitmap.width; ++x) {
                // Rows start row_size apart but only width bytes of each are taken, which drops
                // the padding.
                bitmap.pixels.push_back(u8(at + 36 + y * bitmap.row_size + x));
            }
        }
        const std::size_t palette_at = at + 36 + bitmap.pixels_size;
        for (std::size_t i = 0; i < bitmap.palette_size; ++i) {
            const std::size_t entry = palette_at + 4 * i;
            // The bytes FF 80 00 give 0xFF8000; the fourth byte of the entry is not looked at.
            bitmap.palette.push_back(std::uint32_t{u8(entry)} << 16 |
                                     std::uint32_t{u8(entry + 1)} << 8 | u8(entry + 2));
        }
        return bitmap;
    }

    DecodedArea read_area(const Head& head) {
        // Four bounds of 4 bytes and the 7-byte trailer make up the 23.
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
                // The inner area was already checked to end inside this one, so the recursion
                // stays within its bounds.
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
        // The name follows 11 fixed bytes: two coordinates of 4, the 16-bit field and the flag
        // byte.
        std::size_t at = head.main_at + 11;
        const std::size_t main_end = head.main_at + head.main_size;
        point.name = lstring(at, main_end, &point.name_language);
        // The name is limited to the main part and must fill it, so that the nested records start
        // exactly at at.
        expect(at == main_end, "the name ends the main part");
        while (at < head.end) {
            // Nested records may come in any order. If a type that is read here appears twice, the
            // later one replaces the earlier.
            Head inner = read_head(at, head.end);
            if (inner.type == 3) {
                expect(!inner.extra && inner.main_size == 12, "Alert of 12 bytes");
                point.has_alert = true;
                point.alert.proximity_metres = u16(inner.main_at);
                point.alert.speed_centimetres_per_second = u16(inner.main_at + 2);
                point.alert.constant_bytes = std::string(m_bytes.substr(inner.main_at + 4, 8));
            } else if (inner.type == 4) {
                expect(!inner.extra && inner.main_size == 2, "bitmap reference of 2 bytes");
                point.has_bitmap_reference = true;
                point.bitmap_reference = u16(inner.main_at);
            } else if (inner.type == 10) {
                std::size_t text_at = inner.main_at;
                point.has_comment = true;
                point.comment = lstring(text_at, inner.end);
                expect(text_at == inner.end, "the comment fills its record");
            } else {
                // An unknown type does not fail the decoding: its number is noted and its content
                // skipped, leaving the test to judge it.
                point.other_records.push_back(inner.type);
            }
            at = inner.end;
        }
        return point;
    }

  public:
    // The category comes first, then each point's name before its comment. The file name from
    // Header1 is no LString and is not among them.
    std::vector<std::string> raw_texts;  // every LString's text as the file holds it, in order

  private:
    std::string_view m_bytes;
    bool m_western = false;
};

}  // namespace speedvane::testing
