#pragma once

// BMP files for the tests, written apart from the program's reader: the classic form with a
// 40-byte info header, rows from the bottom, each padded to four bytes.

#include <cstdint>
#include <string>
#include <vector>

namespace speedvane::testing {

inline void put_le(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// pixels: row by row from the top; for 8 bits palette indices, for 24 bits 0xRRGGBB colours.
inline std::string bmp_file(int width, int height, int bits,
                            const std::vector<std::uint32_t>& pixels,
                            const std::vector<std::uint32_t>& palette = {}) {
    const int row = (width * bits + 31) / 32 * 4;
    std::string image;
    for (int y = height - 1; y >= 0; --y) {
        const std::size_t row_start = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        std::string line;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t pixel = pixels[row_start + static_cast<std::size_t>(x)];
            put_le(line, pixel, bits / 8);  // blue, green, red for 24 bits
        }
        line.resize(static_cast<std::size_t>(row), '\0');
        image += line;
    }
    std::string colours;
    for (const std::uint32_t colour : palette) {
        put_le(colours, colour, 4);  // blue, green, red, 0
    }
    const auto offset = static_cast<std::uint32_t>(14 + 40 + colours.size());
    std::string file = "BM";
    put_le(file, static_cast<std::uint32_t>(offset + image.size()), 4);
    put_le(file, 0, 4);
    put_le(file, offset, 4);
    put_le(file, 40, 4);
    put_le(file, static_cast<std::uint32_t>(width), 4);
    put_le(file, static_cast<std::uint32_t>(height), 4);
    put_le(file, 1, 2);
    put_le(file, static_cast<std::uint32_t>(bits), 2);
    put_le(file, 0, 4);  // no compression
    put_le(file, static_cast<std::uint32_t>(image.size()), 4);
    put_le(file, 2835, 4);
    put_le(file, 2835, 4);
    put_le(file, static_cast<std::uint32_t>(palette.size()), 4);
    put_le(file, 0, 4);
    return file + colours + image;
}

}  // namespace speedvane::testing
