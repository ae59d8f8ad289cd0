#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/text_block.h"
#include "gpi/icon.h"
#include "gpi/poi_store.h"

namespace speedvane::gpi {

// One point of interest as the writer takes it.
struct GpiPoint {
    double latitude = 0;                            // degrees, -90 to 90
    double longitude = 0;                           // degrees, -180 to 180
    std::string_view name;                          // UTF-8; empty: the title
    std::string_view comment;                       // UTF-8; empty for none
    std::optional<double> proximity_metres;         // none: no proximity alert
    std::optional<double> speed_metres_per_second;  // none: no speed alert
    // name and comment are known to be ASCII (a point list's plain line): the same bytes in
    // either code page, so the writer does not look at them to choose one.
    bool ascii = false;
};

// Writes a Garmin POI file (.gpi) with one category, the list's title, holding every point
// added, each with its proximity and speed alerts and the category's icon. A point without a
// name is named after the title, as a unit shows no POI without one. The texts are written in
// Windows-1252 when every one of them (the title included) fits it, otherwise in UTF-8, and
// the file says which.
//
// The points are kept (20 bytes and their texts each, see PoiStore) until write(), which
// groups them into areas (AreaTree) and writes the file in O(n log n) time.
class GpiWriter {
  public:
    // title names the category and the file; created is the creation time it records, in
    // Garmin seconds (see creation_time.h); icon is the bitmap every point shows (none: no
    // bitmap, and no point refers to one).
    GpiWriter(std::string_view title, std::uint32_t created, std::optional<Icon> icon);

    // Throws a WriteError Failure when the file would pass the 4 GiB a GPI file can hold.
    void add(const GpiPoint& point);
    std::size_t point_count() const { return m_store.points().size(); }
    // Room for about this many points, made at once: growing the points step by step would
    // copy them each time and hold the old and the new copy at once.
    void expect_points(std::size_t count) { m_store.points().reserve(count); }

    // Appends the whole file to out, calling written() after every record of a point or an
    // area, so that the caller can hand full blocks on to disk. Once only: the points are
    // reordered on the way.
    void write(TextBlock& out, const std::function<void()>& written);

  private:
    std::string m_title;
    std::uint32_t m_created;
    std::optional<Icon> m_icon;
    PoiStore m_store;
    std::uint64_t m_size = 0;  // the file's size so far, to keep it within 4 GiB
};

}  // namespace speedvane::gpi
