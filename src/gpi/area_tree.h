#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gpi/gpi_records.h"
#include "gpi/poi_store.h"

namespace speedvane::gpi {

// The Areas of a GPI file over the points of a store, in the layout GPSBabel writes and units
// are known to load: areas of at most kMaxPointsPerArea points each, side by side in the POI
// group (none inside another), each with the smallest box around its points as its bounds, so
// that a unit reads only the areas in view.
//
// The areas are the leaves of a k-d tree: a set of more points is cut near its median
// latitude, and each half near its median longitude, into four sets of about a quarter of its
// points each, never less than a sixteenth. Every level costs linear time and there are
// O(log n) levels, so building takes O(n log n) time and no memory beyond the points but an
// entry per area (about one per fifty points). Where many points share a place the cut is
// made by count, so it ends however many there are. Within an area the points keep the order
// of the list. A large file's tree is built on threads, its parts side by side; the areas are
// the same.
class AreaTree {
  public:
    static constexpr std::size_t kMaxPointsPerArea = 128;

    struct Area {
        Bounds bounds;
        std::uint64_t contents = 0;  // bytes of the Waypoint records in it
        std::uint32_t first = 0;     // its points in the store's order (after building)
        std::uint32_t count = 0;
        bool alert = false;  // a point within has an alert
    };

    // Reorders the store's points so that every area's points are consecutive. The records are
    // sized with texts in the form and, when icon, a bitmap reference in each.
    // threads: how many threads may build a large tree at once (the calling one among them).
    AreaTree(PoiStore& store, TextForm form, bool icon, std::size_t threads);

    // The areas in the order they are written. Empty for a store without points.
    const std::vector<Area>& areas() const { return m_areas; }
    // The bytes of all the Area records.
    std::uint64_t size() const { return m_size; }

    // From this many points on, the tree is built on threads.
    static constexpr std::uint32_t kPointsForThreads = 1 << 16;

  private:
    std::vector<Area> m_areas;
    std::uint64_t m_size = 0;
};

}  // namespace speedvane::gpi
