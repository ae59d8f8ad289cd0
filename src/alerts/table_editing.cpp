/*
 * Applies a key press to one cell, then recalculates the dependent column for the whole table, not
 * just for the edited row. Distance and time are each derived from the other and the speed, so the
 * column being edited decides which one is rewritten. Results go back as text through set_cell,
 * which also moves the table's revision.
 */
#include "alerts/table_editing.h"

#include <cmath>

#include "common/number_notation.h"
#include "common/number_reading.h"
#include "common/number_writing.h"

namespace speedvane {
namespace {

// Whole numbers have no decimal separator, so the notation cannot show in a written cell.
constexpr NumberNotation kWholeNumbers = NumberNotation::period();

bool is_editable(AlertColumn column) {
    return column == AlertColumn::Distance || column == AlertColumn::Time;
}

}  // namespace

void handle_grid_key(AlertTable& table, const std::string& units, std::size_t current_row,
                     AlertColumn current_column, char16_t code, bool& unsaved_edits) {
    // Without a current cell (a table with no data rows) only the recalculation can run.
    const bool has_cell = current_row < table.row_count();
    if (code >= u'0' && code <= u'9') {
        if (is_editable(current_column) && has_cell) {
            // The cell is only readable by reference, so a copy is edited and handed back: a 5
            // typed after "2" gives "25".
            std::string text = table.cell(current_row, current_column);
            text.push_back(static_cast<char>(code));
            table.set_cell(current_row, current_column, std::move(text));
            unsaved_edits = true;
        }
    } else if (code == kBackspaceCode) {
        if (is_editable(current_column) && has_cell) {
            std::string text = table.cell(current_row, current_column);
            // pop_back on an empty string is undefined, hence the test.
            if (!text.empty()) {
                text.pop_back();
                table.set_cell(current_row, current_column, std::move(text));
            }
            unsaved_edits = true;
        }
    }
    if (current_column == AlertColumn::Distance) {
        calculate_time(table, units);
    } else if (current_column == AlertColumn::Time) {
        calculate_distance(table, units);
    }
}

void calculate_time(AlertTable& table, const std::string& units) {
    // Miles per foot as this twelve-decimal value, not the exact 1/5280: the stored times
    // were computed with it (60 mph over 44 feet gives 0, not 1).
    const double factor = units == "mph" ? 0.000189393939 : units == "kph" ? 0.001 : 0.0;
    const std::size_t rows = table.row_count();
    for (std::size_t row = 1; row < rows; ++row) {
        double speed = read_number_lenient(table.cell(row, AlertColumn::Speed));
        // Keeps a zero speed out of the division below.
        if (speed > 0) {
            double distance = read_number_lenient(table.cell(row, AlertColumn::Distance));
            // At 30 mph, 100 feet are about 0.01894 miles, which take 2.27 seconds, written as
            // "2".
            double time = ((distance * factor) / speed) * 3600;
            table.set_cell(row, AlertColumn::Time, write_pattern(time, 0, kWholeNumbers));
        }
    }
}

void calculate_distance(AlertTable& table, const std::string& units) {
    const double factor = units == "mph" ? 5280.0 : units == "kph" ? 1000.0 : 0.0;
    const std::size_t rows = table.row_count();
    for (std::size_t row = 1; row < rows; ++row) {
        double speed = read_number_lenient(table.cell(row, AlertColumn::Speed));
        if (speed > 0) {
            double time = read_number_lenient(table.cell(row, AlertColumn::Time));
            // At 30 mph for 2 seconds: 30 x 5280 x 2 / 3600 = 88 feet. A time rounded from 100
            // feet therefore does not lead back to 100.
            double distance = ((speed * factor) * time) / 3600;
            table.set_cell(row, AlertColumn::Distance, write_pattern(distance, 0, kWholeNumbers));
        } else {
            table.set_cell(row, AlertColumn::Time, "");
        }
    }
}

}  // namespace speedvane
