// SPDX-License-Identifier: MIT
// The window "Etapas": the stages of the last redraw. The world with the
// model and the camera, and the canonical volume with the normalized model,
// side by side, each of which the mouse turns (drag), zooms (wheel) and
// resets (double click) without touching the user's camera; and the
// "Matrices" pane with the matrices and the vertex and edge tables. It only
// shows what the core computed: the trace of the redraw and the stage
// pictures drawn through the drawing code on canvas images.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QWidget>

#include "canvas/image.h"
#include "model/wire_model.h"
#include "view_settings/view_params.h"
#include "viewing/stages.h"
#include "viewing/trace.h"

class QAbstractItemModel;
class QLabel;
class QTabWidget;
class QTableView;

namespace mirador::ui {

// One stage picture that the mouse turns and zooms.
class StageViewWidget : public QWidget {
public:
    static constexpr int kSide = 240;

    StageViewWidget(const QString& object_name, StageView start, bool fit_canonical, QWidget* parent);

    // New segments; the view stays where the mouse left it.
    void set_segments(std::vector<StageSegment> segments, QString failure);
    const StageView& view() const { return view_; }
    // The picture as last drawn, for tests and screenshots.
    const Image& picture() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void render();

    StageView start_;
    StageView view_;
    bool fit_canonical_;
    std::vector<StageSegment> segments_;
    QString failure_;
    Image image_;
    QImage shown_;  // image_ in screen colours, converted once per drawing
    QPoint last_;
};

class TraceTableModel;

class StagesWindow : public QWidget {
public:
    explicit StagesWindow(QWidget* parent = nullptr);

    // The redraw of `camera` on `model` that gave `trace` (ended by its fault,
    // if it has one, which `hints` explain when there is a diagnosis; without
    // a fault, `hints` are the drawing's warnings).
    void show_trace(const ViewParams& camera, const WireModel& model, const Trace& trace,
                    const std::vector<std::string>& hints = {});
    // A redraw that stopped before it drew anything: `failure` in Spanish
    // words, the error box's `message` and the diagnosis's `hints`.
    void show_failure_before_drawing(const QString& failure, const QString& message,
                                     const std::vector<std::string>& hints);

    StageViewWidget& world() { return *world_; }
    StageViewWidget& normalized() { return *normalized_; }
    // The pane's tabs, 0 to 2: the matrices (four rows each, then the
    // fault), the vertices and the edges.
    void show_tab(int index);
    const QAbstractItemModel& matrix_table() const;
    const QAbstractItemModel& vertex_table() const;
    const QAbstractItemModel& edge_table() const;

private:
    StageViewWidget* world_;
    StageViewWidget* normalized_;
    QLabel* status_;
    void update_pane();

    QTabWidget* pane_;
    std::shared_ptr<const Trace> trace_;
    TraceTableModel* matrices_;
    // The tables show rows as they scroll into view, so a redraw of a large
    // model costs only the rows on the screen.
    TraceTableModel* vertices_;
    TraceTableModel* edges_;
};

}  // namespace mirador::ui
