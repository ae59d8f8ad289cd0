/*
 * Answers a view's questions by reading the alert table at the moment of asking, so a view learns
 * of a change through the signals sent here: table_reloaded makes it start afresh, cells_changed
 * makes it fetch the texts again. Alignment and background are the model's own state, served by
 * data() under their roles, and their setters send the signal themselves.
 */
#include "ui/alert_table_model.h"

#include "ui/qt_text.h"

namespace speedvane::ui {

AlertTableModel::AlertTableModel(const AlertTable& table, QObject* parent)
    : QAbstractTableModel(parent), m_table(table) {}

int AlertTableModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) {
        return 0;
    }
    // The title row is taken off, so a table of 5 rows gives 4; row 0 must therefore be there.
    return static_cast<int>(m_table.row_count() - 1);
}

int AlertTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(kAlertColumnCount);
}

QVariant AlertTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) {
        return {};
    }
    const auto column = static_cast<AlertColumn>(index.column());
    switch (role) {
        case Qt::DisplayRole:
            return to_qstring(m_table.cell(static_cast<std::size_t>(index.row()) + 1, column));
        case Qt::TextAlignmentRole: {
            const Qt::Alignment alignment = m_alignment[static_cast<std::size_t>(column)];
            // An invalid QVariant, unlike an alignment of 0, lets the view use its own.
            return alignment ? QVariant(alignment.toInt()) : QVariant();
        }
        case Qt::BackgroundRole:
            return m_background.style() == Qt::NoBrush ? QVariant() : QVariant(m_background);
        default:
            return {};
    }
}

QVariant AlertTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < columnCount()) {
        return to_qstring(m_table.cell(0, static_cast<AlertColumn>(section)));
    }
    // The base class numbers the vertical header from 1, which matches the table's data rows.
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags AlertTableModel::flags(const QModelIndex& index) const {
    // Selectable for the current cell, never editable: keys reach the table through the
    // window's key handler only.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void AlertTableModel::set_column_alignment(AlertColumn column, Qt::Alignment alignment) {
    m_alignment[static_cast<std::size_t>(column)] = alignment;
    // With no rows the last index would be row -1, so no signal is sent.
    if (rowCount() > 0) {
        const int at = static_cast<int>(column);
        emit dataChanged(index(0, at), index(rowCount() - 1, at), {Qt::TextAlignmentRole});
    }
}

void AlertTableModel::set_cell_background(const QBrush& background) {
    m_background = background;
    if (rowCount() > 0) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::BackgroundRole});
    }
}

void AlertTableModel::table_reloaded() {
    // A reset makes the view drop its current cell, so Form1 has to set one afterwards.
    beginResetModel();
    endResetModel();
}

void AlertTableModel::cells_changed() {
    if (rowCount() > 0) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
    }
}

}  // namespace speedvane::ui
