// SPDX-License-Identifier: MIT
#include "app/stages_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/texts.h"
#include "core/failure.h"
#include "core/report.h"
#include "diagnosis/diagnosis.h"
#include "viewing/trace_text.h"
#include "viewing/steps.h"

namespace mirador::app {

namespace {

// A number rounded to four places, half away from zero, from its exact
// digits: in the fixed form, or with one digit before the point and an
// exponent of at least two digits ("1.2346e+07"); trailing zeros are cut.
std::string rounded_number(double v, bool scientific)
{
    // Sixty places hold every digit that decides the rounding: a double
    // that is not halfway between two texts is farther from halfway than
    // 10^-60 at every magnitude these forms are used for.
    char text[512];
    // The digits are taken from the magnitude, and the sign is put back at the end, which makes
    // ties round away from zero on both sides. The fixed form is asked for only below 1e7, so at
    // most seven whole digits precede the sixty places and the buffer is ample.
    const int length = std::snprintf(text, sizeof text, scientific ? "%.60e" : "%.60f", std::fabs(v));
    int exponent = 0;
    int end = length;
    if (scientific) {
        const char* e = static_cast<const char*>(std::memchr(text, 'e', static_cast<std::size_t>(length)));
        end = static_cast<int>(e - text);
        // The mantissa ends at the 'e', and atoi reads the signed exponent behind it, so "e+07"
        // gives 7.
        exponent = std::atoi(e + 1);
    }
    // The point is whatever the C library's locale writes after the whole
    // digits ("." or ","): the first character that is not a digit.
    int point = 0;
    while (point < end && text[point] >= '0' && text[point] <= '9') ++point;
    if (point + 5 >= length) return number_text(v, NumberForm::Shortest);  // never: 60 places follow
    // The digits before the point and four after it, one place in front
    // for a carry.
    char digits[512];
    // The buffer holds a spare '0', the whole digits and four decimals, without the point. For
    // 12.34567 it is "0123456", with count 7.
    digits[0] = '0';
    std::memcpy(digits + 1, text, static_cast<std::size_t>(point));
    std::memcpy(digits + 1 + point, text + point + 1, 4);
    int count = point + 5;  // digits[0, count)
    // This is the fifth decimal, the first one cut. For 12.34567 it is '7', so "0123456" becomes
    // "0123457" and the result is "12.3457".
    if (text[point + 5] >= '5') {
        // Nines turn to zeros while the carry moves left. The spare '0' in front is not a nine, so
        // the loop ends there at the latest and never leaves the buffer.
        int i = count;
        while (digits[i - 1] == '9') digits[--i] = '0';
        ++digits[i - 1];
    }
    // Only the spare place is dropped when no carry reached it. The whole digit of 0.5 stays,
    // since its buffer "005000" starts with two zeros.
    const char* first = digits[0] == '0' ? digits + 1 : digits;
    const int used = static_cast<int>(digits + count - first);
    int whole = used - 4;
    // The last digit can be dropped without loss, because a carry that adds a whole digit leaves
    // zeros behind it: "100000" becomes "10000", read as 1.0000 with the exponent one higher.
    if (scientific && whole > 1) {  // 9.99995e+07 became 10.0000e+07
        --count;
        whole = 1;
        ++exponent;
    }
    std::string out;
    out.reserve(static_cast<std::size_t>(whole) + 12);
    if (v < 0) out.push_back('-');
    out.append(first, static_cast<std::size_t>(whole));
    const char* fraction = first + whole;
    // Counted again from count, which the exponent form may just have shortened, so it is four in
    // both forms before the zeros are cut.
    int places = static_cast<int>(digits + count - fraction);
    while (places > 0 && fraction[places - 1] == '0') --places;
    if (places > 0) {
        // A plain point is written whatever the locale uses, because table_number looks for '.' to
        // put its own separator in.
        out.push_back('.');
        out.append(fraction, static_cast<std::size_t>(places));
    }
    if (scientific) {
        char e[16];
        std::snprintf(e, sizeof e, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        out += e;
    }
    return out;
}

}  // namespace

std::string table_number(double v, const TableNumbers& numbers)
{
    std::string out;
    // Infinities and NaN have no digits to round, so they take the shortest form even when rounded
    // numbers are asked for.
    if (numbers.exact || !std::isfinite(v)) {
        out = number_text(v, NumberForm::Shortest);
    } else if (std::fabs(v) < 5e-5) {
        out = "0";  // -0 and what rounds to zero
    } else {
        // The form is chosen from the value before rounding, so 9999999.99996 stays in the fixed
        // form and carries to "10000000", while 1e7 itself is written "1e+07".
        out = rounded_number(v, std::fabs(v) >= 1e7);
        if (out == "-0") out = "0";
    }
    // This runs for exact and rounded numbers alike. One replacement is enough, as a number has at
    // most one point.
    if (numbers.separator != ".") {
        if (const std::size_t point = out.find('.'); point != std::string::npos) out.replace(point, 1, numbers.separator);
    }
    return out;
}

std::string point_text(const Vec4& p, const TableNumbers& numbers)
{
    // With a decimal comma the coordinates are set apart by semicolons.
    const std::string between = numbers.separator == "," ? "; " : ", ";
    // The four homogeneous coordinates are printed as they stand, with no division by w.
    return "(" + table_number(p.x, numbers) + between + table_number(p.y, numbers) + between +
           table_number(p.z, numbers) + between + table_number(p.w, numbers) + ")";
}

std::string factor_text(const Matrix4& m, std::string_view name, const TableNumbers& numbers,
                        std::optional<std::int32_t> pixel_height)
{
    // Two passes are needed: every cell is formatted first so that each column's widest text is
    // known, then the rows are written with the cells padded on the left. In a column holding "1"
    // and "-0.5", the "1" gets three extra spaces.
    std::string cells[4][4];
    std::size_t widths[4] = {};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            cells[r][c] = table_number(m[r][static_cast<std::size_t>(c)], numbers);
            widths[c] = std::max(widths[c], cells[r][c].size());
        }
    }
    const std::string head = std::string(name) + " =";
    std::string out;
    for (int r = 0; r < 4; ++r) {
        // The name stands on the first row only, and the others are indented by its length so that
        // the columns line up. The last row ends without a line break.
        out += r == 0 ? head : std::string(head.size(), ' ');
        for (int c = 0; c < 4; ++c) out += " " + std::string(widths[c] - cells[r][c].size(), ' ') + cells[r][c];
        if (r == 0 && pixel_height) out += device_pixel_formula(*pixel_height);
        if (r < 3) out += "\n";
    }
    return out;
}

std::string matrix_latex(const Matrix4& m, const TableNumbers& numbers)
{
    std::string out = "\\begin{bmatrix}\n";
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            out += (c ? " & " : "") + table_number(m[r][static_cast<std::size_t>(c)], numbers);
        }
        // The row separator goes between rows only, so the fourth row ends with a bare line break.
        out += r < 3 ? " \\\\\n" : "\n";
    }
    return out + "\\end{bmatrix}\n";
}

std::string matrix_tabbed(const Matrix4& m, const TableNumbers& numbers)
{
    std::string out;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) out += (c ? "\t" : "") + table_number(m[r][static_cast<std::size_t>(c)], numbers);
        // Each row ends with a line break, the last one too, unlike the text of factor_text.
        out += "\n";
    }
    return out;
}

// ---- The tables ----

int pixel_row_index(const Trace& trace)
{
    // The row exists only once the viewport matrix was traced. It comes right after the four rows
    // of each matrix, so five matrices put it at row 20. The -1 matches no real row.
    if (!trace.find(MatrixStep::Viewport)) return -1;
    return static_cast<int>(4 * trace.matrices.size());
}

int table_rows(StageTable table, const Trace& t)
{
    switch (table) {
    case StageTable::Matrices:
        // The order of rows is matrices, pixel row, fault row, and table_cell and same_row rely on
        // it. Three matrices without the viewport and a fault give 13 rows, the fault at row 12.
        return static_cast<int>(4 * t.matrices.size() + (t.find(MatrixStep::Viewport) ? 1 : 0) + (t.fault ? 1 : 0));
    case StageTable::Vertices: return static_cast<int>(t.vertices.size());
    case StageTable::Edges: return static_cast<int>(t.edges.size());
    }
    return 0;
}

int table_columns(StageTable table) { return table == StageTable::Edges ? 6 : table == StageTable::Vertices ? 4 : 5; }

std::string table_header(StageTable table, int column, std::string_view separator)
{
    const auto at = static_cast<std::size_t>(column);
    switch (table) {
    case StageTable::Matrices: return matrix_headers().at(at);
    case StageTable::Vertices: return vertex_headers(separator).at(at);
    case StageTable::Edges: return edge_headers().at(at);
    }
    return {};
}

bool matrix_hidden(const StageMask& mask, MatrixStep step)
{
    // One masked cell is enough to count the whole matrix as hidden. factor() and factor_matrix()
    // use this to withhold all of it, whereas cell_hidden decides cell by cell.
    return std::any_of(mask.matrices.begin(), mask.matrices.end(),
                       [&](const StageMask::MatrixPart& part) { return part.step == step; });
}

bool cell_hidden(const StageMask& mask, StageTable table, const Trace& trace, int row_number, int column)
{
    if (row_number < 0 || row_number >= table_rows(table, trace)) return false;
    const auto row = static_cast<std::size_t>(row_number);
    // Vertices and edges are masked by their own number, not by their row in the table.
    const auto has = [&](const std::vector<StageMask::Cell>& cells, std::int32_t number) {
        return std::find(cells.begin(), cells.end(), StageMask::Cell{number, column}) != cells.end();
    };
    switch (table) {
    case StageTable::Matrices: {
        // The formula in column 0 and the pixel and fault rows below the matrices are never
        // hidden.
        if (column < 1 || row / 4 >= trace.matrices.size()) return false;
        const MatrixStep step = trace.matrices[row / 4].step;
        // Mask rows and columns count from 1, and 0 stands for all of them. Table row 6 is row 3
        // of the second matrix; the table's columns 1 to 4 already match the matrix's.
        const int r = static_cast<int>(row % 4) + 1;
        return std::any_of(mask.matrices.begin(), mask.matrices.end(), [&](const StageMask::MatrixPart& part) {
            return part.step == step && (part.row == 0 || part.row == r) && (part.column == 0 || part.column == column);
        });
    }
    case StageTable::Vertices: return has(mask.vertices, trace.vertices[row].number);
    case StageTable::Edges: {
        const EdgeOutcome& o = trace.edges[row].outcome;
        // An edge's pixel column shows the pixels of both its ends, so it is hidden as soon as
        // either vertex has its pixel masked; otherwise the answer could be read here.
        if (column == 5 && std::any_of(mask.pixel_vertices.begin(), mask.pixel_vertices.end(),
                                       [&](std::int32_t v) { return v == o.from || v == o.to; })) {
            return true;
        }
        return has(mask.edges, o.number);
    }
    }
    return false;
}

std::string table_cell(StageTable table, const Trace& trace, int row_number, int column, const TableNumbers& numbers,
                       std::int32_t client_height, const StageMask* mask)
{
    // The mask is asked before any value is formatted; a null mask shows everything. The row must
    // lie within table_rows, since the vertex and edge rows below are indexed without a check.
    if (mask != nullptr && cell_hidden(*mask, table, trace, row_number, column)) return exercise_texts().hidden;
    const auto row = static_cast<std::size_t>(row_number);
    if (table == StageTable::Matrices) {
        // This test has to come before the fault's, because the pixel row also lies beyond the
        // last matrix and would be taken for the fault row.
        if (row_number == pixel_row_index(trace)) {
            // The pixel of a point from the viewport matrix's X', Y', W':
            // the row is counted down from the top of the picture.
            const PixelRowTexts texts = pixel_row(client_height);
            switch (column) {
            case 0: return texts.name;
            case 1: return texts.column;
            case 2: return texts.row;
            default: return {};
            }
        }
        if (row / 4 >= trace.matrices.size()) {  // the fault's row
            if (!trace.fault) return {};
            return column == 0 ? fault_row_label() : column == 1 ? fault_in_words(*trace.fault) : std::string();
        }
        const TracedMatrix& m = trace.matrices[row / 4];
        // The formula labels the first of the matrix's four rows, and the other three leave the
        // column empty.
        if (column == 0) return row % 4 == 0 ? std::string(step_row(m.step).formula) : std::string();
        return table_number(m.m[static_cast<int>(row % 4)][static_cast<std::size_t>(column - 1)], numbers);
    }
    if (table == StageTable::Vertices) {
        const VertexStages& v = trace.vertices[row];
        switch (column) {
        case 0: return std::to_string(v.number);
        case 1: return point_text(v.world, numbers);
        case 2: return v.view_reference ? point_text(*v.view_reference, numbers) : "-";
        default: return point_text(v.normalized, numbers);
        }
    }
    const TracedEdge& e = trace.edges[row];
    const EdgeOutcome& o = e.outcome;
    switch (column) {
    case 0: return std::to_string(o.number);
    case 1: return std::to_string(o.from) + "-" + std::to_string(o.to);
    case 2: return edge_result(o);
    // The two clip parameters are shown only for edges that were kept whole or clipped. With any
    // other fate the cells stay empty.
    case 3:
    case 4:
        // The plane that moved the end, if one did.
        if (o.fate != EdgeFate::Inside && o.fate != EdgeFate::Clipped) return {};
        return column == 3 ? clip_end(table_number(o.clip.t_enter, numbers), o.clip.enter_by)
                           : clip_end(table_number(o.clip.t_leave, numbers), o.clip.leave_by);
    default:
        // An arrow needs both ends, so one missing pixel empties the cell.
        if (!e.from_pixel || !e.to_pixel) return {};
        return "(" + std::to_string(e.from_pixel->x) + ", " + std::to_string(e.from_pixel->y) + ") → (" +
               std::to_string(e.to_pixel->x) + ", " + std::to_string(e.to_pixel->y) + ")";
    }
}

bool same_row(StageTable table, const Trace& a, const Trace& b, int row_number)
{
    const auto r = static_cast<std::size_t>(row_number);
    // Comparing bytes rather than values makes a NaN equal to an identical NaN and tells 0 from
    // -0. It suits only types without padding, whose bytes would be arbitrary.
    const auto bits = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    switch (table) {
    case StageTable::Matrices:
        if (r / 4 >= a.matrices.size() || r / 4 >= b.matrices.size()) {
            // The pixel's row (its height is set apart), or the fault's.
            if (row_number == pixel_row_index(a) && row_number == pixel_row_index(b)) return true;
            return a.fault.has_value() == b.fault.has_value() && (!a.fault || a.fault->message == b.fault->message);
        }
        // The step is compared as well as the numbers, because the same row can belong to a
        // different matrix in the other trace.
        return a.matrices[r / 4].step == b.matrices[r / 4].step &&
               bits(a.matrices[r / 4].m[static_cast<int>(r % 4)], b.matrices[r / 4].m[static_cast<int>(r % 4)]);
    case StageTable::Vertices: {
        // Rows are not checked against the sizes for vertices and edges, so the caller must pass
        // one that both traces have.
        const VertexStages& x = a.vertices[r];
        const VertexStages& y = b.vertices[r];
        // Presence is compared before content, so y's view reference is read only when x has one
        // and y is known to have one too.
        return x.number == y.number && bits(x.world, y.world) && bits(x.normalized, y.normalized) &&
               x.view_reference.has_value() == y.view_reference.has_value() &&
               (!x.view_reference || bits(*x.view_reference, *y.view_reference));
    }
    case StageTable::Edges: {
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

// ---- The observers ----

StageView turned(StageView view, double azimuth, double elevation)
{
    view.azimuth += azimuth;
    // The elevation stops one degree short of straight up or down: 87 turned by 5 gives 89. The
    // azimuth is not wrapped and may grow past a full turn.
    view.elevation = std::clamp(view.elevation + elevation, -89.0, 89.0);
    return view;
}

// Each unit dragged turns half a degree. Dragging 40 to the right lowers the azimuth by 20, and
// dragging 40 down raises the elevation by 20.
StageView dragged(StageView view, double dx, double dy) { return turned(view, -dx * 0.5, dy * 0.5); }

StageView keyed(StageView view, ObserverKey key)
{
    switch (key) {
    // One key press equals a drag of ten units: Left does what dragging ten to the left does, and
    // Up what dragging ten down does.
    case ObserverKey::Left: return turned(view, 5, 0);
    case ObserverKey::Right: return turned(view, -5, 0);
    case ObserverKey::Up: return turned(view, 0, 5);
    case ObserverKey::Down: return turned(view, 0, -5);
    case ObserverKey::ZoomIn: return zoomed(view, 1);
    case ObserverKey::ZoomOut: return zoomed(view, -1);
    }
    return view;
}

StageView zoomed(StageView view, double notches)
{
    // Zoom steps multiply, so two notches from 1 give 1.44 and two notches back return to 1,
    // unless a limit was met on the way.
    view.zoom = std::clamp(view.zoom * std::pow(1.2, notches), 1e-3, 1e3);
    return view;
}

// ---- Moving between steps ----

double eased(double elapsed, double duration)
{
    // The negated comparisons also catch NaN, which counts as a finished move. tick() ends a move
    // only when it sees 1, so a zero duration or a NaN time cannot leave it running.
    if (!(duration > 0) || !(elapsed < duration)) return 1;
    if (!(elapsed > 0)) return 0;
    const double x = elapsed / duration;
    // Two parabolas that meet at one half, slow at both ends: a quarter of the time gives 0.125 of
    // the way, three quarters give 0.875.
    return x < 0.5 ? 2 * x * x : 1 - 2 * (1 - x) * (1 - x);
}

ViewParams observer_between(const ViewParams& a, const ViewParams& b, double t)
{
    // At the end the target value is returned as it is, because x + (y - x) can differ from y in
    // the last bits and the move must end exactly on b.
    const auto mix = [t](double x, double y) { return t >= 1 ? y : x + (y - x) * t; };
    const auto mix3 = [&](const Vec3& x, const Vec3& y) { return Vec3{mix(x.x, y.x), mix(x.y, y.y), mix(x.z, y.z)}; };
    // Whatever is not mixed below is taken from b for the whole move.
    ViewParams out = b;
    out.vrp = mix3(a.vrp, b.vrp);
    out.prp = mix3(a.prp, b.prp);
    out.vpn = mix3(a.vpn, b.vpn);
    out.vup = mix3(a.vup, b.vup);
    out.window = {mix(a.window.u_min, b.window.u_min), mix(a.window.u_max, b.window.u_max),
                  mix(a.window.v_min, b.window.v_min), mix(a.window.v_max, b.window.v_max)};
    out.planes = {mix(a.planes.front, b.planes.front), mix(a.planes.back, b.planes.back)};
    return out;
}

void StagesView::set_reduced_motion(bool reduced)
{
    reduced_motion_ = reduced;
    // position_ already holds the destination, so dropping the motion simply shows the step that
    // was being moved to.
    if (reduced) motion_.reset();
}

void StagesView::start_move(int from, double now)
{
    motion_.reset();
    // position_ must already be the new one, since moves_from compares it with `from`. The old
    // motion is dropped first so that it does not go on when the new change is not animated.
    if (!reduced_motion_ && moves_from(from)) motion_ = std::make_pair(from, now);
}

void StagesView::move_to(int position, double now)
{
    const int from = position_;
    set_position(position);
    // The comparison uses the clamped position: asking for a place beyond the end while standing
    // on the last one changes nothing and leaves a running move alone.
    if (position_ == from) return;
    start_move(from, now);
}

void StagesView::play(double now)
{
    // The same call starts and stops. Starting goes back to position 0 without a move and begins
    // its hold at `now`.
    if (playing_) {
        stop();
        return;
    }
    if (!drawn()) return;
    playing_ = true;
    motion_.reset();
    position_ = 0;
    held_since_ = now;
}

void StagesView::stop()
{
    playing_ = false;
    // The position stays where it is, so stopping in mid-move lands on the step it was heading
    // for.
    motion_.reset();
}

std::optional<StageMotion> StagesView::tick(double now)
{
    if (!drawn()) {
        stop();
        return std::nullopt;
    }
    if (motion_) {
        const auto [from, since] = *motion_;
        const double t = eased(now - since, kMoveMilliseconds);
        if (t < 1) return StageMotion{from, position_, t};
        motion_.reset();
        // The hold is counted from the end of the move, so the time spent moving does not shorten
        // how long the step is shown.
        held_since_ = now;
    }
    // With reduced motion the time a move would take is added to the hold, which keeps the
    // playback at the same pace.
    if (playing_ && now - held_since_ >= (reduced_motion_ ? kHoldMilliseconds + kMoveMilliseconds : kHoldMilliseconds)) {
        if (position_ + 1 >= position_count()) {
            playing_ = false;
        } else {
            const int from = position_;
            ++position_;
            start_move(from, now);
            // This matters when start_move made no motion: the new step's hold begins now. After a
            // move it is set again when the move ends.
            held_since_ = now;
            // The move's first frame is returned at once. An empty result would show the
            // destination for a moment before the move began.
            if (motion_) return StageMotion{from, position_, 0};
        }
    }
    return std::nullopt;
}

// ---- The view ----

void StagesView::show(const LastRedraw& redraw)
{
    if (redraw.stopped) {
        show_stopped(*redraw.stopped);
        return;
    }
    // The model and the trace are copied into shared objects of the view's own, so it does not
    // depend on `redraw` after the call.
    show(redraw.params, std::make_shared<const WireModel>(redraw.model), std::make_shared<const Trace>(redraw.trace),
         redraw.hints);
}

void StagesView::show_stopped(StoppedBeforeDrawing stopped)
{
    stopped_ = std::move(stopped);
    // Steps and position are kept, so the next successful redraw with the same projection opens
    // where the user was.
    stop();
    trace_.reset();
    model_.reset();
    hints_.clear();
    selection_ = {};
}

void StagesView::show(const ViewParams& camera, std::shared_ptr<const WireModel> model,
                      std::shared_ptr<const Trace> trace, std::vector<std::string> hints)
{
    stopped_.reset();
    camera_ = camera;
    model_ = std::move(model);
    trace_ = std::move(trace);
    hints_ = std::move(hints);
    std::vector<StageStep> steps = stage_steps(camera_.projection);
    // With an unchanged list of steps nothing here runs, so position and motion survive ordinary
    // redraws.
    if (steps != steps_ || !shown_once_) {
        // A new projection keeps the device picture, or the step, or the
        // last one before it that the projection has; the first time opens
        // at the last step before the device picture.
        const std::optional<StageStep> was = shown_once_ ? step() : std::nullopt;
        // An empty step after the first showing means that the position was one past the last
        // step, the device picture. This must be worked out before steps_ is replaced, because
        // step() reads it.
        const bool device = shown_once_ && !was;
        const int last = static_cast<int>(steps.size());
        // The search goes back from the last step to the first one not later than the old step,
        // which relies on the list being in ascending order. If all are later it stays at 0.
        int at = last - 1;
        if (device) {
            at = last;
        } else if (was) {
            while (at > 0 && steps[static_cast<std::size_t>(at)] > *was) --at;
        }
        steps_ = std::move(steps);
        position_ = at;
        // A move between steps of the other projection has nothing to show.
        motion_.reset();
        shown_once_ = true;
    }
}

std::optional<StageStep> StagesView::step_at(int position) const
{
    // The position equal to the number of steps is valid but has no step: it is the device
    // picture, and callers tell it by the empty result.
    if (position < 0 || static_cast<std::size_t>(position) >= steps_.size()) return std::nullopt;
    return steps_[static_cast<std::size_t>(position)];
}

std::optional<StageStep> StagesView::step() const { return step_at(position_); }

// The upper limit is the size itself, not size - 1, so that the device picture can be reached.
void StagesView::set_position(int position) { position_ = std::clamp(position, 0, static_cast<int>(steps_.size())); }

void StagesView::want_step(int wanted)
{
    // A negative number means no wish and changes nothing; kStageStepCount or more asks for the
    // device picture. Others are step values, not positions, and a step the projection lacks falls
    // back to the last earlier one.
    if (wanted < 0) return;
    const int last = static_cast<int>(steps_.size());
    if (wanted >= kStageStepCount) {
        position_ = last;
        return;
    }
    int at = last - 1;
    while (at > 0 && static_cast<int>(steps_[static_cast<std::size_t>(at)]) > wanted) --at;
    // With no steps yet the search starts at -1, and this brings it back to 0.
    position_ = std::max(at, 0);
}

void StagesView::pick(StageTable table, int row)
{
    // Cleared before any check, so picking a matrix row or a row out of range leaves nothing
    // selected.
    selection_ = {};
    if (!trace_ || row < 0) return;
    const auto at = static_cast<std::size_t>(row);
    if (table == StageTable::Vertices && at < trace_->vertices.size()) {
        selection_.kind = StageSelection::Kind::Vertex;
        selection_.number = trace_->vertices[at].number;
        // The count is limited to the capacity before it bounds the loop over the model's edges.
        const int edges = std::clamp<std::int32_t>(model_->edge_count, 0, kMaxEdges);
        for (int i = 0; i < edges; ++i) {
            const Edge e = model_->edges[static_cast<std::size_t>(i)];
            // Edges are numbered from 1 here, hence i + 1. The flag is true for the edge's start,
            // and an edge from the vertex to itself is listed twice.
            if (e.from == selection_.number) selection_.ends.push_back({i + 1, true});
            if (e.to == selection_.number) selection_.ends.push_back({i + 1, false});
        }
    } else if (table == StageTable::Edges && at < trace_->edges.size()) {
        selection_.kind = StageSelection::Kind::Edge;
        selection_.number = trace_->edges[at].outcome.number;
    }
}

std::string StagesView::caption() const
{
    if (!drawn()) return {};
    return step_caption(position_, position_count(), step(), camera_.projection);
}

std::string StagesView::factor() const
{
    if (!drawn()) return {};
    const std::optional<StageStep> s = step();
    // No step means the device picture, whose factor is the viewport matrix with the pixel formula
    // added on its first row.
    if (!s) {
        const Matrix4* m = trace_->find(MatrixStep::Viewport);
        if (m != nullptr && matrix_hidden(mask_, MatrixStep::Viewport)) {
            return hidden_factor(step_row(MatrixStep::Viewport).formula);
        }
        return m ? factor_text(*m, step_row(MatrixStep::Viewport).formula, numbers_, camera_.viewport.y_max)
                 : std::string();
    }
    const StageStepRow& row = stage_step_row(*s);
    if (!row.matrix) return no_factor_yet();
    const Matrix4* m = trace_->find(*row.matrix);
    if (m != nullptr && matrix_hidden(mask_, *row.matrix)) return hidden_factor(row.factor());
    // A matrix that the trace does not hold gives an empty text, which differs from the message
    // for a step that has no matrix.
    return m ? factor_text(*m, row.factor(), numbers_) : std::string();
}

std::optional<Matrix4> StagesView::factor_matrix() const
{
    if (!drawn()) return std::nullopt;
    const std::optional<StageStep> s = step();
    const Matrix4* m = nullptr;
    if (!s) {
        m = trace_->find(MatrixStep::Viewport);
    } else if (const StageStepRow& row = stage_step_row(*s); row.matrix) {
        m = trace_->find(*row.matrix);
    }
    if (m == nullptr) return std::nullopt;
    for (const TracedMatrix& traced : trace_->matrices) {
        // The matrix is recognised by its address among the traced ones, which gives the step the
        // mask is asked about. A partly masked matrix is withheld whole, as in factor().
        if (&traced.m == m && matrix_hidden(mask_, traced.step)) return std::nullopt;
    }
    return *m;
}

std::string StagesView::status() const
{
    std::string out;
    // A stop before drawing comes first, as it leaves no trace to report on. After that the
    // trace's fault decides whether the hints are written as details of a failure or as warnings.
    if (stopped_) {
        out = stopped_before_drawing_status(stopped_->in_words, report_text(stopped_->message));
        for (const std::string& hint : stopped_->hints) out += "\n" + detail_line(hint);
        return out;
    }
    if (!drawn()) return out;
    const Trace& t = *trace_;
    if (t.fault) {
        out = stopped_status(fault_in_words(*t.fault), report_text(t.fault->message),
                             step_label(t.fault->site, Language::Spanish));
        for (const std::string& hint : hints_) out += "\n" + detail_line(hint);
    } else {
        out = complete_status(t.vertices.size(), t.edges.size());
        // A drawing without a fault comes with its warnings.
        for (const std::string& hint : hints_) out += "\n" + warning_line(hint);
    }
    return out;
}

StepStage StagesView::stage_of(StageStep s) const
{
    if (!drawn()) throw Failure("the redraw ended before this step");
    return step_stage(s, camera_, *model_, *trace_);
}

StepStage StagesView::stage() const
{
    const std::optional<StageStep> s = step();
    if (!s) throw Failure("the device picture is not a step");
    return stage_of(*s);
}

std::string StagesView::failure_of(const std::exception& failure) { return failure_in_words(failure); }

bool StagesView::moves_from(int from) const
{
    const std::optional<StageStep> before = step_at(from);
    const std::optional<StageStep> now = step();
    // Only neighbouring steps are animated, and none to or from the canonical one. The device
    // picture has no step, so it is excluded by the empty optional.
    return drawn() && before && now && std::abs(from - position_) == 1 && *before != StageStep::Canonical &&
           *now != StageStep::Canonical;
}

}  // namespace mirador::app
