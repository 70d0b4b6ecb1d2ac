// SPDX-License-Identifier: MIT
// The window "Etapas": the stages of the last redraw. The world with the
// model and the camera beside the step the slider "PasoEtapa" picks (each
// factor of the viewing transformation in turn, then the device picture),
// with the factor's matrix beside it; each picture the mouse or the keyboard
// turns and zooms without touching the user's camera. Below, the "Matrices"
// pane with the matrices and the vertex and edge tables, whose picked row is
// marked in both pictures. It only shows what the core computed: the trace
// of the redraw and the step pictures drawn through the drawing code on
// canvas images.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include "app/stage_pictures.h"
#include "app/stages_view.h"
#include "model/wire_model.h"
#include "ui/stage_view_widget.h"
#include "view_settings/view_params.h"
#include "viewing/stages.h"
#include "viewing/trace.h"

class QAbstractItemModel;
class QCheckBox;
class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSlider;
class QTabWidget;
class QTableView;

namespace mirador::ui {

class TextBox;
class TraceTableModel;
class UserDialogs;

class StagesWindow : public QWidget {
public:
    // `decimal_separator` is the user's, for the tables' numbers.
    StagesWindow(UserDialogs& dialogs, const QString& decimal_separator, QWidget* parent = nullptr);

    // The redraw of `camera` on `model` that gave `trace` (ended by its fault,
    // if it has one, which `hints` explain when there is a diagnosis; without
    // a fault, `hints` are the drawing's warnings).
    // The window follows at most one redraw a frame (kFrameMilliseconds):
    // the first of a burst at once, the last at the end of its frame.
    void show_trace(const ViewParams& camera, const WireModel& model, const Trace& trace,
                    const std::vector<std::string>& hints = {});
    // A redraw that stopped before it drew anything: `failure` in Spanish
    // words, the error box's `message` and the diagnosis's `hints`.
    void show_failure_before_drawing(const QString& failure, const QString& message,
                                     const std::vector<std::string>& hints);
    // What the viewer's last redraw did, either of the two above.
    void show_redraw(const app::LastRedraw& redraw);
    // As tall as the pictures and a few rows of the tables need: the tables
    // grow with the window, and scroll.
    QSize sizeHint() const override;

    // Shows the last redraw now if it waits for the end of its frame, and
    // ends a move between two steps.
    void flush();
    static constexpr qint64 kFrameMilliseconds = 16;
    // "Reproducir": every step in turn, or, while it plays, stop.
    void play_command();
    // Moves between steps at once, without frames (also the check box
    // "Sin animación").
    void set_reduced_motion(bool reduced);
    bool moving() const { return view_.moving(); }

    // The whole window (both pictures, the tables), a narrow one (the step
    // picture over its matrix, then the tables: beside the panel and the
    // scene on a small screen), or the presentation (the narrow one with
    // larger text and lines, without the tables and the saving).
    enum class Layout { Full, Narrow, Presentation };
    void set_layout(Layout layout);
    Layout layout() const { return layout_; }
    // The least pixel size of the pictures' labels: 0 (their own size)
    // but in the presentation, where they are as large as its text.
    int label_font_size() const { return label_font_size_; }

    // The factor's matrix on the clipboard, as LaTeX or tab-separated
    // numbers, in the numbers' form shown.
    enum class MatrixCopy { Latex, Tabbed };
    void copy_factor(MatrixCopy form);
    const app::StagesView& state() const { return view_; }

    // The world picture, always the first step, and the picture of the step
    // the slider is at.
    StageViewWidget& world() { return *world_; }
    StageViewWidget& step_view() { return *step_view_; }
    // The slider's positions: the steps of the camera's projection, then
    // the device picture.
    void set_step(int position);
    int step_count() const;
    std::optional<StageStep> current_step() const;

    // The pane's tabs, 0 to 2: the matrices (four rows each, the viewport's
    // pixel row, then the fault), the vertices and the edges.
    void show_tab(int index);
    // Picks a row of a tab, as a click on it does.
    void select_row(int tab, int row);
    const QAbstractItemModel& matrix_table() const;
    const QAbstractItemModel& vertex_table() const;
    const QAbstractItemModel& edge_table() const;

    // "Guardar etapa...": the step's picture as PNG, or as SVG for a name
    // ending in ".svg", as mirador3d-render writes it for the same camera,
    // stage and observer. "Guardar traza...": the trace as JSON for a name
    // ending in ".json", else as text, as mirador3d-render writes it with
    // --format json or --format trace for the same camera. Both throw
    // Failure and leave an existing file as it was when they cannot write.
    // A step's picture is a handout: drawn at `side` x `side` (0: the
    // picture's own side; held to 16..4096) with the window's Spanish
    // labels, and the legend below it.
    static constexpr int kLeastStageSide = 16;
    static constexpr int kGreatestStageSide = 4096;
    void save_stage(const QString& file_name, int side = 0);
    void save_trace(const QString& file_name);
    void save_stage_command();
    void save_trace_command();

    // What an open exercise hides (app::StagesView::set_mask): the tables'
    // cells, an asked matrix's factor; "Guardar traza..." is off meanwhile.
    void set_mask(app::StageMask mask);

private:
    void refresh();
    // The world picture; `following` a redraw, only if the layout shows it.
    void show_world(bool following);
    void show_step();
    void end_move();
    void follow_motion();
    void tick();
    void show_frame(const app::StageMotion& frame);
    void sync_slider();
    void update_pane();
    void update_number_form();
    void update_selection();
    void fit_number_columns();

    UserDialogs& dialogs_;
    // The state of "Etapas" and what it shows.
    app::StagesView view_;
    StageViewWidget* world_;
    StageViewWidget* step_view_;
    QSlider* step_;
    TextBox* step_caption_;
    TextBox* factor_;
    TextBox* status_;
    QCheckBox* exact_;

    QTabWidget* pane_;
    struct Pending {
        ViewParams camera;
        std::shared_ptr<const WireModel> model;
        std::shared_ptr<const Trace> trace;
        std::vector<std::string> hints;
    };
    std::optional<Pending> pending_;
    QTimer refresh_timer_;
    // The steady observers of the pictures' views of the last redraw.
    app::SteadyObservers observers_;
    // The positions of the move whose frames are drawn.
    std::optional<std::pair<int, int>> move_;
    QTimer motion_timer_;
    QElapsedTimer clock_;
    QPushButton* play_;
    QPushButton* save_stage_;
    QPushButton* save_trace_;
    QLabel* world_title_;
    QBoxLayout* factor_row_;
    QHBoxLayout* slider_row_;
    Layout layout_ = Layout::Full;
    int label_font_size_ = 0;
    int spanned_row_ = -1;
    QCheckBox* reduced_motion_;
    QElapsedTimer last_refresh_;
    TraceTableModel* matrices_;
    // The tables show rows as they scroll into view, so a redraw of a large
    // model costs only the rows on the screen.
    TraceTableModel* vertices_;
    TraceTableModel* edges_;
    QTableView* matrix_view_;
    QTableView* vertex_view_;
    QTableView* edge_view_;
};

}  // namespace mirador::ui
