#include "gpi/area_tree.h"

#include <algorithm>
#include <array>

namespace speedvane::gpi {
namespace {

using PointIterator = std::vector<StoredPoi>::iterator;

// Cuts [begin, end) (at least two points) in two by one coordinate, the smaller values first,
// and returns the size of the first part. The cut is a partition around the median of a few
// points spread over the range, one pass over it; where that leaves less than a quarter on
// one side (many points share the pivot's value, or the samples were unlucky), the points are
// cut by count at the exact median instead (std::nth_element). Either way both parts hold at
// least a quarter of the points, which bounds the depth of the tree by log(n) / log(16 / 9).
template <typename Coordinate>
std::uint32_t cut_near_median(PointIterator begin, PointIterator end, Coordinate coordinate) {
    const auto count = static_cast<std::uint32_t>(end - begin);
    constexpr std::uint32_t kSamples = 31;
    std::array<std::int32_t, kSamples> samples;
    for (std::uint32_t i = 0; i < kSamples; ++i) {
        samples[i] =
            coordinate(begin[static_cast<std::uint64_t>(2 * i + 1) * count / (2 * kSamples)]);
    }
    std::nth_element(samples.begin(), samples.begin() + kSamples / 2, samples.end());
    const std::int32_t pivot = samples[kSamples / 2];
    const auto below = std::partition(
        begin, end, [&](const StoredPoi& point) { return coordinate(point) < pivot; });
    const auto cut = static_cast<std::uint32_t>(below - begin);
    const std::uint32_t least = std::max<std::uint32_t>(1, count / 4);
    if (cut >= least && count - cut >= least) {
        return cut;
    }
    const std::uint32_t half = count / 2;
    std::nth_element(begin, begin + half, end, [&](const StoredPoi& a, const StoredPoi& b) {
        return coordinate(a) < coordinate(b);
    });
    return half;
}

}  // namespace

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

    const auto latitude = [](const StoredPoi& point) { return point.latitude; };
    const auto longitude = [](const StoredPoi& point) { return point.longitude; };
    const std::uint32_t half = cut_near_median(begin, end, latitude);
    const std::uint32_t south_quarter = cut_near_median(begin, begin + half, longitude);
    const std::uint32_t north_quarter = cut_near_median(begin + half, end, longitude);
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
