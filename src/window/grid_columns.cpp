#include "window/grid_columns.h"

namespace speedvane {

std::array<int, kAlertColumnCount> fitted_column_widths(
    const std::array<int, kAlertColumnCount>& needed, int room) {
    std::array<int, kAlertColumnCount> widths = needed;
    int needed_total = 0;
    int designed_total = 0;
    for (std::size_t column = 0; column < kAlertColumnCount; ++column) {
        needed_total += needed[column];
        designed_total += kDesignedColumnWidths[column];
    }
    if (needed_total >= room) {
        return widths;
    }
    const int spare = room - needed_total;
    int shared = 0;
    for (std::size_t column = 0; column + 1 < kAlertColumnCount; ++column) {
        const int share = spare * kDesignedColumnWidths[column] / designed_total;
        widths[column] += share;
        shared += share;
    }
    widths[kAlertColumnCount - 1] += spare - shared;
    return widths;
}

}  // namespace speedvane
