#pragma once

#include <cstdint>
#include <vector>

#include "gpi/gpi_records.h"
#include "gpi/poi_store.h"

namespace speedvane::gpi {

// The nested Areas of a GPI file over the points of a store: an area holds either at most
// kMaxPointsPerArea points or four areas, and its bounds are the smallest box around what it
// holds, so that a unit reads only the areas in view.
//
// Built as a k-d tree: an area of more points is cut near its median latitude, and each half
// near its median longitude, into four areas of about a quarter of its points each, never
// less than a sixteenth. Every level costs linear time and there are O(log n) levels, so
// building takes O(n log n) time and no memory beyond the points but a node per area (about
// one per fifty points). Where many points share a place the cut is made by count, so it ends
// however many there are. Within an area the points keep the order of the list. A large file's
// four quarters are built side by side on threads of their own; the tree is the same.
class AreaTree {
  public:
    static constexpr std::size_t kMaxPointsPerArea = 128;

    struct Area {
        Bounds bounds;
        std::uint64_t contents = 0;  // bytes of the records nested in it
        std::uint32_t first = 0;     // its points in the store's order (after building)...
        std::uint32_t count = 0;
        std::uint32_t first_child = 0;  // ...or its four areas, when child_count is not 0
        std::uint32_t child_count = 0;
        bool alert = false;  // a point within has an alert
    };

    // Reorders the store's points so that every area's points are consecutive.
    explicit AreaTree(PoiStore& store);

    // The areas, the outermost first; each area's children are consecutive. Empty for a store
    // without points.
    const std::vector<Area>& areas() const { return m_areas; }
    // The bytes of all the Area records, the outermost one whole.
    std::uint64_t size() const;

    // From this many points on, the four quarters of the outermost area are built on four
    // threads at once.
    static constexpr std::uint32_t kPointsForThreads = 1 << 16;

  private:
    PoiStore& m_store;
    std::vector<Area> m_areas;
};

}  // namespace speedvane::gpi
