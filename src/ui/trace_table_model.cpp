// SPDX-License-Identifier: MIT
#include "ui/trace_table_model.h"

#include <cmath>
#include <cstring>

#include "ui/viewer_messages.h"
#include "viewing/trace_text.h"

namespace mirador::ui {

namespace {

// The word the edge table shows for a fate. The empty string after the switch is left for a value
// outside the four listed.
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

// The plane's name with its equation in clip coordinates, as cell puts it in parentheses behind a
// rejected edge or a moved end.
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

// The fault that ended a trace, in Spanish words.
QString fault_words(const TracedFault& fault)
{
    // A fault with a kind goes through a FloatFault built just for this, so the words match those
    // failure_in_words gives elsewhere. One without a kind shows its message untranslated.
    if (fault.kind) return failure_in_words(FloatFault(*fault.kind));
    return text(fault.message);
}

// "1.2300" -> "1.23", "20.0000" -> "20".
QString trimmed(QString s)
{
    // Without a point the zeros belong to the whole number, so "100" must stay as it is.
    const qsizetype point = s.indexOf(QLatin1Char('.'));
    if (point < 0) return s;
    // The zeros to drop end where the exponent starts: "1.2300e+07" is cut to "1.23" and gets its
    // "e+07" back. Trimming from the end of the text would eat into an exponent such as "e+10".
    qsizetype end = s.indexOf(QLatin1Char('e'));
    if (end < 0) end = s.size();
    qsizetype cut = end;
    while (cut > point + 1 && s[cut - 1] == QLatin1Char('0')) --cut;
    // Nothing is left behind the point, so the point goes too: "2.0000e+08" becomes "2e+08".
    if (cut == point + 1) --cut;
    return s.left(cut) + s.mid(end);
}

}  // namespace

QString table_number(double v, bool exact, QChar separator)
{
    QString out;
    // Infinities and NaN take the shortest form even when rounding is asked for, so the size tests
    // below see finite values only. Their first limit, 5e-5, is half a unit of the fourth decimal.
    if (exact || !std::isfinite(v)) {
        out = text(number_text(v, NumberForm::Shortest));
    } else if (std::fabs(v) < 5e-5) {
        out = QStringLiteral("0");  // -0 and what rounds to zero
    } else if (std::fabs(v) >= 1e7) {
        // Four decimals of the mantissa: 12345678 reads "1.2346e+07".
        out = trimmed(QString::number(v, 'e', 4));
    } else {
        // A value just under the limit can still round up to it and stays in plain form:
        // 9999999.99999 reads "10000000".
        out = trimmed(QString::number(v, 'f', 4));
        if (out == QStringLiteral("-0")) out = QStringLiteral("0");
    }
    // This comes last because trimmed looks for '.' to find the decimals.
    if (separator != QLatin1Char('.')) out.replace(QLatin1Char('.'), separator);
    return out;
}

QString TraceTableModel::number(double v, bool exact) const { return table_number(v, exact, separator_); }

// The four coordinates in parentheses. With a decimal comma, (1.5, 2, 0, 1) reads "(1,5; 2; 0;
// 1)".
QString TraceTableModel::point(const Vec4& p, bool exact) const
{
    // With a decimal comma the coordinates are set apart by semicolons.
    const QString between = separator_ == QLatin1Char(',') ? QStringLiteral("; ") : QStringLiteral(", ");
    return QStringLiteral("(") + number(p.x, exact) + between + number(p.y, exact) + between + number(p.z, exact) +
           between + number(p.w, exact) + QStringLiteral(")");
}

void TraceTableModel::set_number_form(bool exact, QChar separator)
{
    // Setting the same form again must not make the views repaint.
    if (exact == exact_ && separator == separator_) return;
    exact_ = exact;
    separator_ = separator;
    // An empty table has no cell 0,0, so there would be no valid range to signal.
    if (trace_ && rowCount({}) > 0) {
        emit dataChanged(index(0, 0), index(rowCount({}) - 1, columnCount({}) - 1));
        // The headers change as well: the vertex table lists its axes with commas or semicolons
        // depending on the separator.
        emit headerDataChanged(Qt::Horizontal, 0, columnCount({}) - 1);
    }
}

// Only the pixel row of the matrix table contains the height, so that row alone is signalled. The
// new height is stored first, since a view may read the cell again during the signal; without such
// a row it just waits for a later trace.
void TraceTableModel::set_client_height(std::int32_t height)
{
    if (height == client_height_) return;
    client_height_ = height;
    if (trace_ && flip_row() >= 0) emit dataChanged(index(flip_row(), 0), index(flip_row(), columnCount({}) - 1));
}

int TraceTableModel::flip_row() const { return trace_ ? flip_row(*trace_) : -1; }

// The pixel row comes right after the matrices, four rows each: with five matrices it is row 20.
// -1 means the table shows none, either because it is not the matrix table or because the trace
// has no viewport matrix.
int TraceTableModel::flip_row(const Trace& trace) const
{
    if (table_ != Table::Matrices || !trace.find(MatrixStep::Viewport)) return -1;
    return static_cast<int>(4 * trace.matrices.size());
}

void TraceTableModel::set_trace(std::shared_ptr<const Trace> trace)
{
    // The old trace is held until the end, because the comparison below needs both.
    const std::shared_ptr<const Trace> old = std::move(trace_);
    // -1 equals no row count, so the first trace after none always resets the model.
    const int old_rows = old ? rows_of(*old) : -1;
    // A null trace or another number of rows changes the table's shape, which dataChanged cannot
    // tell a view; only a reset can. After a null trace the table is empty.
    if (!trace || old_rows != rows_of(*trace)) {
        beginResetModel();
        trace_ = std::move(trace);
        endResetModel();
        return;
    }
    // The new trace must be in place before the first dataChanged, as views answer it by calling
    // data.
    trace_ = std::move(trace);
    // Only the cells whose text changed are painted again: a rounded
    // number often reads the same after a small change.
    const int columns = columnCount({});
    for (int r = 0; r < old_rows; ++r) {
        // The bitwise test spares unchanged rows the cost of formatting. In a row that differs the
        // texts decide: from 1.00001 to 1.00002 the rounded cell reads "1" both times and is not
        // signalled.
        if (same_row(*old, *trace_, static_cast<std::size_t>(r))) continue;
        for (int c = 0; c < columns; ++c) {
            if (cell(*old, r, c, Qt::DisplayRole) != cell(*trace_, r, c, Qt::DisplayRole)) {
                emit dataChanged(index(r, c), index(r, c), {Qt::DisplayRole, Qt::ToolTipRole});
            }
        }
    }
}

int TraceTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and the cells of a flat table have no children.
    return parent.isValid() || !trace_ ? 0 : rows_of(*trace_);
}

int TraceTableModel::columnCount(const QModelIndex& parent) const
{
    // Six columns for edges, five for matrices and four for vertices, where the comparison counts
    // as 1.
    return parent.isValid() ? 0 : table_ == Table::Edges ? 6 : 5 - (table_ == Table::Vertices);
}

QVariant TraceTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    static const char* const matrix_headers[] = {"Matriz", "Columna 1", "Columna 2", "Columna 3",
                                                 "Columna 4"};
    // The section indexes the array directly, so it must be below columnCount. The same holds for
    // the arrays below.
    if (table_ == Table::Matrices) return QString::fromUtf8(matrix_headers[section]);
    if (table_ == Table::Vertices && section > 0) {
        static const char* const names[] = {"Mundo", "Visión", "Normalizadas"};
        static const char* const axes[] = {"x, y, z, w", "u, v, n, w", "x, y, z, w"};
        QString list = QString::fromUtf8(axes[section - 1]);
        // The axes are listed the way point separates the coordinates: with a decimal comma,
        // section 2 reads "Visión (u; v; n; w)".
        if (separator_ == QLatin1Char(',')) list.replace(QStringLiteral(","), QStringLiteral(";"));
        return QString::fromUtf8(names[section - 1]) + QStringLiteral(" (") + list + QStringLiteral(")");
    }
    static const char* const vertex_headers[] = {"Nº", "Mundo", "Coordenadas de visión (u, v, n, w)",
                                                 "Normalizadas (x, y, z, w)"};
    static const char* const edge_headers[] = {"Nº", "Vértices", "Resultado", "t entrada (plano)",
                                               "t salida (plano)", "Píxeles"};
    return QString::fromUtf8(table_ == Table::Vertices ? vertex_headers[section] : edge_headers[section]);
}

QVariant TraceTableModel::data(const QModelIndex& index, int role) const
{
    if (!trace_ || !index.isValid()) return {};
    return cell(*trace_, index.row(), index.column(), role);
}

// The trace is a parameter so that set_trace can write the same cell from the old and the new one
// and compare the texts. The row must be below rows_of for that trace, since the vectors are
// indexed without a check.
QVariant TraceTableModel::cell(const Trace& trace, int row_number, int column, int role) const
{
    if (role == Qt::TextAlignmentRole) {
        const bool numbers = table_ == Table::Matrices && column > 0;
        return QVariant::fromValue(Qt::AlignVCenter | (numbers ? Qt::AlignRight : Qt::AlignLeft));
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    // The tooltip always holds the exact numbers.
    const bool exact = exact_ || role == Qt::ToolTipRole;
    const auto row = static_cast<std::size_t>(row_number);
    if (table_ == Table::Matrices) {
        // This row has to be tested before the fault's, because it too lies beyond the matrices
        // and would pass that test.
        if (static_cast<int>(row) == flip_row(trace)) {
            // The pixel of a point from the viewport matrix's X', Y', W':
            // the row is counted down from the top of the picture.
            switch (column) {
            case 0: return QStringLiteral("píxel");
            case 1: return QStringLiteral("x = X'/W'");
            case 2: return QStringLiteral("fila = %1 − Y'/W'").arg(client_height_);
            default: return QString();
            }
        }
        // Past the matrices and the pixel row only the fault's row remains. The fault can be read
        // without a test because rows_of adds this row only when there is one.
        if (row / 4 >= trace.matrices.size()) {  // the fault's row
            return column == 0 ? QStringLiteral("FALLO") : column == 1 ? fault_words(*trace.fault) : QString();
        }
        const TracedMatrix& m = trace.matrices[row / 4];
        // The name stands beside the first of the matrix's four rows only.
        if (column == 0) return row % 4 == 0 ? QString::fromLatin1(matrix_step_label(m.step)) : QString();
        // Column 0 holds the name, so the matrix's columns are shifted by one: row 6, column 3
        // shows m[2][2] of the second matrix.
        return number(m.m[static_cast<int>(row % 4)][column - 1], exact);
    }
    if (table_ == Table::Vertices) {
        const VertexStages& v = trace.vertices[row];
        switch (column) {
        case 0: return v.number;
        case 1: return point(v.world, exact);
        case 2: return v.view_reference ? point(*v.view_reference, exact) : QStringLiteral("-");
        default: return point(v.normalized, exact);
        }
    }
    const TracedEdge& e = trace.edges[row];
    const EdgeOutcome& o = e.outcome;
    // Edges wholly inside count here too, so both kinds show their t values. Rejected and skipped
    // edges leave those two cells empty.
    const bool clipped = o.fate == EdgeFate::Inside || o.fate == EdgeFate::Clipped;
    switch (column) {
    case 0: return o.number;
    case 1: return QStringLiteral("%1-%2").arg(o.from).arg(o.to);
    case 2:
        return o.fate == EdgeFate::Rejected
                   ? fate_label(o.fate) + QStringLiteral(" (") + boundary_label(o.clip.rejected_by) + QStringLiteral(")")
                   : fate_label(o.fate);
    case 3:
    case 4: {
        // The plane that moved the end, if one did.
        if (!clipped) return QString();
        const double t = column == 3 ? o.clip.t_enter : o.clip.t_leave;
        const Boundary by = column == 3 ? o.clip.enter_by : o.clip.leave_by;
        // An end that no plane moved shows its bare number; a moved one reads like "0.25
        // (izquierdo x=-w)".
        return by == Boundary::None ? number(t, exact)
                                    : number(t, exact) + QStringLiteral(" (") + boundary_label(by) + QStringLiteral(")");
    }
    default:
        // Both ends need a pixel; with one missing the cell stays empty.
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
    case Table::Matrices:
        // Five matrices with a viewport and a fault make 22 rows: 0 to 19 for the matrices, 20 for
        // the pixel and 21 for the fault. At most two rows are added, so equal row counts also
        // mean equally many matrices.
        return static_cast<int>(4 * t.matrices.size() + (t.find(MatrixStep::Viewport) ? 1 : 0) + (t.fault ? 1 : 0));
    case Table::Vertices: return static_cast<int>(t.vertices.size());
    case Table::Edges: return static_cast<int>(t.edges.size());
    }
    return 0;
}

bool TraceTableModel::same_row(const Trace& a, const Trace& b, std::size_t r) const
{
    // Bits rather than ==, so that a NaN equals itself when unchanged, and 0 and -0, which differ
    // in the exact text, count as different.
    const auto bits = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    switch (table_) {
    case Table::Matrices:
        if (r / 4 >= a.matrices.size()) {
            // The pixel's row (its height is set apart), or the fault's.
            if (r == 4 * a.matrices.size() && a.find(MatrixStep::Viewport)) return true;
            return a.fault->message == b.fault->message;
        }
        // The step is compared too, since the label in column 0 comes from it.
        return a.matrices[r / 4].step == b.matrices[r / 4].step &&
               bits(a.matrices[r / 4].m[static_cast<int>(r % 4)], b.matrices[r / 4].m[static_cast<int>(r % 4)]);
    case Table::Vertices: {
        const VertexStages& x = a.vertices[r];
        const VertexStages& y = b.vertices[r];
        // The optional point must be present in both or in neither before its bits are compared.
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
