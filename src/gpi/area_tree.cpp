#include "gpi/area_tree.h"

#include <algorithm>
#include <array>
#include <system_error>
#include <thread>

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

using Area = AreaTree::Area;

void finish_leaf(PointIterator begin, PointIterator end, Area& area) {
    // A text's position grows with every point added: ordered by it, the list's order.
    std::sort(begin, end, [](const StoredPoi& a, const StoredPoi& b) { return a.texts < b.texts; });
    for (auto point = begin; point != end; ++point) {
        area.bounds.include(point->latitude, point->longitude);
        area.contents += point->record_size;
        area.alert = area.alert || point->alert.any();
    }
}

// Cuts areas[index] (more than kMaxPointsPerArea points) into four areas, appended to areas.
void cut_in_four(std::vector<StoredPoi>& points, std::vector<Area>& areas, std::uint32_t index) {
    const std::uint32_t first = areas[index].first;
    const std::uint32_t count = areas[index].count;
    const auto begin = points.begin() + first;
    const auto end = begin + count;
    const auto latitude = [](const StoredPoi& point) { return point.latitude; };
    const auto longitude = [](const StoredPoi& point) { return point.longitude; };
    const std::uint32_t half = cut_near_median(begin, end, latitude);
    const std::uint32_t south_quarter = cut_near_median(begin, begin + half, longitude);
    const std::uint32_t north_quarter = cut_near_median(begin + half, end, longitude);
    const std::uint32_t cuts[5] = {0, south_quarter, half, half + north_quarter, count};
    areas[index].first_child = static_cast<std::uint32_t>(areas.size());
    areas[index].child_count = 4;
    for (int child = 0; child < 4; ++child) {
        areas.push_back(
            Area{{}, 0, first + cuts[child], cuts[child + 1] - cuts[child], 0, 0, false});
    }
}

// What an area holds, once its four areas are built.
void sum_children(std::vector<Area>& areas, std::uint32_t index) {
    Area& area = areas[index];
    for (std::uint32_t child = area.first_child; child < area.first_child + area.child_count;
         ++child) {
        const Area& built = areas[child];
        area.bounds.include(built.bounds);
        area.contents += area_record_size(built.contents);
        area.alert = area.alert || built.alert;
    }
}

// Builds everything within areas[index], appending the areas it makes.
void build(std::vector<StoredPoi>& points, std::vector<Area>& areas, std::uint32_t index) {
    if (areas[index].count <= AreaTree::kMaxPointsPerArea) {
        const auto begin = points.begin() + areas[index].first;
        finish_leaf(begin, begin + areas[index].count, areas[index]);
        return;
    }
    cut_in_four(points, areas, index);
    const std::uint32_t first_child = areas[index].first_child;
    for (std::uint32_t child = first_child; child < first_child + 4; ++child) {
        build(points, areas, child);
    }
    sum_children(areas, index);
}

}  // namespace

AreaTree::AreaTree(PoiStore& store) : m_store(store) {
    std::vector<StoredPoi>& points = store.points();
    const auto count = static_cast<std::uint32_t>(points.size());
    if (count == 0) {
        return;
    }
    m_areas.reserve(count / (kMaxPointsPerArea / 4) + 1);
    m_areas.push_back(Area{{}, 0, 0, count, 0, 0, false});
    if (count < kPointsForThreads) {
        build(points, m_areas, 0);
        return;
    }
    // The four quarters share nothing: the points of each are a range of their own, and each
    // quarter's areas go into a list of its own, spliced in after.
    cut_in_four(points, m_areas, 0);
    std::array<std::vector<Area>, 4> quarters;
    for (std::size_t quarter = 0; quarter < 4; ++quarter) {
        quarters[quarter].push_back(m_areas[1 + quarter]);
    }
    std::array<std::thread, 3> helpers;
    for (std::size_t quarter = 1; quarter < 4; ++quarter) {
        try {
            helpers[quarter - 1] =
                std::thread([&points, &quarters, quarter] { build(points, quarters[quarter], 0); });
        } catch (const std::system_error&) {
            build(points, quarters[quarter], 0);  // no thread to be had: done here
        }
    }
    build(points, quarters[0], 0);
    for (std::thread& helper : helpers) {
        if (helper.joinable()) {
            helper.join();
        }
    }
    // A quarter's area i > 0 goes to base + i - 1; its first area replaces the placeholder.
    for (std::size_t quarter = 0; quarter < 4; ++quarter) {
        const std::vector<Area>& built = quarters[quarter];
        const auto base = static_cast<std::uint32_t>(m_areas.size());
        auto placed = [base](Area area) {
            if (area.child_count != 0) {
                area.first_child = base + area.first_child - 1;
            }
            return area;
        };
        m_areas[1 + quarter] = placed(built[0]);
        for (std::size_t i = 1; i < built.size(); ++i) {
            m_areas.push_back(placed(built[i]));
        }
    }
    sum_children(m_areas, 0);
}

std::uint64_t AreaTree::size() const {
    return m_areas.empty() ? 0 : area_record_size(m_areas.front().contents);
}

}  // namespace speedvane::gpi
