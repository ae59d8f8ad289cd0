#include "conversion/proximity_memo.h"

#include "common/failure.h"
#include "common/number_reading.h"
#include "common/number_writing.h"
#include "conversion/gpx_writer.h"

namespace speedvane {
namespace {

constexpr std::string_view kUnknownSpeed = "-1";  // the tag of a point without one

// Feet to metres as the alert table's distances are turned into Proximity values: the text
// read in the user's notation, divided by 3.28 feet per metre, passed through the general
// number form and read back (which drops digits beyond the fifteenth), then written with two
// decimals. The round trip always uses the period, so the result never depends on the
// notation, and Proximity always has a period as separator. Nothing when the feet text is no
// number.
std::optional<std::string> feet_to_metres(std::string_view feet, const NumberNotation& notation) {
    auto value = parse_number_strict(feet, notation);
    if (!value) {
        return std::nullopt;
    }
    constexpr NumberNotation kPeriod = NumberNotation::period();
    const double rounded = read_number_lenient(general_number_form(*value / 3.28, kPeriod));
    return write_pattern(rounded, 2, kPeriod);
}

}  // namespace

ProximityMemo::ProximityMemo(const AlertTable& table, std::string_view ftitle,
                             NumberNotation notation, bool miles_per_hour)
    : m_table(table),
      m_ftitle(ftitle),
      m_notation(notation),
      m_miles_per_hour(miles_per_hour),
      m_revision(table.revision()) {
    start_over();
}

void ProximityMemo::start_over() {
    m_revision = m_table.revision();
    m_lookup.emplace(m_table, m_ftitle, m_notation);
    m_by_row.clear();
    m_by_row.resize(m_table.row_count());
    m_unknown_by_row.clear();
    m_unknown_by_row.resize(m_table.row_count());
    m_no_alert_wanted.reset();
    m_no_row.reset();
    m_entries.fill(Entry{});
}

std::unique_ptr<Proximity> ProximityMemo::make_proximity(std::size_t row,
                                                         Proximity::Source source) const {
    auto proximity = std::make_unique<Proximity>();
    proximity->source = source;
    proximity->row = row;
    if (row != 0) {
        proximity->distance = m_table.cell(row, AlertColumn::Distance);
    }
    const std::string& distance = proximity->distance;
    if (distance.empty()) {
        // no Proximity
    } else if (m_miles_per_hour) {
        if (auto metres = feet_to_metres(distance, m_notation)) {
            proximity->metres = std::move(*metres);
        } else {
            proximity->status = Proximity::Status::DistanceNotANumber;
            return proximity;
        }
    } else if (!parse_plain_decimal(distance)) {
        proximity->status = Proximity::Status::DistanceNotANumber;
        return proximity;
    } else {
        proximity->metres = distance;  // written as it stands
    }
    if (!proximity->metres.empty()) {
        proximity->metres_value = parse_plain_decimal(proximity->metres);
    }
    proximity->extensions = gpx::extensions_block(proximity->metres);
    return proximity;
}

const TagAnswer& ProximityMemo::find_and_remember(PaddedLine speed, const Key& key, Entry* set) {
    static const Proximity kSpeedNotANumber = [] {
        Proximity proximity;
        proximity.status = Proximity::Status::SpeedNotANumber;
        return proximity;
    }();
    static const TagAnswer kNoNumber{&kSpeedNotANumber, std::nullopt};
    std::size_t row = 0;
    std::unique_ptr<Proximity>* proximity = nullptr;
    Proximity::Source source = Proximity::Source::SpeedRow;
    try {
        row = m_lookup->find_row(speed.text());
        if (gives_distance(row)) {
            proximity = &m_by_row[row];
        } else if (speed.text() == "0") {
            row = 0;
            source = Proximity::Source::NoAlertWanted;
            proximity = &m_no_alert_wanted;
        } else if (const std::size_t unknown_speed_row = m_lookup->find_row(kUnknownSpeed);
                   gives_distance(unknown_speed_row)) {
            row = unknown_speed_row;
            source = Proximity::Source::UnknownSpeed;
            proximity = &m_unknown_by_row[row];
        } else {
            row = 0;
            source = Proximity::Source::NoRow;
            proximity = &m_no_row;
        }
    } catch (const Failure&) {
        return kNoNumber;
    }
    if (!*proximity) {
        *proximity = make_proximity(row, source);
    }
    Entry& entry = set[0].answer.proximity == nullptr ? set[0] : set[1];
    entry.head = key.head;
    entry.size = key.size;
    entry.answer.proximity = proximity->get();
    // Read as the lookup reads it, in the user's notation; a tag the table never had to read
    // (a table without data rows) may still be no number.
    const std::optional<double> speed_value = parse_number_strict(speed.text(), m_notation);
    entry.answer.speed = speed_value && *speed_value > 0 ? speed_value : std::optional<double>();
    entry.long_tag = key.size > sizeof key.head;
    if (entry.long_tag) {
        m_long_tags[static_cast<std::size_t>(&entry - m_entries.data())] = speed.text();
    }
    return entry.answer;
}

}  // namespace speedvane
