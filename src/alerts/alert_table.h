#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace speedvane {

enum class AlertColumn : std::size_t { Type = 0, Speed = 1, Distance = 2, Time = 3 };
inline constexpr std::size_t kAlertColumnCount = 4;

// The alert table: row 0 holds the column titles, data rows follow from 1 in load order.
// Every cell is text; users of the table read numbers out of the cells when they need them.
// Speeds are in mph or km/h, distances in feet (mph) or metres (kph), times in seconds.
class AlertTable {
  public:
    using Row = std::array<std::string, kAlertColumnCount>;

    AlertTable() : m_rows(1) {}

    // Rows including the header row: data rows are 1 to row_count() - 1.
    std::size_t row_count() const { return m_rows.size(); }

    const std::string& cell(std::size_t row, AlertColumn column) const {
        return m_rows.at(row)[static_cast<std::size_t>(column)];
    }
    void set_cell(std::size_t row, AlertColumn column, std::string text);

    void set_titles(const Row& titles);
    void append_row(Row cells);
    // Cuts the table back to its header row.
    void clear_data_rows();

    // Changes with every change of any cell or row, so that derived data can tell it is stale.
    std::uint64_t revision() const { return m_revision; }

    bool operator==(const AlertTable& other) const { return m_rows == other.m_rows; }

  private:
    std::vector<Row> m_rows;
    std::uint64_t m_revision = 0;
};

// The column titles for a units text: "Type", "Speed (MPH)", "Distance (Feet)", "Time (s)"
// for "mph"; "Distance (Meters)" for "kph"; "Distance ()" for any other text.
AlertTable::Row alert_table_titles(const std::string& units);

}  // namespace speedvane
