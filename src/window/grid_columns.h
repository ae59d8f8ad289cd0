#pragma once

#include <array>

#include "alerts/alert_table.h"

namespace speedvane {

// The grid's designed column widths, in twips: type, speed, distance and time.
inline constexpr std::array<int, kAlertColumnCount> kDesignedColumnWidths = {800, 1200, 1400, 900};

// The widths the grid's columns are given at every load of the table, in the front end's
// pixels: each column as wide as its widest text (needed, title or cell), and the room the
// grid has left shared out in the proportions of the designed widths, so that the columns fill
// the grid (the last column takes what the rounding leaves). The designed widths alone are too
// narrow for titles such as "Distance (Meters)" in today's fonts. Columns that need more than
// the room keep their needed widths, for a horizontal scroll bar to show the rest.
std::array<int, kAlertColumnCount> fitted_column_widths(
    const std::array<int, kAlertColumnCount>& needed, int room);

}  // namespace speedvane
