#include "gpi/area_tree.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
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
        // The middle of the i-th of kSamples equal parts.
        const auto at = static_cast<std::ptrdiff_t>((std::uint64_t{2} * i + 1) * count /
                                                    (std::uint64_t{2} * kSamples));
        samples[i] = coordinate(begin[at]);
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

// How the records of the points are sized.
struct RecordForm {
    TextForm text;
    bool icon;
};

Area leaf_of(std::vector<StoredPoi>& points, std::uint32_t first, std::uint32_t count,
             RecordForm form) {
    const auto begin = points.begin() + first;
    const auto end = begin + count;
    // A text's position grows with every point added: ordered by it, the list's order.
    std::sort(begin, end, [](const StoredPoi& a, const StoredPoi& b) { return a.texts < b.texts; });
    Area area;
    area.first = first;
    area.count = count;
    for (auto point = begin; point != end; ++point) {
        area.bounds.include(point->latitude, point->longitude);
        area.contents += point->size(form.text, form.icon);
        area.alert = area.alert || point->alert.any();
    }
    return area;
}

// The four parts of points [first, first + count) (more than kMaxPointsPerArea), as the starts
// of the parts and the end.
std::array<std::uint32_t, 5> cut_in_four(std::vector<StoredPoi>& points, std::uint32_t first,
                                         std::uint32_t count) {
    const auto begin = points.begin() + first;
    const auto end = begin + count;
    const auto latitude = [](const StoredPoi& point) { return point.latitude; };
    const auto longitude = [](const StoredPoi& point) { return point.longitude; };
    const std::uint32_t half = cut_near_median(begin, end, latitude);
    const std::uint32_t south_quarter = cut_near_median(begin, begin + half, longitude);
    const std::uint32_t north_quarter = cut_near_median(begin + half, end, longitude);
    return {first, first + south_quarter, first + half, first + half + north_quarter,
            first + count};
}

// Appends the areas of points [first, first + count) to areas.
void build(std::vector<StoredPoi>& points, std::uint32_t first, std::uint32_t count,
           RecordForm form, std::vector<Area>& areas) {
    if (count <= AreaTree::kMaxPointsPerArea) {
        areas.push_back(leaf_of(points, first, count, form));
        return;
    }
    const std::array<std::uint32_t, 5> cuts = cut_in_four(points, first, count);
    for (int part = 0; part < 4; ++part) {
        build(points, cuts[part], cuts[part + 1] - cuts[part], form, areas);
    }
}

}  // namespace

AreaTree::AreaTree(PoiStore& store, TextForm text_form, bool icon) {
    std::vector<StoredPoi>& points = store.points();
    const auto count = static_cast<std::uint32_t>(points.size());
    const RecordForm form{text_form, icon};
    if (count == 0) {
        return;
    }
    m_areas.reserve(count / (kMaxPointsPerArea / 4) + 1);
    if (count < kPointsForThreads) {
        build(points, 0, count, form, m_areas);
    } else {
        // The four quarters share nothing: the points of each are a range of their own, and
        // each quarter's areas go into a list of its own, appended in order after.
        const std::array<std::uint32_t, 5> cuts = cut_in_four(points, 0, count);
        std::array<std::vector<Area>, 4> quarters;
        auto build_quarter = [&points, &cuts, &quarters, form](std::size_t quarter) {
            build(points, cuts[quarter], cuts[quarter + 1] - cuts[quarter], form,
                  quarters[quarter]);
        };
        std::array<std::thread, 3> helpers;
        for (std::size_t quarter = 1; quarter < 4; ++quarter) {
            try {
                helpers[quarter - 1] = std::thread(build_quarter, quarter);
            } catch (const std::system_error&) {
                build_quarter(quarter);  // no thread to be had: done here
            }
        }
        build_quarter(0);
        for (std::thread& helper : helpers) {
            if (helper.joinable()) {
                helper.join();
            }
        }
        for (const std::vector<Area>& quarter : quarters) {
            m_areas.insert(m_areas.end(), quarter.begin(), quarter.end());
        }
    }
    for (const Area& area : m_areas) {
        m_size += area_record_size(area.contents);
    }
}

}  // namespace speedvane::gpi
