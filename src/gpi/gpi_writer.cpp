#include "gpi/gpi_writer.h"

#include <algorithm>

#include "common/failure.h"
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

void GpiWriter::write(TextBlock& out, const std::function<void()>& written) {
    const TextForm form = m_store.all_western() && windows1252_length(m_title)
                              ? TextForm::Windows1252
                              : TextForm::Utf8;
    const bool icon = m_icon.has_value();
    const AreaTree tree(m_store, form, icon);
    append_headers(out, header_name(m_title), m_created, form);
    append_poi_group_start(out, m_title, form, tree.size(), icon ? bitmap_record_size(*m_icon) : 0);
    written();
    const auto& points = m_store.points();
    for (const AreaTree::Area& area : tree.areas()) {
        append_area_start(out, area.bounds, area.alert, area.contents);
        written();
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
    if (icon) {
        append_bitmap(out, *m_icon);
    }
    append_end(out);
    written();
}

}  // namespace speedvane::gpi
