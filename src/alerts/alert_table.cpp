/*
 * Changes the table's rows and raises the revision after each change, even when the new text
 * equals the old. Row 0 exists from construction on, so the titles can be replaced at any time.
 */
#include "alerts/alert_table.h"

#include "common/text_case.h"

namespace speedvane {

void AlertTable::set_cell(std::size_t row, AlertColumn column, std::string text) {
    // A row out of range throws here, before the revision moves.
    m_rows.at(row)[static_cast<std::size_t>(column)] = std::move(text);
    ++m_revision;
}

void AlertTable::set_titles(const Row& titles) {
    m_rows.front() = titles;
    ++m_revision;
}

void AlertTable::append_row(Row cells) {
    m_rows.push_back(std::move(cells));
    ++m_revision;
}

void AlertTable::clear_data_rows() {
    m_rows.resize(1);
    ++m_revision;
}

AlertTable::Row alert_table_titles(const std::string& units) {
    std::string distance_word;
    if (units == "mph") {
        distance_word = "Feet";
    } else if (units == "kph") {
        distance_word = "Meters";
    }
    return {"Type", "Speed (" + upper_case(units) + ")", "Distance (" + distance_word + ")",
            "Time (s)"};
}

}  // namespace speedvane
