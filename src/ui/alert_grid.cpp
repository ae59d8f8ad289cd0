#include "ui/alert_grid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <algorithm>
#include <array>
#include <cmath>

#include "alerts/table_editing.h"
#include "ui/alert_table_model.h"
#include "ui/focus_frame.h"
#include "ui/info_colours.h"
#include "ui/twips.h"
#include "window/grid_columns.h"

namespace speedvane::ui {

namespace {

constexpr int kRowHeightTwips = 240;

}  // namespace

AlertGrid::AlertGrid(QWidget* parent) : QTableView(parent) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(false);
    setWordWrap(false);
    // Both delivered tables are longer than the grid: with the bar always there, the room for
    // the columns is the same for every table.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setHighlightSections(false);
    follow_font(font(), 1.0);
    setPalette(with_info_colours(palette(), false));
}

void AlertGrid::follow_font(const QFont& window_font, double scale) {
    // The grid's font is "MS Sans Serif" at 8.25 points, the font of the designed layout, for
    // the title row too (a header takes the toolkit's header font otherwise). Where it is
    // missing, the sans serif fonts closest to it in width, then the system's own.
    QFont grid_font = window_font;
    grid_font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                           QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                           QStringLiteral("Arial"), QStringLiteral("Nimbus Sans"),
                           window_font.family()});
    grid_font.setPointSizeF(8.25 * scale);
    setFont(grid_font);
    horizontalHeader()->setFont(grid_font);
    verticalHeader()->setDefaultSectionSize(std::max(
        static_cast<int>(std::lround(twips(kRowHeightTwips) * scale)), fontMetrics().height() + 3));
}

void AlertGrid::apply_column_layout(AlertTableModel& model) {
    // Column 0 keeps the default alignment, which shows its text on the left.
    for (const AlertColumn column :
         {AlertColumn::Speed, AlertColumn::Distance, AlertColumn::Time}) {
        model.set_column_alignment(column, Qt::AlignLeft | Qt::AlignVCenter);
    }
    fit_columns();
}

int AlertGrid::needed_width(int column) const {
    if (!model()) {
        return 0;
    }
    // The title needs its text and the style's margins around the label, which is less than
    // the header's own size hint (that keeps room for a sort arrow the grid never shows).
    const QHeaderView* header = horizontalHeader();
    const QString title = model()->headerData(column, Qt::Horizontal).toString();
    QStyleOptionHeader probe;
    probe.initFrom(header);
    probe.rect = QRect(0, 0, 1000, header->height());
    probe.text = title;
    const int label_margins =
        probe.rect.width() -
        header->style()->subElementRect(QStyle::SE_HeaderLabel, &probe, header).width();
    int width = header->fontMetrics().horizontalAdvance(title) + label_margins + 1;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // A grid line takes one pixel of each column.
    const int grid_line = showGrid() ? 1 : 0;
    for (int row = 0; row < model()->rowCount(); ++row) {
        const QModelIndex index = model()->index(row, column);
        width = std::max(width,
                         itemDelegateForIndex(index)->sizeHint(option, index).width() + grid_line);
    }
    return width;
}

void AlertGrid::fit_columns() {
    ensurePolished();
    std::array<int, kAlertColumnCount> needed{};
    for (std::size_t column = 0; column < kAlertColumnCount; ++column) {
        needed[column] = needed_width(static_cast<int>(column));
    }
    const std::array<int, kAlertColumnCount> widths =
        fitted_column_widths(needed, maximumViewportSize().width());
    for (std::size_t column = 0; column < kAlertColumnCount; ++column) {
        setColumnWidth(static_cast<int>(column), widths[column]);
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

void AlertGrid::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    paint_focus_frame(*this);
}

void AlertGrid::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    viewport()->update();
}

void AlertGrid::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    viewport()->update();
}

void AlertGrid::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        fit_columns();
    }
}

}  // namespace speedvane::ui
