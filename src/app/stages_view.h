// SPDX-License-Identifier: MIT
// The state of "Etapas" without a face: the last redraw it follows, the step
// the slider is at (the steps of the camera's projection, then the device
// picture), rounded or exact numbers, the vertex or edge picked in the
// tables; and what to show from them: the step's caption, its factor's
// matrix, the status line, the tables' cells and what each step draws. The
// desktop's window and the page hold one each and show what it says.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/last_redraw.h"
#include "geometry/matrix.h"
#include "viewing/stages.h"

namespace mirador::app {

// How the numbers of "Etapas" are written: every digit (the shortest text
// that reads back to the same double) or rounded to four decimals, and the
// user's decimal separator.
struct TableNumbers {
    bool exact = false;
    std::string separator = ".";
};

// A number as the tables and the factor show it: exact, or rounded to four
// decimals half away from zero (trailing zeros dropped, -0 and what rounds
// to zero as 0, from 10^7 on with one digit before the point and an
// exponent of at least two digits: "1.2346e+07").
[[nodiscard]] std::string table_number(double v, const TableNumbers& numbers);
// "(x, y, z, w)", or "(x; y; z; w)" with a decimal comma.
[[nodiscard]] std::string point_text(const Vec4& p, const TableNumbers& numbers);

// The factor a step applies as the trace holds it: its name and " =" on the
// first row, the other rows under its numbers, each column right-aligned to
// its widest number; with `pixel_height`, the first row also says how a
// pixel comes from X', Y', W' on a picture that high.
[[nodiscard]] std::string factor_text(const Matrix4& m, std::string_view name, const TableNumbers& numbers,
                                      std::optional<std::int32_t> pixel_height = std::nullopt);

// A matrix to paste elsewhere, its numbers in `numbers` (a decimal comma
// stays a comma): LaTeX's bmatrix ("\\begin{bmatrix} ... \\end{bmatrix}",
// "&" between entries, "\\\\" after each row), or rows of tab-separated
// numbers, a line each.
[[nodiscard]] std::string matrix_latex(const Matrix4& m, const TableNumbers& numbers);
[[nodiscard]] std::string matrix_tabbed(const Matrix4& m, const TableNumbers& numbers);

// ---- The tables ----

// The matrices (four rows each, then the viewport's pixel row if the trace
// has a viewport matrix, then the fault's row if it ended with one), the
// vertices and the edges.
enum class StageTable { Matrices, Vertices, Edges };
[[nodiscard]] int table_rows(StageTable table, const Trace& trace);
[[nodiscard]] int table_columns(StageTable table);
[[nodiscard]] std::string table_header(StageTable table, int column, std::string_view separator);
// The row of the matrix table that is the viewport's pixel row, or -1.
[[nodiscard]] int pixel_row_index(const Trace& trace);
// What "Etapas" keeps hidden while an exercise is open: whatever would
// answer its questions (entries of an asked matrix, an asked vertex's
// coordinates at the asked stage, an asked edge's clipping, the pixels an
// asked pixel lies on). The steps not asked stay shown.
struct StageMask {
    // A matrix's entry (row and column from 1); 0 stands for every row or
    // every column.
    struct MatrixPart {
        MatrixStep step = MatrixStep::Total;
        int row = 0;
        int column = 0;
        friend bool operator==(const MatrixPart&, const MatrixPart&) = default;
    };
    // A vertex's or an edge's cell: its number and the table's column.
    struct Cell {
        std::int32_t number = 0;
        int column = 0;
        friend bool operator==(const Cell&, const Cell&) = default;
    };
    std::vector<MatrixPart> matrices;
    std::vector<Cell> vertices;
    std::vector<Cell> edges;
    // Vertices whose pixel is asked: the pixel ends of their edges.
    std::vector<std::int32_t> pixel_vertices;
    [[nodiscard]] bool empty() const
    {
        return matrices.empty() && vertices.empty() && edges.empty() && pixel_vertices.empty();
    }
    friend bool operator==(const StageMask&, const StageMask&) = default;
};
// Whether the cell is hidden by `mask`; whether any entry of the matrix is.
[[nodiscard]] bool cell_hidden(const StageMask& mask, StageTable table, const Trace& trace, int row, int column);
[[nodiscard]] bool matrix_hidden(const StageMask& mask, MatrixStep step);

// A cell's text in `numbers`; `client_height` is the picture's height that
// the pixel row counts down from. A cell `mask` hides says so instead.
[[nodiscard]] std::string table_cell(StageTable table, const Trace& trace, int row, int column,
                                     const TableNumbers& numbers, std::int32_t client_height,
                                     const StageMask* mask = nullptr);
// Whether a row shows the same in both traces, bit for bit (so that a face
// repaints only the rows that changed).
[[nodiscard]] bool same_row(StageTable table, const Trace& a, const Trace& b, int row);

// What the tables have picked: nothing, a vertex or an edge, by number. A
// vertex is marked at the ends of the edges that meet there: `ends` holds
// each such edge's number and whether the vertex is its from end.
struct StageSelection {
    enum class Kind { None, Vertex, Edge } kind = Kind::None;
    std::int32_t number = 0;
    std::vector<std::pair<std::int32_t, bool>> ends;
    friend bool operator==(const StageSelection&, const StageSelection&) = default;
};

// ---- The observers ----

// How the user turns and zooms the observer of a picture of "Etapas", the
// same in both faces: a drag turns it half a degree a pixel (to the right
// lowers the azimuth, down raises the elevation), an arrow key five degrees
// (left and up raise them), a notch of the wheel or + and - zoom by 1.2;
// the elevation stays within -89..89 and the zoom within 10^-3..10^3.
enum class ObserverKey { Left, Right, Up, Down, ZoomIn, ZoomOut };
[[nodiscard]] StageView turned(StageView view, double azimuth, double elevation);
[[nodiscard]] StageView dragged(StageView view, double dx, double dy);
[[nodiscard]] StageView keyed(StageView view, ObserverKey key);
// `notches` > 0 zooms in.
[[nodiscard]] StageView zoomed(StageView view, double notches);

// ---- Moving between steps ----

// How a move between two neighbouring steps runs: kMoveMilliseconds from one
// to the other, eased in and out; "Reproducir" holds each step for
// kHoldMilliseconds before it moves on. The faces tick at the screen's rate
// (every kTickMilliseconds at most) and draw the frame the view gives.
inline constexpr double kMoveMilliseconds = 400;
inline constexpr double kHoldMilliseconds = 900;
inline constexpr int kTickMilliseconds = 16;
// The eased share of a move after `elapsed` of `duration`: 0 at the start,
// 1 at the end, slow at both.
[[nodiscard]] double eased(double elapsed, double duration);

// A frame of a move: the picture of the step at `from` carried the share `t`
// of the way to the step at `to`, seen through the observer `t` of the way
// from the one fitted to `from` to the one fitted to `to`.
struct StageMotion {
    int from = 0;
    int to = 0;
    double t = 0;
    friend bool operator==(const StageMotion&, const StageMotion&) = default;
};

// The observer the share `t` of the way from `a` to `b`: every number of the
// camera in between (the two share a direction, so only the scale and the
// centre move).
[[nodiscard]] ViewParams observer_between(const ViewParams& a, const ViewParams& b, double t);

// ---- The view ----

class StagesView {
public:
    explicit StagesView(std::string decimal_separator = ".") { set_separator(std::move(decimal_separator)); }

    // The last redraw. A new projection keeps the device picture, or the
    // step, or the last step before it that the projection has; the first
    // redraw opens at the last step before the device picture. A redraw
    // that stopped before drawing leaves nothing to show.
    void show(const LastRedraw& redraw);
    void show(const ViewParams& camera, std::shared_ptr<const WireModel> model, std::shared_ptr<const Trace> trace,
              std::vector<std::string> hints);
    void show_stopped(StoppedBeforeDrawing stopped);

    // Whether there is a drawing to show: false before the first redraw and
    // after one that stopped before drawing.
    [[nodiscard]] bool drawn() const { return trace_ != nullptr; }
    [[nodiscard]] const ViewParams& camera() const { return camera_; }
    [[nodiscard]] const WireModel& model() const { return *model_; }
    [[nodiscard]] const Trace& trace() const { return *trace_; }
    [[nodiscard]] std::shared_ptr<const Trace> shared_trace() const { return trace_; }

    // The slider's positions: the steps of the camera's projection, then
    // the device picture.
    [[nodiscard]] const std::vector<StageStep>& steps() const { return steps_; }
    [[nodiscard]] int position_count() const { return static_cast<int>(steps_.size()) + 1; }
    [[nodiscard]] int position() const { return position_; }
    // The step at the position; empty for the device picture.
    [[nodiscard]] std::optional<StageStep> step() const;
    [[nodiscard]] std::optional<StageStep> step_at(int position) const;
    // Moves to `position`, held to the slider's range.
    void set_position(int position);
    // Moves to the step `wanted` (a StageStep's number, kStageStepCount for
    // the device picture): a step the projection has not shows the last
    // one before it; -1 keeps the position.
    void want_step(int wanted);

    void set_exact(bool exact) { numbers_.exact = exact; }
    void set_separator(std::string separator) { numbers_.separator = separator.empty() ? "." : std::move(separator); }
    [[nodiscard]] const TableNumbers& numbers() const { return numbers_; }

    // What an open exercise hides: the tables' cells (table_cell with
    // &mask()), the factor of an asked matrix (factor(), factor_matrix()),
    // and the trace, which is not saved while anything is hidden.
    void set_mask(StageMask mask) { mask_ = std::move(mask); }
    [[nodiscard]] const StageMask& mask() const { return mask_; }
    [[nodiscard]] bool trace_savable() const { return mask_.empty(); }

    // Picks the vertex or the edge at a table's row (as the tables list
    // them), or nothing.
    void pick(StageTable table, int row);
    void pick_nothing() { selection_ = {}; }
    [[nodiscard]] const StageSelection& selection() const { return selection_; }

    // "Paso 3 de 8: tras R, ...".
    [[nodiscard]] std::string caption() const;
    // The step's factor as factor_text writes it, the world step's note, or
    // nothing.
    [[nodiscard]] std::string factor() const;
    // The matrix of the step's factor (the viewport's for the device
    // picture), if the step has one.
    [[nodiscard]] std::optional<Matrix4> factor_matrix() const;
    // The status line: how the last redraw ended, and its diagnosis or its
    // warnings, a line each.
    [[nodiscard]] std::string status() const;

    // What the step at the position draws (step_stage); throws Failure when
    // it cannot be drawn. The world picture is the Camera step.
    [[nodiscard]] StepStage stage() const;
    [[nodiscard]] StepStage stage_of(StageStep step) const;
    // Why a step cannot be drawn, in words ("" when it can).
    [[nodiscard]] static std::string failure_of(const std::exception& failure);

    // Whether the move from the position `from` to the current one can be
    // shown as a deformation: a move by one, between two steps drawn the
    // same way (neither Canonical nor the device picture).
    [[nodiscard]] bool moves_from(int from) const;

    // ---- Motion ----
    // Reduced motion (the user's setting or the platform's): moves and
    // "Reproducir" go from step to step at once, without frames between.
    void set_reduced_motion(bool reduced);
    [[nodiscard]] bool reduced_motion() const { return reduced_motion_; }
    // The slider moved to `position` at `now` (milliseconds on any steady
    // clock). The view is at the new step at once (position() says so); a
    // move by one between two steps drawn the same way (moves_from) runs as
    // frames until its end, unless motion is reduced.
    void move_to(int position, double now);
    // "Reproducir": every step in turn from the first (the world) to the
    // device picture, each held, then it stops there. Again while playing
    // stops it where it is.
    void play(double now);
    void stop();
    // Ends the move under way at its step; "Reproducir" goes on.
    void end_move() { motion_.reset(); }
    [[nodiscard]] bool playing() const { return playing_; }
    // Whether a move runs or "Reproducir" plays: the face keeps ticking.
    [[nodiscard]] bool moving() const { return motion_.has_value() || playing_; }
    // The frame to draw at `now`, or nothing when the step itself is shown
    // (the move has ended). Playing, a step held long enough moves on: the
    // position changes here.
    std::optional<StageMotion> tick(double now);

private:
    void start_move(int from, double now);

    TableNumbers numbers_;
    StageMask mask_;
    ViewParams camera_;
    std::shared_ptr<const WireModel> model_;
    std::shared_ptr<const Trace> trace_;
    std::vector<std::string> hints_;
    std::optional<StoppedBeforeDrawing> stopped_;
    bool shown_once_ = false;
    std::vector<StageStep> steps_;
    int position_ = 0;
    StageSelection selection_;
    bool reduced_motion_ = false;
    bool playing_ = false;
    // The move under way: from which position, since when.
    std::optional<std::pair<int, double>> motion_;
    double held_since_ = 0;
};

}  // namespace mirador::app
