#pragma once

#include <cstdint>
#include <vector>

namespace speedvane::gpi {

// The icon of a GPI file's POIs: an 8-bit image of at most 256 colours, as the file's Bitmap
// record holds it. Magenta (0xFF00FF) is the colour the unit leaves transparent.
struct Icon {
    static constexpr std::uint16_t kMaxSide = 64;  // pixels, in each direction
    static constexpr std::uint32_t kTransparent = 0xFF00FF;

    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::vector<std::uint8_t> pixels;    // palette indices, row by row from the top, no padding
    std::vector<std::uint32_t> palette;  // colours as 0xRRGGBB, at most 256

    bool operator==(const Icon&) const = default;
};

// An icon of the colours 0xRRGGBB given row by row from the top. When it has at most 256
// colours, each keeps its own palette entry; otherwise every colour but magenta is replaced by
// the nearest of a 6 x 7 x 6 colour cube (red, green, blue levels spread evenly), and magenta
// keeps an entry of its own, so the transparent parts stay transparent.
Icon icon_from_colours(std::uint16_t width, std::uint16_t height,
                       const std::vector<std::uint32_t>& colours);

}  // namespace speedvane::gpi
