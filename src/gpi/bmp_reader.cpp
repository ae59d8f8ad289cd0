#include "gpi/bmp_reader.h"

#include <fstream>
#include <vector>

namespace speedvane::gpi {
namespace {

constexpr std::size_t kFileHeader = 14;
constexpr std::size_t kInfoHeader = 40;
// A 64 x 64 image of 24 bits with the largest header and a full palette is about 13 KiB; a
// file far beyond that is no icon, and is not read whole.
constexpr std::uintmax_t kLargestFile = 1 << 20;

std::uint32_t u16_at(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
}
std::uint32_t u32_at(std::string_view bytes, std::size_t at) {
    return u16_at(bytes, at) | u16_at(bytes, at + 2) << 16;
}

IconReading problem(std::string text) {
    return IconReading{std::nullopt, std::move(text)};
}

}  // namespace

IconReading read_bmp(std::string_view bytes) {
    if (bytes.size() < kFileHeader + 4 || bytes.substr(0, 2) != "BM") {
        return problem("it is not a BMP file");
    }
    const std::uint32_t pixels_at = u32_at(bytes, 10);
    const std::uint32_t header_size = u32_at(bytes, kFileHeader);
    if (header_size < kInfoHeader || header_size > 124) {
        return problem(header_size == 12 ? "it is an OS/2 BMP file"
                                         : "it is not a BMP file of a known kind");
    }
    if (bytes.size() < kFileHeader + header_size) {
        return problem("it is cut short");
    }
    const auto width = static_cast<std::int32_t>(u32_at(bytes, kFileHeader + 4));
    const auto stored_height = static_cast<std::int32_t>(u32_at(bytes, kFileHeader + 8));
    const std::uint32_t planes = u16_at(bytes, kFileHeader + 12);
    const std::uint32_t bits = u16_at(bytes, kFileHeader + 14);
    const std::uint32_t compression = u32_at(bytes, kFileHeader + 16);
    const std::uint32_t colours_used = u32_at(bytes, kFileHeader + 32);
    if (compression != 0) {
        return problem("it is compressed");
    }
    if (planes != 1 || (bits != 8 && bits != 24)) {
        return problem("it has " + std::to_string(bits) +
                       " bits per pixel, where 8 or 24 can be used");
    }
    const bool top_down = stored_height < 0;
    // The widest value first: -2^31 has no positive counterpart in 32 bits.
    const std::int64_t height = top_down ? -static_cast<std::int64_t>(stored_height)
                                         : static_cast<std::int64_t>(stored_height);
    if (width <= 0 || height <= 0 || width > Icon::kMaxSide || height > Icon::kMaxSide) {
        return problem("it is " + std::to_string(width) + " x " + std::to_string(height) +
                       " pixels, where at most " + std::to_string(Icon::kMaxSide) + " x " +
                       std::to_string(Icon::kMaxSide) + " can be used");
    }
    const std::size_t row_bytes = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
    const std::size_t rows = static_cast<std::size_t>(height);
    if (pixels_at > bytes.size() || bytes.size() - pixels_at < row_bytes * rows) {
        return problem("it is cut short");
    }

    std::vector<std::uint32_t> palette;
    if (bits == 8) {
        const std::size_t count = colours_used == 0 ? 256 : colours_used;
        const std::size_t palette_at = kFileHeader + header_size;
        if (count > 256 || palette_at + 4 * count > bytes.size()) {
            return problem("its palette is cut short or too long");
        }
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t at = palette_at + 4 * i;  // blue, green, red, unused
            palette.push_back(
                static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
                static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
                static_cast<unsigned char>(bytes[at]));
        }
    }

    const auto w = static_cast<std::size_t>(width);
    if (bits == 8) {
        Icon icon;
        icon.width = static_cast<std::uint16_t>(width);
        icon.height = static_cast<std::uint16_t>(height);
        icon.palette = std::move(palette);
        icon.pixels.reserve(w * rows);
        for (std::size_t row = 0; row < rows; ++row) {
            const std::size_t stored_row = top_down ? row : rows - 1 - row;
            const std::size_t at = pixels_at + stored_row * row_bytes;
            for (std::size_t x = 0; x < w; ++x) {
                const auto index = static_cast<unsigned char>(bytes[at + x]);
                if (index >= icon.palette.size()) {
                    return problem("a pixel's colour is not in its palette");
                }
                icon.pixels.push_back(index);
            }
        }
        return IconReading{std::move(icon), {}};
    }
    std::vector<std::uint32_t> colours;
    colours.reserve(w * rows);
    for (std::size_t row = 0; row < rows; ++row) {
        const std::size_t stored_row = top_down ? row : rows - 1 - row;
        const std::size_t at = pixels_at + stored_row * row_bytes;
        for (std::size_t x = 0; x < w; ++x) {
            const std::size_t pixel = at + 3 * x;  // blue, green, red
            colours.push_back(
                static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[pixel + 2])) << 16 |
                static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[pixel + 1])) << 8 |
                static_cast<unsigned char>(bytes[pixel]));
        }
    }
    return IconReading{icon_from_colours(static_cast<std::uint16_t>(width),
                                         static_cast<std::uint16_t>(height), colours),
                       {}};
}

IconReading read_bmp_file(const std::filesystem::path& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) {
        return problem("it cannot be read");
    }
    if (size > kLargestFile) {
        return problem("it is too large for an icon");
    }
    std::ifstream in(path, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        return problem("it cannot be read");
    }
    return read_bmp(bytes);
}

}  // namespace speedvane::gpi
