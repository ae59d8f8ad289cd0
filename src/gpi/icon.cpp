#include "gpi/icon.h"

#include <algorithm>
#include <unordered_map>

namespace speedvane::gpi {
namespace {

constexpr std::uint32_t kRedLevels = 6;
constexpr std::uint32_t kGreenLevels = 7;
constexpr std::uint32_t kBlueLevels = 6;

// The nearest of levels values spread evenly over 0..255, as its index.
std::uint32_t nearest_level(std::uint32_t channel, std::uint32_t levels) {
    return (channel * (levels - 1) + 127) / 255;
}
std::uint32_t level_value(std::uint32_t level, std::uint32_t levels) {
    return (level * 255 + (levels - 1) / 2) / (levels - 1);
}

}  // namespace

Icon icon_from_colours(std::uint16_t width, std::uint16_t height,
                       const std::vector<std::uint32_t>& colours) {
    Icon icon;
    icon.width = width;
    icon.height = height;
    icon.pixels.reserve(colours.size());
    std::unordered_map<std::uint32_t, std::uint8_t> index_of;
    bool too_many = false;
    for (const std::uint32_t colour : colours) {
        auto [place, added] = index_of.try_emplace(colour & 0xFFFFFF, 0);
        if (added) {
            if (icon.palette.size() == 256) {
                too_many = true;
                break;
            }
            place->second = static_cast<std::uint8_t>(icon.palette.size());
            icon.palette.push_back(colour & 0xFFFFFF);
        }
        icon.pixels.push_back(place->second);
    }
    if (!too_many) {
        return icon;
    }
    icon.pixels.clear();
    icon.palette.clear();
    for (std::uint32_t r = 0; r < kRedLevels; ++r) {
        for (std::uint32_t g = 0; g < kGreenLevels; ++g) {
            for (std::uint32_t b = 0; b < kBlueLevels; ++b) {
                icon.palette.push_back(level_value(r, kRedLevels) << 16 |
                                       level_value(g, kGreenLevels) << 8 |
                                       level_value(b, kBlueLevels));
            }
        }
    }
    // The cube's own magenta corner is the transparent colour itself.
    const auto transparent_at = static_cast<std::uint8_t>(
        std::find(icon.palette.begin(), icon.palette.end(), Icon::kTransparent) -
        icon.palette.begin());
    for (const std::uint32_t colour : colours) {
        const std::uint32_t rgb = colour & 0xFFFFFF;
        if (rgb == Icon::kTransparent) {
            icon.pixels.push_back(transparent_at);
            continue;
        }
        const std::uint32_t r = nearest_level(rgb >> 16, kRedLevels);
        const std::uint32_t g = nearest_level((rgb >> 8) & 0xFF, kGreenLevels);
        const std::uint32_t b = nearest_level(rgb & 0xFF, kBlueLevels);
        std::uint8_t index = static_cast<std::uint8_t>((r * kGreenLevels + g) * kBlueLevels + b);
        // Only magenta itself may become transparent: a colour near it takes the next green.
        if (index == transparent_at) {
            index = static_cast<std::uint8_t>(index + kBlueLevels);
        }
        icon.pixels.push_back(index);
    }
    return icon;
}

}  // namespace speedvane::gpi
