#pragma once

#include <string>

#include "alerts/alert_table.h"

namespace speedvane {

// Character codes the grid hands to the key handler.
inline constexpr char16_t kBackspaceCode = 8;

// The grid's key press: a digit is appended to the current cell, Backspace removes its last
// character, both only in the distance and time columns, and both set unsaved_edits
// (Backspace also on an empty cell). Any other key changes nothing. Then, for every key,
// calculate_time runs when the current column is the distance column and calculate_distance
// when it is the time column. current_row is a data row (1 or more) or 0 for the title row.
void handle_grid_key(AlertTable& table, const std::string& units, std::size_t current_row,
                     AlertColumn current_column, char16_t code, bool& unsaved_edits);

// Every row with a speed above 0: time (s) = distance x factor / speed x 3600, written as a
// whole number. The factor turns feet into miles (0.000189393939) for "mph" and metres into
// kilometres (0.001) for "kph"; any other units text gives 0. Rows with no positive speed
// are left as they are.
void calculate_time(AlertTable& table, const std::string& units);

// Every row with a speed above 0: distance = speed x factor x time / 3600, written as a whole
// number (feet per mile 5280 for "mph", metres per kilometre 1000 for "kph", else 0). Rows
// with no positive speed get an empty time cell.
void calculate_distance(AlertTable& table, const std::string& units);

}  // namespace speedvane
