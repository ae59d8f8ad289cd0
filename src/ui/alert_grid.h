#pragma once

#include <QTableView>
#include <cstddef>
#include <functional>

#include "alerts/alert_table.h"

namespace speedvane::ui {

class AlertTableModel;

// The grid MSFlexGrid1 that shows the alert table: four columns under a fixed title row, no
// fixed column, no in-place editor. Every typed key goes to the key handler with the current
// cell; cursor keys and the mouse move the current cell as usual.
class AlertGrid : public QTableView {
  public:
    // row is the alert table's row of the current cell (data rows from 1; 0 when there is no
    // current cell).
    using KeyHandler = std::function<void(std::size_t row, AlertColumn column, char16_t code)>;

    explicit AlertGrid(QWidget* parent = nullptr);

    void set_key_handler(KeyHandler handler) { m_key_handler = std::move(handler); }

    // Column widths 800, 1200, 1400 and 900 twips; columns 1 to 3 left-aligned and centred
    // vertically. Applied at every load of the table, undoing any width the user dragged.
    void apply_column_layout(AlertTableModel& model);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    KeyHandler m_key_handler;
};

}  // namespace speedvane::ui
