#include "gpi/area_tree.h"

#include <algorithm>

namespace speedvane::gpi {

AreaTree::AreaTree(PoiStore& store) : m_store(store) {
    const auto count = static_cast<std::uint32_t>(store.points().size());
    if (count == 0) {
        return;
    }
    m_areas.reserve(count / (kMaxPointsPerArea / 4) + 1);
    m_areas.push_back(Area{{}, 0, 0, count, 0, 0, false});
    build(0);
}

std::uint64_t AreaTree::size() const {
    return m_areas.empty() ? 0 : area_record_size(m_areas.front().contents);
}

void AreaTree::build(std::uint32_t index) {
    std::vector<StoredPoi>& points = m_store.points();
    const std::uint32_t first = m_areas[index].first;
    const std::uint32_t count = m_areas[index].count;
    const auto begin = points.begin() + first;
    const auto end = begin + count;

    if (count <= kMaxPointsPerArea) {
        // A text's position grows with every point added: ordered by it, the list's order.
        std::sort(begin, end,
                  [](const StoredPoi& a, const StoredPoi& b) { return a.texts < b.texts; });
        Area& area = m_areas[index];
        for (auto point = begin; point != end; ++point) {
            area.bounds.include(point->latitude, point->longitude);
            area.contents += point->record_size;
            area.alert = area.alert || point->alert.any();
        }
        return;
    }

    const auto by_latitude = [](const StoredPoi& a, const StoredPoi& b) {
        return a.latitude < b.latitude;
    };
    const auto by_longitude = [](const StoredPoi& a, const StoredPoi& b) {
        return a.longitude < b.longitude;
    };
    const std::uint32_t half = count / 2;
    std::nth_element(begin, begin + half, end, by_latitude);
    const std::uint32_t south_quarter = half / 2;
    const std::uint32_t north_quarter = (count - half) / 2;
    std::nth_element(begin, begin + south_quarter, begin + half, by_longitude);
    std::nth_element(begin + half, begin + half + north_quarter, end, by_longitude);
    const std::uint32_t cuts[5] = {0, south_quarter, half, half + north_quarter, count};

    const auto first_child = static_cast<std::uint32_t>(m_areas.size());
    for (int child = 0; child < 4; ++child) {
        m_areas.push_back(
            Area{{}, 0, first + cuts[child], cuts[child + 1] - cuts[child], 0, 0, false});
    }
    m_areas[index].first_child = first_child;
    m_areas[index].child_count = 4;
    for (std::uint32_t child = first_child; child < first_child + 4; ++child) {
        build(child);
        // m_areas may have grown: the reference is taken anew.
        Area& area = m_areas[index];
        const Area& built = m_areas[child];
        area.bounds.include(built.bounds);
        area.contents += area_record_size(built.contents);
        area.alert = area.alert || built.alert;
    }
}

}  // namespace speedvane::gpi
