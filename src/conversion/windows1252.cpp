/*
 * Appends Windows-1252 text to a string as UTF-8, byte by byte, keeping what the string already
 * holds. Every byte value gives a character, so there is no failure to report.
 */
#include "conversion/windows1252.h"

#include <cstdint>

namespace speedvane {

void append_windows1252_as_utf8(std::string& out, std::string_view text) {
    // Code points of the bytes 0x80 to 0x9F; the rest of the code page equals Latin-1.
    static constexpr std::uint16_t kHigh[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    for (char c : text) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out.push_back(c);
            continue;
        }
        std::uint32_t code = (b < 0xA0) ? kHigh[b - 0x80] : b;
        // Codes below 0x800 take two bytes: 0xE9 becomes C3 A9. The larger ones all come from the
        // table and fit three: 0x80 is 0x20AC, written E2 82 AC.
        if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
}

}  // namespace speedvane
