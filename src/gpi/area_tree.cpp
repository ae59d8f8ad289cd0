#include "gpi/area_tree.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <numeric>

#include "common/helper_threads.h"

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

// Runs task(0) to task(count - 1), each once, on up to threads threads (the calling one
// among them), each thread taking the next task that no other has taken.
template <typename Task>
void run_on_threads(std::size_t count, std::size_t threads, Task task) {
    std::atomic<std::size_t> next{0};
    const auto work = [&next, count, &task] {
        for (std::size_t at = next++; at < count; at = next++) {
            task(at);
        }
    };
    run_with_helper_threads(std::min(threads, count), work, work);
}

}  // namespace

AreaTree::AreaTree(PoiStore& store, TextForm text_form, bool icon, std::size_t threads) {
    std::vector<StoredPoi>& points = store.points();
    const auto count = static_cast<std::uint32_t>(points.size());
    const RecordForm form{text_form, icon};
    if (count == 0) {
        return;
    }
    m_areas.reserve(count / (kMaxPointsPerArea / 4) + 1);
    if (count < kPointsForThreads || threads <= 1) {
        build(points, 0, count, form, m_areas);
    } else {
        // The top two levels cut the points into sixteen parts (the four quarters are cut on
        // threads of their own), which share nothing: the points of each are a range of
        // their own, and each part's areas go into a list of its own, appended in order
        // after. The cuts by sampled medians leave parts of unequal size (a quarter may hold
        // twice as many points as another), so the parts are built largest first, each by
        // the next thread that is free.
        const std::array<std::uint32_t, 5> quarters = cut_in_four(points, 0, count);
        std::array<std::array<std::uint32_t, 5>, 4> sixteenths;
        run_on_threads(4, threads, [&](std::size_t quarter) {
            sixteenths[quarter] =
                cut_in_four(points, quarters[quarter], quarters[quarter + 1] - quarters[quarter]);
        });
        constexpr std::size_t kParts = 16;
        std::array<std::uint32_t, kParts> part_first;
        std::array<std::uint32_t, kParts> part_count;
        for (std::size_t part = 0; part < kParts; ++part) {
            const std::array<std::uint32_t, 5>& cuts = sixteenths[part / 4];
            part_first[part] = cuts[part % 4];
            part_count[part] = cuts[part % 4 + 1] - cuts[part % 4];
        }
        std::array<std::size_t, kParts> largest_first;
        std::iota(largest_first.begin(), largest_first.end(), std::size_t{0});
        std::stable_sort(
            largest_first.begin(), largest_first.end(),
            [&](std::size_t a, std::size_t b) { return part_count[a] > part_count[b]; });
        std::array<std::vector<Area>, kParts> parts;
        run_on_threads(kParts, threads, [&](std::size_t turn) {
            const std::size_t part = largest_first[turn];
            build(points, part_first[part], part_count[part], form, parts[part]);
        });
        for (const std::vector<Area>& part : parts) {
            m_areas.insert(m_areas.end(), part.begin(), part.end());
        }
    }
    for (const Area& area : m_areas) {
        m_size += area_record_size(area.contents);
    }
}

}  // namespace speedvane::gpi
