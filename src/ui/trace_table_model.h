// SPDX-License-Identifier: MIT
// The table model behind the matrix, vertex and edge tables of "Etapas".
#pragma once

#include <memory>

#include <QAbstractTableModel>

#include "viewing/trace.h"

namespace mirador::ui {

// A number as the tables show it: exact (the shortest text that reads back
// to the same double) or rounded to four decimals (trailing zeros dropped,
// -0 and what rounds to zero as 0, beyond 10^7 in exponent form), with the
// user's decimal separator.
[[nodiscard]] QString table_number(double v, bool exact, QChar separator);

// The matrix, vertex or edge table of a trace; cells are written when
// shown. The matrices end with the viewport's pixel row (how X', Y', W' give
// the pixel, its row flipped against the picture's height) and the fault.
// Every number's exact text is its cell's tooltip.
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

    // Rounded numbers (the default) or exact ones, and the decimal separator.
    void set_number_form(bool exact, QChar separator);
    // The picture's height, against which the viewport's rows are flipped.
    void set_client_height(std::int32_t height);

private:
    QString number(double v, bool exact) const;
    QString point(const Vec4& p, bool exact) const;
    int flip_row() const;
    int flip_row(const Trace& trace) const;
    QVariant cell(const Trace& trace, int row, int column, int role) const;

    int rows_of(const Trace& t) const;

    // Whether row `r` shows the same in both traces, bit for bit.
    bool same_row(const Trace& a, const Trace& b, std::size_t r) const;

    Table table_;
    std::shared_ptr<const Trace> trace_;
    bool exact_ = false;
    QChar separator_ = QLatin1Char('.');
    std::int32_t client_height_ = 0;
};

}  // namespace mirador::ui
