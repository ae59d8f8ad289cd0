/*
 * Picks an alert distance by scanning the table once and then answering each speed from the
 * result. The constructor sorts the data rows into two lists, those the title names and the
 * fallback ones, and find_row walks the first before the second. Row 0 is never a candidate, which
 * frees 0 to mean that no row applies.
 */
#include "conversion/distance_lookup.h"

#include "common/number_reading.h"
#include "common/text_case.h"

namespace speedvane {
namespace {
// find returns a reference, so the empty answer needs an object that outlives the call.
const std::string kNoDistance;
}

DistanceLookup::DistanceLookup(const AlertTable& table, std::string_view ftitle,
                               NumberNotation notation)
    : m_table(table), m_notation(notation), m_speed_unknown(table.row_count(), false) {
    const std::string title = lower_case(ftitle);
    for (std::size_t row = 1; row < table.row_count(); ++row) {
        const std::string type = lower_case(table.cell(row, AlertColumn::Type));
        // An empty type cell is found in every title, so its row joins the title rows.
        if (title.find(type) != std::string::npos) {
            m_title_rows.push_back(row);
        }
        if (type == "unknown") {
            m_fallback_rows.push_back(row);
        }
        m_speed_unknown[row] = lower_case(table.cell(row, AlertColumn::Speed)) == "unknown";
    }
}

std::size_t DistanceLookup::find_row(std::string_view speed) const {
    if (m_table.row_count() <= 1) {
        return 0;
    }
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

const std::string& DistanceLookup::find(std::string_view speed) const {
    const std::size_t row = find_row(speed);
    return row == 0 ? kNoDistance : m_table.cell(row, AlertColumn::Distance);
}

std::string get_distance(const AlertTable& table, std::string_view speed, std::string_view ftitle,
                         const NumberNotation& notation) {
    // The lookup lives only for this statement, so the answer is returned by value, not as a
    // reference.
    return DistanceLookup(table, ftitle, notation).find(speed);
}

}  // namespace speedvane
