// SPDX-License-Identifier: MIT
#include "ui/trace_table_model.h"

namespace mirador::ui {

void TraceTableModel::set_number_form(bool exact, const std::string& separator)
{
    if (exact == numbers_.exact && separator == numbers_.separator) return;
    numbers_.exact = exact;
    numbers_.separator = separator;
    // With no rows the last index would be row -1, so nothing is emitted. The header is announced
    // too because its text is built with the separator.
    if (trace_ && rowCount({}) > 0) {
        emit dataChanged(index(0, 0), index(rowCount({}) - 1, columnCount({}) - 1));
        emit headerDataChanged(Qt::Horizontal, 0, columnCount({}) - 1);
    }
}

void TraceTableModel::set_client_height(std::int32_t height)
{
    if (height == client_height_) return;
    client_height_ = height;
    // The height reaches the cells' text through cell(), but only the row flip_row() finds is
    // announced; -1 means there is none to repaint.
    if (trace_ && flip_row() >= 0) emit dataChanged(index(flip_row(), 0), index(flip_row(), columnCount({}) - 1));
}

void TraceTableModel::set_mask(app::StageMask mask)
{
    if (mask == mask_) return;
    mask_ = std::move(mask);
    if (trace_ && rowCount({}) > 0) emit dataChanged(index(0, 0), index(rowCount({}) - 1, columnCount({}) - 1));
}

int TraceTableModel::flip_row() const
{
    return trace_ && table_ == Table::Matrices ? app::pixel_row_index(*trace_) : -1;
}

void TraceTableModel::set_trace(std::shared_ptr<const Trace> trace)
{
    // The old trace is held here until the end, since the comparison below needs both after trace_
    // has been replaced.
    const std::shared_ptr<const Trace> old = std::move(trace_);
    const int old_rows = old ? app::table_rows(table_, *old) : -1;
    // A changed row count, a null trace or a first trace (old_rows is -1) resets the model, which
    // makes views drop their selection. With equal counts the indexes stay valid and the picked
    // row survives.
    if (!trace || old_rows != app::table_rows(table_, *trace)) {
        beginResetModel();
        trace_ = std::move(trace);
        endResetModel();
        return;
    }
    // Replaced before any signal, because a view answering dataChanged reads through data().
    trace_ = std::move(trace);
    // Only the runs of rows that changed are painted again, and their
    // cells are written only when the view paints them (the rows in
    // view): nothing is written twice to find out what changed.
    const int columns = columnCount({});
    for (int r = 0; r < old_rows;) {
        if (app::same_row(table_, *old, *trace_, r)) {
            ++r;
            continue;
        }
        // `end` is one past the run. If rows 3, 4, 5 and 8 of 10 differ, two signals go out: 3 to
        // 5, then 8 to 8.
        int end = r + 1;
        while (end < old_rows && !app::same_row(table_, *old, *trace_, end)) ++end;
        // Alignment is left out of the roles: it depends on the table and column, not on the
        // trace.
        emit dataChanged(index(r, 0), index(end - 1, columns - 1), {Qt::DisplayRole, Qt::ToolTipRole});
        r = end;
    }
}

int TraceTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent has no children: the table is flat.
    return parent.isValid() || !trace_ ? 0 : app::table_rows(table_, *trace_);
}

int TraceTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : app::table_columns(table_);
}

QVariant TraceTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    if (section < 0 || section >= app::table_columns(table_)) return {};
    return QString::fromStdString(app::table_header(table_, section, numbers_.separator));
}

QVariant TraceTableModel::data(const QModelIndex& index, int role) const
{
    if (!trace_ || !index.isValid()) return {};
    return cell(*trace_, index.row(), index.column(), role);
}

QVariant TraceTableModel::cell(const Trace& trace, int row, int column, int role) const
{
    if (role == Qt::TextAlignmentRole) {
        const bool numbers = table_ == Table::Matrices && column > 0;
        return QVariant::fromValue(Qt::AlignVCenter | (numbers ? Qt::AlignRight : Qt::AlignLeft));
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    // The tooltip always holds the exact numbers.
    app::TableNumbers numbers = numbers_;
    // Set on a copy, so a tooltip leaves the form of the displayed cells alone. The mask goes
    // along for both roles.
    numbers.exact = numbers.exact || role == Qt::ToolTipRole;
    return QString::fromStdString(app::table_cell(table_, trace, row, column, numbers, client_height_, &mask_));
}

}  // namespace mirador::ui
