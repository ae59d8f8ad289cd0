#include "gpi/gpi_writer.h"

#include <algorithm>
#include <thread>
#include <vector>

#include "common/blocks_in_order.h"
#include "common/failure.h"
#include "common/replacement_file.h"
#include "gpi/alert_values.h"
#include "gpi/area_tree.h"
#include "gpi/gpi_records.h"
#include "gpi/western_text.h"

namespace speedvane::gpi {
namespace {

[[noreturn]] void fail_too_large() {
    throw Failure::because(FailureKind::WriteError,
                           "the points would make a GPI file larger than the 4 GB it can hold: "
                           "split the list into smaller lists");
}

// The lengths of the records are 32-bit numbers, the POI group's covers almost the whole file.
constexpr std::uint64_t kLargestFile = UINT32_MAX;

// The records of a large file are made in runs of whole areas of about this many bytes, the
// size of the output's blocks.
constexpr std::uint64_t kRunSize = 1 << 20;

// The areas are counted ahead as one for every 16 points and one more: more than are made, as
// a set that is cut leaves at least 32 points in each of its four parts.
constexpr std::size_t kPointsPerCountedArea = 16;

}  // namespace

GpiWriter::GpiWriter(std::string_view title, std::uint32_t created, std::optional<Icon> icon)
    : m_title(cut_utf8(title, PoiStore::kMaxText)), m_created(created), m_icon(std::move(icon)) {
    m_size = headers_size(kHeaderNameLength) +
             poi_group_record_size(m_title.size(), 0, m_icon ? bitmap_record_size(*m_icon) : 0) +
             area_record_size(0) + kEndRecord;
}

void GpiWriter::add(const GpiPoint& point) {
    AlertValues alert;
    alert.proximity_metres = proximity_in_metres(point.proximity_metres);
    alert.speed_centimetres_per_second =
        speed_in_centimetres_per_second(point.speed_metres_per_second);
    const std::string_view name =
        point.name.empty() ? std::string_view(m_title) : cut_utf8(point.name, PoiStore::kMaxText);
    const std::string_view comment = cut_utf8(point.comment, PoiStore::kMaxText);
    std::uint64_t size =
        waypoint_record_size(name.size(), comment.size(), alert.any(), m_icon.has_value());
    if (m_store.points().size() % kPointsPerCountedArea == 0) {
        size += area_record_size(0);
    }
    // A point without a name takes the title, which need not be ASCII.
    const bool ascii = point.ascii && !point.name.empty();
    if (m_size + size > kLargestFile ||
        !m_store.add(to_semicircles(point.latitude), to_semicircles(point.longitude), name, comment,
                     alert, ascii)) {
        fail_too_large();
    }
    m_size += size;
}

std::size_t GpiWriter::default_threads() {
    const unsigned cores = std::thread::hardware_concurrency();  // 0: not known
    return std::clamp<std::size_t>(cores, 1, kMaxThreads);
}

void GpiWriter::write(Output& out, std::size_t threads) {
    const TextForm form = m_store.all_western() && windows1252_length(m_title)
                              ? TextForm::Windows1252
                              : TextForm::Utf8;
    const bool icon = m_icon.has_value();
    const AreaTree tree(m_store, form, icon, threads);
    append_headers(out.buffer(), header_name(m_title), m_created, form);
    append_poi_group_start(out.buffer(), m_title, form, tree.size(),
                           icon ? bitmap_record_size(*m_icon) : 0);
    out.written();
    const std::vector<AreaTree::Area>& areas = tree.areas();
    if (m_store.points().size() < AreaTree::kPointsForThreads || threads <= 1) {
        for (const AreaTree::Area& area : areas) {
            append_area(out.buffer(), area, form, icon, [&out] { out.written(); });
        }
    } else {
        // Runs of whole areas of about a block each, made on the threads and sent in order.
        std::vector<std::size_t> run_ends;  // past the last area of each run
        std::vector<std::uint64_t> run_sizes;
        std::uint64_t run_size = 0;
        for (std::size_t at = 0; at < areas.size(); ++at) {
            const std::uint64_t size = area_record_size(areas[at].contents);
            if (run_size != 0 && run_size + size > kRunSize) {
                run_ends.push_back(at);
                run_sizes.push_back(run_size);
                run_size = 0;
            }
            run_size += size;
        }
        run_ends.push_back(areas.size());
        run_sizes.push_back(run_size);
        make_blocks_in_order(
            run_ends.size(), threads, threads,
            [&](std::size_t run, TextBlock& block) {
                block.reserve(run_sizes[run]);
                const std::size_t end = run_ends[run];
                for (std::size_t at = run == 0 ? 0 : run_ends[run - 1]; at < end; ++at) {
                    append_area(block, areas[at], form, icon, [] {});
                }
            },
            [&out](TextBlock& block) { out.send(block); });
    }
    if (icon) {
        append_bitmap(out.buffer(), *m_icon);
    }
    append_end(out.buffer());
    out.written();
}

void GpiWriter::write(TextBlock& out, std::size_t threads) {
    class Appended final : public Output {
      public:
        explicit Appended(TextBlock& out) : m_out(out) {}
        TextBlock& buffer() override { return m_out; }
        void written() override {}
        void send(TextBlock& block) override {
            m_out.append(block.view());
            block.clear();
        }

      private:
        TextBlock& m_out;
    };
    Appended appended(out);
    write(appended, threads);
}

void GpiWriter::write(ReplacementFile& file, std::size_t threads) {
    class ToFile final : public Output {
      public:
        explicit ToFile(ReplacementFile& file) : m_file(file) {}
        TextBlock& buffer() override { return m_file.buffer(); }
        void written() override { m_file.written(); }
        void send(TextBlock& block) override { m_file.send(block); }

      private:
        ReplacementFile& m_file;
    };
    ToFile to_file(file);
    write(to_file, threads);
}

template <typename Written>
void GpiWriter::append_area(TextBlock& out, const AreaTree::Area& area, TextForm form, bool icon,
                            Written written) const {
    append_area_start(out, area.bounds, area.alert, area.contents);
    written();
    const auto& points = m_store.points();
    const std::uint32_t end = area.first + area.count;
    // The texts lie in the order of the list, the points in the order of places: asking
    // for the texts a few points ahead hides most of the wait for memory.
    constexpr std::uint32_t kAhead = 8;
    for (std::uint32_t at = area.first; at < std::min(end, area.first + kAhead); ++at) {
        m_store.prefetch_texts(points[at]);
    }
    for (std::uint32_t at = area.first; at < end; ++at) {
        if (at + kAhead < end) {
            m_store.prefetch_texts(points[at + kAhead]);
        }
        const StoredPoi& point = points[at];
        const PoiStore::Texts texts = m_store.texts(point);
        // Texts that take no fewer bytes in Windows-1252 are plain ASCII, the same bytes in
        // either form: they are copied without a second look.
        const TextForm texts_form = point.western_saving == 0 ? TextForm::Utf8 : form;
        append_waypoint(out, point.latitude, point.longitude, texts.name, texts.comment,
                        point.alert, texts_form, icon);
        written();
    }
}

}  // namespace speedvane::gpi
