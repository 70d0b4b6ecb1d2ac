// SPDX-License-Identifier: MIT
// The table model behind the matrix, vertex and edge tables of "Etapas".
#pragma once

#include <memory>

#include <QAbstractTableModel>

#include "viewing/trace.h"

namespace mirador::ui {

// The vertex or the edge table of a trace; cells are written when shown.
class TraceTableModel : public QAbstractTableModel {
public:
    enum class Table { Matrices, Vertices, Edges };
    TraceTableModel(Table table, QObject* parent) : QAbstractTableModel(parent), table_(table) {}

    bool shows(const std::shared_ptr<const Trace>& trace) const { return trace_ == trace; }

    // A trace of the same shape only repaints the rows that changed: a new
    // number in one field changes a few rows of a few matrices.
    void set_trace(std::shared_ptr<const Trace> trace);

    int rowCount(const QModelIndex& parent) const override;
    int columnCount(const QModelIndex& parent) const override;

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    QVariant data(const QModelIndex& index, int role) const override;

private:
    int rows_of(const Trace& t) const;

    // Whether row `r` shows the same in both traces, bit for bit.
    bool same_row(const Trace& a, const Trace& b, std::size_t r) const;

    Table table_;
    std::shared_ptr<const Trace> trace_;
};

}  // namespace mirador::ui
