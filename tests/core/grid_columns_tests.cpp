#include <gtest/gtest.h>

#include <array>

#include "window/grid_columns.h"

namespace speedvane {
namespace {

using Widths = std::array<int, kAlertColumnCount>;

struct FitCase {
    const char* name;
    Widths needed;
    int room;
    Widths fitted;
};

class GridColumnsTest : public testing::TestWithParam<FitCase> {};

TEST_P(GridColumnsTest, FillsTheRoomInTheDesignedProportions) {
    EXPECT_EQ(fitted_column_widths(GetParam().needed, GetParam().room), GetParam().fitted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GridColumnsTest,
    testing::Values(
        // 80 pixels to share: 800, 1200 and 1400 of 4300 give 14, 22 and 26 (rounded down);
        // the time column takes the 18 left, so the columns fill the room exactly.
        FitCase{"SpareSharedLastTakesTheRest", {50, 60, 70, 40}, 300, {64, 82, 96, 58}},
        FitCase{"NothingNeededGivesTheDesignedWidths", {0, 0, 0, 0}, 4300, {800, 1200, 1400, 900}},
        FitCase{"ExactFitUnchanged", {50, 60, 70, 40}, 220, {50, 60, 70, 40}},
        // Too wide for the grid: the texts keep their room, a scroll bar shows the rest.
        FitCase{"TooWideKeepsTheNeededWidths", {100, 120, 140, 90}, 300, {100, 120, 140, 90}}),
    [](const testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace speedvane
