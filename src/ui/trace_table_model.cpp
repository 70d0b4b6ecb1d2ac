// SPDX-License-Identifier: MIT
#include "trace_table_model.h"

#include <cstring>

#include "viewing/trace_text.h"

namespace mirador::ui {

namespace {

QString fate_label(EdgeFate fate)
{
    switch (fate) {
    case EdgeFate::Inside: return QStringLiteral("dentro");
    case EdgeFate::Clipped: return QStringLiteral("recortada");
    case EdgeFate::Rejected: return QStringLiteral("rechazada");
    case EdgeFate::Skipped: return QStringLiteral("omitida");
    }
    return {};
}

QString boundary_label(Boundary b)
{
    switch (b) {
    case Boundary::None: return QStringLiteral("ninguno");
    case Boundary::Left: return QStringLiteral("izquierdo x=-w");
    case Boundary::Right: return QStringLiteral("derecho x=w");
    case Boundary::Bottom: return QStringLiteral("inferior y=-w");
    case Boundary::Top: return QStringLiteral("superior y=w");
    case Boundary::Front: return QStringLiteral("frontal z=0");
    case Boundary::Back: return QStringLiteral("trasero z=-w");
    }
    return {};
}

QString text(const std::string& s) { return QString::fromStdString(s); }

QString point(const Vec4& p) { return text(point_text(p, NumberForm::Shortest)); }

QString number(double v) { return text(number_text(v, NumberForm::Shortest)); }

}  // namespace

void TraceTableModel::set_trace(std::shared_ptr<const Trace> trace)
{
    const std::shared_ptr<const Trace> old = std::move(trace_);
    const int old_rows = old ? rows_of(*old) : -1;
    if (!trace || old_rows != rows_of(*trace)) {
        beginResetModel();
        trace_ = std::move(trace);
        endResetModel();
        return;
    }
    trace_ = std::move(trace);
    for (int r = 0; r < old_rows; ++r) {
        if (!same_row(*old, *trace_, static_cast<std::size_t>(r))) {
            emit dataChanged(index(r, 0), index(r, columnCount({}) - 1));
        }
    }
}

int TraceTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !trace_ ? 0 : rows_of(*trace_);
}

int TraceTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : table_ == Table::Edges ? 6 : 5 - (table_ == Table::Vertices);
}

QVariant TraceTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    static const char* const matrix_headers[] = {"Matriz", "Columna 1", "Columna 2", "Columna 3",
                                                 "Columna 4"};
    if (table_ == Table::Matrices) return QString::fromUtf8(matrix_headers[section]);
    static const char* const vertex_headers[] = {"Nº", "Mundo", "Coordenadas de visión (u, v, n, w)",
                                                 "Normalizadas (x, y, z, w)"};
    static const char* const edge_headers[] = {"Nº", "Vértices", "Resultado", "t entrada (plano)",
                                               "t salida (plano)", "Píxeles"};
    return QString::fromUtf8(table_ == Table::Vertices ? vertex_headers[section] : edge_headers[section]);
}

QVariant TraceTableModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !trace_ || !index.isValid()) return {};
    const auto row = static_cast<std::size_t>(index.row());
    if (table_ == Table::Matrices) {
        if (row / 4 >= trace_->matrices.size()) {  // the fault's row
            return index.column() == 0 ? QStringLiteral("FALLO") : index.column() == 1 ? text(trace_->fault->message) : QString();
        }
        const TracedMatrix& m = trace_->matrices[row / 4];
        if (index.column() == 0) return row % 4 == 0 ? QString::fromLatin1(matrix_step_label(m.step)) : QString();
        return number(m.m[static_cast<int>(row % 4)][index.column() - 1]);
    }
    if (table_ == Table::Vertices) {
        const VertexStages& v = trace_->vertices[row];
        switch (index.column()) {
        case 0: return v.number;
        case 1: return point(v.world);
        case 2: return v.view_reference ? point(*v.view_reference) : QStringLiteral("-");
        default: return point(v.normalized);
        }
    }
    const TracedEdge& e = trace_->edges[row];
    const EdgeOutcome& o = e.outcome;
    const bool clipped = o.fate == EdgeFate::Inside || o.fate == EdgeFate::Clipped;
    switch (index.column()) {
    case 0: return o.number;
    case 1: return QStringLiteral("%1-%2").arg(o.from).arg(o.to);
    case 2:
        return o.fate == EdgeFate::Rejected
                   ? fate_label(o.fate) + QStringLiteral(" por el plano ") + boundary_label(o.clip.rejected_by)
                   : fate_label(o.fate);
    case 3:
        return clipped ? number(o.clip.t_enter) + QStringLiteral(" (") + boundary_label(o.clip.enter_by) +
                             QStringLiteral(")")
                       : QString();
    case 4:
        return clipped ? number(o.clip.t_leave) + QStringLiteral(" (") + boundary_label(o.clip.leave_by) +
                             QStringLiteral(")")
                       : QString();
    default:
        if (!e.from_pixel || !e.to_pixel) return QString();
        return QStringLiteral("(%1, %2) → (%3, %4)")
            .arg(e.from_pixel->x)
            .arg(e.from_pixel->y)
            .arg(e.to_pixel->x)
            .arg(e.to_pixel->y);
    }
}

int TraceTableModel::rows_of(const Trace& t) const
{
    switch (table_) {
    case Table::Matrices: return static_cast<int>(4 * t.matrices.size() + (t.fault ? 1 : 0));
    case Table::Vertices: return static_cast<int>(t.vertices.size());
    case Table::Edges: return static_cast<int>(t.edges.size());
    }
    return 0;
}

bool TraceTableModel::same_row(const Trace& a, const Trace& b, std::size_t r) const
{
    const auto bits = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    switch (table_) {
    case Table::Matrices:
        if (r / 4 >= a.matrices.size()) return a.fault->message == b.fault->message;
        return a.matrices[r / 4].step == b.matrices[r / 4].step &&
               bits(a.matrices[r / 4].m[static_cast<int>(r % 4)], b.matrices[r / 4].m[static_cast<int>(r % 4)]);
    case Table::Vertices: {
        const VertexStages& x = a.vertices[r];
        const VertexStages& y = b.vertices[r];
        return x.number == y.number && bits(x.world, y.world) && bits(x.normalized, y.normalized) &&
               x.view_reference.has_value() == y.view_reference.has_value() &&
               (!x.view_reference || bits(*x.view_reference, *y.view_reference));
    }
    case Table::Edges: {
        const EdgeOutcome& x = a.edges[r].outcome;
        const EdgeOutcome& y = b.edges[r].outcome;
        return x.number == y.number && x.from == y.from && x.to == y.to && x.fate == y.fate &&
               bits(x.clip.t_enter, y.clip.t_enter) && bits(x.clip.t_leave, y.clip.t_leave) &&
               x.clip.enter_by == y.clip.enter_by && x.clip.leave_by == y.clip.leave_by &&
               x.clip.rejected_by == y.clip.rejected_by && a.edges[r].from_pixel == b.edges[r].from_pixel &&
               a.edges[r].to_pixel == b.edges[r].to_pixel;
    }
    }
    return false;
}

}  // namespace mirador::ui
