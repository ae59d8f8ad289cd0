// The GPI writer on arbitrary points: the input is read as a run of points (coordinates,
// alerts, texts of any bytes). The file must decode record by record with every length inside
// the record around it, hold every point exactly once with its texts cut as the writer cuts
// them (a point without a name named after the title, the texts read back the same in either
// code page), lay its areas side by side with bounds that are the smallest box around what
// each holds, keep at most 128 points in an area, carry its icon and end with the End record.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "common/text_block.h"
#include "fuzz_support.h"
#include "gpi/area_tree.h"
#include "gpi/gpi_records.h"
#include "gpi/gpi_writer.h"
#include "gpi/icon.h"
#include "gpi/poi_store.h"
#include "support/gpi_decoder.h"

namespace {

using namespace speedvane;
using Key = std::tuple<std::int32_t, std::int32_t, std::string, std::string>;

class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool more() const { return m_at < m_size; }
    std::uint32_t take(std::size_t bytes) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < bytes; ++i) {
            value = value << 8 | (m_at < m_size ? m_data[m_at++] : 0);
        }
        return value;
    }
    std::string_view text(std::size_t bytes) {
        const std::size_t size = std::min(bytes, m_size - std::min(m_at, m_size));
        const std::string_view text(reinterpret_cast<const char*>(m_data) + m_at, size);
        m_at += size;
        return text;
    }

  private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

struct Facts {
    gpi::Bounds bounds;
    bool alert = false;
};

Facts check_area(const testing::DecodedArea& area, std::map<Key, int>& seen, bool icon) {
    FUZZ_CHECK(area.areas.empty() && !area.points.empty(), "an area holds points, no areas");
    FUZZ_CHECK(area.points.size() <= gpi::AreaTree::kMaxPointsPerArea, "at most 128 points");
    Facts facts;
    for (const auto& point : area.points) {
        facts.bounds.include(point.latitude, point.longitude);
        facts.alert = facts.alert || point.has_alert;
        FUZZ_CHECK(point.alert_flag == (point.has_alert ? 1 : 0), "the alert byte");
        FUZZ_CHECK(point.has_bitmap_reference == icon && point.bitmap_reference == 0,
                   "every point shows the icon");
        --seen[Key{point.latitude, point.longitude, point.name, point.comment}];
    }
    FUZZ_CHECK(area.max_latitude == facts.bounds.max_latitude &&
                   area.max_longitude == facts.bounds.max_longitude &&
                   area.min_latitude == facts.bounds.min_latitude &&
                   area.min_longitude == facts.bounds.min_longitude,
               "bounds are the smallest box around what the area holds");
    FUZZ_CHECK(static_cast<unsigned char>(area.trailer[6]) == (facts.alert ? 1 : 0),
               "the area's alert byte");
    return facts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input input(data, size);
    const std::string title(input.text(input.take(1) % 8));
    // An icon of one to three pixels, or none.
    const std::uint32_t icon_pixels = input.take(1) % 4;
    std::optional<gpi::Icon> icon;
    if (icon_pixels != 0) {
        icon = gpi::Icon{static_cast<std::uint16_t>(icon_pixels), 1, {}, {0xFF00FF, 0x123456}};
        for (std::uint32_t i = 0; i < icon_pixels; ++i) {
            icon->pixels.push_back(static_cast<std::uint8_t>(i % 2));
        }
    }
    gpi::GpiWriter writer(title, 0, icon);
    std::map<Key, int> expected;
    while (input.more()) {
        // Coordinates over their whole ranges, or a few shared values to make many points
        // share a place.
        const std::uint32_t flags = input.take(1);
        double latitude = input.take(4) / 4294967296.0 * 180.0 - 90.0;
        double longitude = input.take(4) / 4294967296.0 * 360.0 - 180.0;
        if (flags & 1) {
            latitude = static_cast<int>(latitude) % 3;
            longitude = static_cast<int>(longitude) % 3;
        }
        const std::uint32_t proximity = input.take(2);
        const std::string_view name = input.text(input.take(1) * ((flags & 2) ? 8 : 1));
        const std::string_view comment = input.text(input.take(1));
        writer.add(
            gpi::GpiPoint{latitude, longitude, name, comment,
                          (flags & 4) ? std::optional<double>(proximity / 10.0) : std::nullopt,
                          (flags & 8) ? std::optional<double>(proximity / 100.0) : std::nullopt});
        ++expected[Key{
            gpi::to_semicircles(latitude), gpi::to_semicircles(longitude),
            name.empty() ? title : std::string(gpi::cut_utf8(name, gpi::PoiStore::kMaxText)),
            std::string(gpi::cut_utf8(comment, gpi::PoiStore::kMaxText))}];
    }
    const std::size_t points = writer.point_count();
    TextBlock out;
    writer.write(out);
    testing::DecodedGpi file;
    try {
        file = testing::GpiDecoder(out.view()).decode();
    } catch (const std::runtime_error& error) {
        FUZZ_CHECK(false, error.what());
    }
    FUZZ_CHECK(file.ended, "the End record closes the file");
    FUZZ_CHECK(file.areas.size() * gpi::AreaTree::kMaxPointsPerArea >= points,
               "enough areas for every point");
    FUZZ_CHECK(file.category == title, "the title is the category");
    FUZZ_CHECK(file.has_bitmap == icon.has_value(), "the icon's bitmap");
    if (icon) {
        FUZZ_CHECK(file.bitmap.pixels == icon->pixels && file.bitmap.palette.size() == 256 &&
                       file.bitmap.palette[1] == 0x123456,
                   "the bitmap holds the icon");
    }
    for (const auto& area : file.areas) {
        check_area(area, expected, icon.has_value());
    }
    for (const auto& [key, count] : expected) {
        FUZZ_CHECK(count == 0, "every point exactly once");
    }
    return 0;
}
