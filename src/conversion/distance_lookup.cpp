#include "conversion/distance_lookup.h"

#include <algorithm>

#include "common/number_reading.h"
#include "common/text_case.h"

namespace speedvane {
namespace {
const std::string kNoDistance;
}

DistanceLookup::DistanceLookup(const AlertTable& table, std::string_view ftitle,
                               NumberNotation notation)
    : m_table(table), m_title(lower_case(ftitle)), m_notation(notation) {}

void DistanceLookup::refresh() {
    if (m_fresh && m_revision == m_table.revision()) {
        return;
    }
    const std::size_t rows = m_table.row_count();
    m_title_rows.clear();
    m_fallback_rows.clear();
    m_speed_unknown.assign(rows, false);
    for (std::size_t row = 1; row < rows; ++row) {
        const std::string type = lower_case(m_table.cell(row, AlertColumn::Type));
        if (m_title.find(type) != std::string::npos) {
            m_title_rows.push_back(row);
        }
        if (type == "unknown") {
            m_fallback_rows.push_back(row);
        }
        m_speed_unknown[row] = lower_case(m_table.cell(row, AlertColumn::Speed)) == "unknown";
    }
    m_known_speeds.clear();
    m_revision = m_table.revision();
    m_fresh = true;
}

std::size_t DistanceLookup::choose_row(std::string_view speed) const {
    const bool no_speed = read_number_strict(speed, m_notation) == -1.0;
    auto speed_test = [&](std::size_t row) {
        return m_table.cell(row, AlertColumn::Speed) == speed || (no_speed && m_speed_unknown[row]);
    };
    for (std::size_t row : m_title_rows) {
        if (speed_test(row)) {
            if (!m_table.cell(row, AlertColumn::Distance).empty()) {
                return row;
            }
            break;  // an empty distance ends pass 1; the fallback rows decide
        }
    }
    for (std::size_t row : m_fallback_rows) {
        if (speed_test(row)) {
            return row;
        }
    }
    return 0;
}

std::size_t DistanceLookup::find_row(std::string_view speed) {
    if (m_table.row_count() <= 1) {
        return 0;
    }
    refresh();
    // Speed tags are a few characters: a plain loop beats a library compare call per entry.
    auto same = [speed](const std::string& known_speed) {
        if (known_speed.size() != speed.size()) {
            return false;
        }
        for (std::size_t i = 0; i < speed.size(); ++i) {
            if (known_speed[i] != speed[i]) {
                return false;
            }
        }
        return true;
    };
    // Lists come sorted by road as often as not: the speed of the last lookup first.
    if (m_last_known < m_known_speeds.size() && same(m_known_speeds[m_last_known].speed)) {
        return m_known_speeds[m_last_known].row;
    }
    auto known = std::find_if(m_known_speeds.begin(), m_known_speeds.end(),
                              [&](const KnownSpeed& k) { return same(k.speed); });
    if (known != m_known_speeds.end()) {
        m_last_known = static_cast<std::size_t>(known - m_known_speeds.begin());
        return known->row;
    }
    const std::size_t row = choose_row(speed);  // throws for a speed tag that is no number
    if (m_known_speeds.size() < kKnownSpeedLimit) {
        m_known_speeds.push_back({std::string(speed), row});
    }
    return row;
}

const std::string& DistanceLookup::find(std::string_view speed) {
    const std::size_t row = find_row(speed);
    return row == 0 ? kNoDistance : m_table.cell(row, AlertColumn::Distance);
}

std::string get_distance(const AlertTable& table, std::string_view speed, std::string_view ftitle,
                         const NumberNotation& notation) {
    DistanceLookup lookup(table, ftitle, notation);
    return lookup.find(speed);
}

}  // namespace speedvane
