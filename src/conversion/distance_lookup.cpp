#include "conversion/distance_lookup.h"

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
    m_revision = m_table.revision();
    m_fresh = true;
}

const std::string& DistanceLookup::find(std::string_view speed) {
    if (m_table.row_count() <= 1) {
        return kNoDistance;
    }
    refresh();
    const bool no_speed = read_number_strict(speed, m_notation) == -1.0;
    auto speed_test = [&](std::size_t row) {
        return m_table.cell(row, AlertColumn::Speed) == speed || (no_speed && m_speed_unknown[row]);
    };
    for (std::size_t row : m_title_rows) {
        if (speed_test(row)) {
            const std::string& distance = m_table.cell(row, AlertColumn::Distance);
            if (!distance.empty()) {
                return distance;
            }
            break;  // an empty distance ends pass 1; the fallback rows decide
        }
    }
    for (std::size_t row : m_fallback_rows) {
        if (speed_test(row)) {
            return m_table.cell(row, AlertColumn::Distance);
        }
    }
    return kNoDistance;
}

std::string get_distance(const AlertTable& table, std::string_view speed, std::string_view ftitle,
                         const NumberNotation& notation) {
    DistanceLookup lookup(table, ftitle, notation);
    return lookup.find(speed);
}

}  // namespace speedvane
