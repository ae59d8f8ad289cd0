#include "ui/alert_grid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <array>

#include "alerts/table_editing.h"
#include "ui/alert_table_model.h"
#include "ui/twips.h"

namespace speedvane::ui {

namespace {

constexpr std::array<int, kAlertColumnCount> kColumnWidthTwips = {800, 1200, 1400, 900};
constexpr int kRowHeightTwips = 240;

}  // namespace

AlertGrid::AlertGrid(QWidget* parent) : QTableView(parent) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(false);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(twips(kRowHeightTwips));
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setHighlightSections(false);
    // The grid's font is 8.25 points, the size the column widths were chosen for.
    QFont grid_font = font();
    grid_font.setPointSizeF(8.25);
    setFont(grid_font);
}

void AlertGrid::apply_column_layout(AlertTableModel& model) {
    for (std::size_t column = 0; column < kAlertColumnCount; ++column) {
        setColumnWidth(static_cast<int>(column), twips(kColumnWidthTwips[column]));
    }
    // Column 0 keeps the default alignment, which shows its text on the left.
    for (const AlertColumn column :
         {AlertColumn::Speed, AlertColumn::Distance, AlertColumn::Time}) {
        model.set_column_alignment(column, Qt::AlignLeft | Qt::AlignVCenter);
    }
}

void AlertGrid::keyPressEvent(QKeyEvent* event) {
    // Keys that type a character (Backspace included) are the table editing's; keys without
    // text (cursor keys, Home, Page Down) and Tab keep their navigation.
    char16_t code = 0;
    if (event->key() == Qt::Key_Backspace) {
        code = kBackspaceCode;
    } else if (!event->text().isEmpty() && event->key() != Qt::Key_Tab &&
               event->key() != Qt::Key_Backtab) {
        code = event->text().at(0).unicode();
    } else {
        QTableView::keyPressEvent(event);
        return;
    }
    event->accept();
    if (!m_key_handler) {
        return;
    }
    const QModelIndex current = currentIndex();
    const std::size_t row = current.isValid() ? static_cast<std::size_t>(current.row()) + 1 : 0;
    const AlertColumn column =
        current.isValid() ? static_cast<AlertColumn>(current.column()) : AlertColumn::Type;
    m_key_handler(row, column, code);
}

}  // namespace speedvane::ui
