#pragma once

#include <QAbstractTableModel>
#include <QBrush>
#include <array>

#include "alerts/alert_table.h"

namespace speedvane::ui {

// The core alert table as a Qt model, without a copy of its cells: the table's row 0 (the
// column titles) is the horizontal header, and model row r is data row r + 1 of the table.
// The table is changed by the core only; the window tells the model afterwards.
class AlertTableModel : public QAbstractTableModel {
  public:
    explicit AlertTableModel(const AlertTable& table, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // An empty alignment leaves the column to the view's default.
    void set_column_alignment(AlertColumn column, Qt::Alignment alignment);
    void set_cell_background(const QBrush& background);

    // The table was loaded anew: rows and titles may all differ.
    void table_reloaded();
    // Cells changed in place (a key press and its recalculation); the rows stayed the same.
    void cells_changed();

  private:
    const AlertTable& m_table;
    std::array<Qt::Alignment, kAlertColumnCount> m_alignment{};
    QBrush m_background;
};

}  // namespace speedvane::ui
