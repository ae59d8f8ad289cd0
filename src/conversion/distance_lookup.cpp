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

const std::string& DistanceLookup::find(std::string_view speed) {
    if (m_table.row_count() <= 1) {
        return kNoDistance;
    }
    refresh();
    std::size_t row = 0;
    auto known = std::find_if(m_known_speeds.begin(), m_known_speeds.end(),
                              [&](const KnownSpeed& k) { return k.speed == speed; });
    if (known != m_known_speeds.end()) {
        row = known->row;
    } else {
        row = choose_row(speed);  // throws for a speed tag that is no number
        if (m_known_speeds.size() < kKnownSpeedLimit) {
            m_known_speeds.push_back({std::string(speed), row});
        }
    }
    return row == 0 ? kNoDistance : m_table.cell(row, AlertColumn::Distance);
}

std::string get_distance(const AlertTable& table, std::string_view speed, std::string_view ftitle,
                         const NumberNotation& notation) {
    DistanceLookup lookup(table, ftitle, notation);
    return lookup.find(speed);
}

}  // namespace speedvane
