// The grid: keys typed into it reach the table editing with the current cell, the other
// column is recalculated for every row, and the presentation is re-applied at every load.
#include <QHeaderView>
#include <numeric>

#include "window_fixture.h"

namespace speedvane::testing {
namespace {

// Times that disagree with their distances, so that a recalculation of every row shows.
constexpr const char* kTable =
    "Fixed,30,660,99\r\n"
    "Mobile,60,1320,99\r\n"
    "Red Light,Unknown,500,7\r\n";

struct KeyCase {
    const char* name;
    int row;
    int column;
    Qt::Key key;
    // Distance and time of rows 1 to 3 afterwards, "distance/time" each.
    std::array<std::string, 3> rows;
    bool unsaved;
    friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }
};

class GridKeyTest : public WindowTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(GridKeyTest, KeyChangesTheCurrentCellAndRecalculatesTheOtherColumn) {
    const KeyCase& c = GetParam();
    folder.write("mph.csv", kTable);
    start_window();

    type_into(c.row, c.column, c.key);

    for (int row = 1; row <= 3; ++row) {
        EXPECT_EQ(shown_cell(row, 2) + "/" + shown_cell(row, 3), c.rows[row - 1]) << "row " << row;
    }
    EXPECT_EQ(window->unsaved_edits(), c.unsaved);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, GridKeyTest,
    ::testing::Values(
        // 6600 ft at 30 mph: 150 s; 1320 ft at 60 mph: 15 s; Unknown speed untouched.
        KeyCase{"digit_in_distance", 1, 2, Qt::Key_0, {"6600/150", "1320/15", "500/7"}, true},
        // 990 s at 30 mph: 43560 ft; 99 s at 60 mph: 8712 ft; Unknown speed: time emptied.
        KeyCase{"digit_in_time", 1, 3, Qt::Key_0, {"43560/990", "8712/99", "500/"}, true},
        // 66 ft at 30 mph is 1.4999999988 s with the program's feet-to-miles factor.
        KeyCase{
            "backspace_in_distance", 1, 2, Qt::Key_Backspace, {"66/1", "1320/15", "500/7"}, true},
        KeyCase{"period_in_distance", 2, 2, Qt::Key_Period, {"660/15", "1320/15", "500/7"}, false},
        KeyCase{"digit_in_speed", 1, 1, Qt::Key_5, {"660/99", "1320/99", "500/7"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, GridHasNoEditorAndArrowKeysOnlyMoveTheCurrentCell) {
    folder.write("mph.csv", kTable);
    start_window();
    EXPECT_EQ(grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
    type_into(1, 2, Qt::Key_Down);
    EXPECT_EQ(grid()->currentIndex().row(), 1);
    EXPECT_EQ(shown_cell(1, 3), "99");
    EXPECT_FALSE(window->unsaved_edits());
}

TEST_F(WindowTest, ColumnWidthsAndAlignmentsAreReappliedAtEveryLoad) {
    start_window();
    auto shown_widths = [this] {
        std::vector<int> shown;
        shown.reserve(4);
        for (int column = 0; column < 4; ++column) {
            shown.push_back(grid()->columnWidth(column));
        }
        return shown;
    };
    // Fitted to the texts, the columns fill the room beside the scroll bar.
    const std::vector<int> mph_widths = shown_widths();
    EXPECT_EQ(std::accumulate(mph_widths.begin(), mph_widths.end(), 0),
              grid()->maximumViewportSize().width());
    grid()->horizontalHeader()->resizeSection(2, 200);  // as a user dragging the divider
    ASSERT_EQ(grid()->columnWidth(2), 200);

    item("menu_kph")->trigger();
    const std::vector<int> kph_widths = shown_widths();
    EXPECT_EQ(std::accumulate(kph_widths.begin(), kph_widths.end(), 0),
              grid()->maximumViewportSize().width());
    EXPECT_GT(kph_widths[2], mph_widths[2]) << "\"Distance (Meters)\" is the longer title";
    item("menu_mph")->trigger();
    EXPECT_EQ(shown_widths(), mph_widths);

    const QAbstractItemModel* model = grid()->model();
    for (int column = 1; column < 4; ++column) {
        EXPECT_EQ(model->index(0, column).data(Qt::TextAlignmentRole).toInt(),
                  int(Qt::AlignLeft | Qt::AlignVCenter))
            << column;
    }
    const QColor tooltip_base = grid()->palette().color(QPalette::ToolTipBase);
    EXPECT_EQ(model->index(0, 0).data(Qt::BackgroundRole).value<QBrush>().color(), tooltip_base);
    EXPECT_EQ(grid()->verticalHeader()->isVisible(), false) << "no fixed column";
}

}  // namespace
}  // namespace speedvane::testing
