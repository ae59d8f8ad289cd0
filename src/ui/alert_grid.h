#pragma once

#include <QTableView>
#include <cstddef>
#include <functional>

#include "alerts/alert_table.h"

namespace speedvane::ui {

class AlertTableModel;

// The grid MSFlexGrid1 that shows the alert table: four columns under a fixed title row, no
// fixed column, no in-place editor. Every typed key goes to the key handler with the current
// cell; cursor keys and the mouse move the current cell as usual. The current cell is the
// selected one; while the grid has the keyboard focus a highlight band runs along its inside.
class AlertGrid : public QTableView {
  public:
    // row is the alert table's row of the current cell (data rows from 1; 0 when there is no
    // current cell).
    using KeyHandler = std::function<void(std::size_t row, AlertColumn column, char16_t code)>;

    explicit AlertGrid(QWidget* parent = nullptr);

    void set_key_handler(KeyHandler handler) { m_key_handler = std::move(handler); }

    // Columns 1 to 3 left-aligned and centred vertically, and the column widths fitted to the
    // table's texts. Applied at every load of the table, undoing any width the user dragged.
    void apply_column_layout(AlertTableModel& model);

    // Every column as wide as its widest text (title or cell), and the room the grid has left
    // shared out in the proportions of the designed widths (800, 1200, 1400 and 900 twips), so
    // that the columns fill the grid. The designed widths alone are too narrow for titles such
    // as "Distance (Meters)" in today's fonts. Texts too wide for the grid get a horizontal
    // scroll bar rather than being cut.
    void fit_columns();

    // The grid's font for a window in the given font: "MS Sans Serif" (or the sans serif font
    // closest to it) at 8.25 points times scale, the ratio of the window's font to the 9 points
    // the layout is drawn for, so that a larger system font gives a larger grid as well.
    void follow_font(const QFont& window_font, double scale);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    int needed_width(int column) const;

    KeyHandler m_key_handler;
};

}  // namespace speedvane::ui
