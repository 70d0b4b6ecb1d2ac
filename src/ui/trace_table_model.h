// SPDX-License-Identifier: MIT
// The table model behind the matrix, vertex and edge tables of "Etapas".
#pragma once

#include <memory>

#include <QAbstractTableModel>

#include "app/stages_view.h"
#include "viewing/trace.h"

namespace mirador::ui {

// The matrix, vertex or edge table of a trace; cells are written when
// shown, as app/stages_view writes them. The matrices end with the viewport's pixel row (how X', Y', W' give
// the pixel, its row flipped against the picture's height) and the fault.
// Every number's exact text is its cell's tooltip.
class TraceTableModel : public QAbstractTableModel {
public:
    using Table = app::StageTable;
    TraceTableModel(Table table, QObject* parent) : QAbstractTableModel(parent), table_(table) {}

    bool shows(const std::shared_ptr<const Trace>& trace) const { return trace_ == trace; }

    // A trace of the same shape only repaints the rows that changed: a new
    // number in one field changes a few rows of a few matrices.
    void set_trace(std::shared_ptr<const Trace> trace);

    int rowCount(const QModelIndex& parent) const override;
    int columnCount(const QModelIndex& parent) const override;

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    QVariant data(const QModelIndex& index, int role) const override;

    // Rounded numbers (the default) or exact ones, and the decimal separator.
    void set_number_form(bool exact, const std::string& separator);
    // The picture's height, against which the viewport's rows are flipped.
    void set_client_height(std::int32_t height);
    // The cells an open exercise hides (tooltips included).
    void set_mask(app::StageMask mask);

private:
    int flip_row() const;
    QVariant cell(const Trace& trace, int row, int column, int role) const;

    Table table_;
    std::shared_ptr<const Trace> trace_;
    app::TableNumbers numbers_;
    app::StageMask mask_;
    std::int32_t client_height_ = 0;
};

}  // namespace mirador::ui
