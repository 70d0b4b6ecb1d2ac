// SPDX-License-Identifier: MIT
// One picture of "Etapas": a step of the pipeline, drawn through the drawing
// code on a canvas image with its labels beside their points, or the device
// picture of the last redraw shown with its y flip. The mouse turns (drag),
// zooms (wheel) and resets (double click) a step's observer without touching
// the user's camera; the arrow keys and + and - do the same from the
// keyboard. A vertex or an edge picked in the tables is marked on top.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QImage>
#include <QRegion>
#include <QWidget>

#include "app/stages_view.h"
#include "canvas/image.h"
#include "viewing/stages.h"

namespace mirador::ui {

// What the tables have picked (app/stages_view).
using StageSelection = app::StageSelection;

class StageViewWidget : public QWidget {
public:
    // The least side of a picture; it grows with the window, square.
    static constexpr int kLeastSide = 240;

    StageViewWidget(const QString& object_name, StageView start, QWidget* parent);

    // A step picture; the view stays where the mouse left it. `failure`, if
    // not empty, says why the step cannot be drawn.
    // `observer`, if given, replaces the one fitted to the stage (a move
    // between two steps keeps one observer).
    void set_stage(StepStage stage, Projection projection, QString failure,
                   std::optional<ViewParams> observer = std::nullopt);
    // The device picture: the trace's pixels on a picture of the viewport's
    // size, shown scaled to the widget.
    void set_device(const Trace& trace, DeviceViewport viewport);
    void set_selection(StageSelection selection);
    const StageSelection& selection() const { return selection_; }
    // The pixels the selection rings: a picked vertex's ends of its edges,
    // or where the clipper cut a picked edge (t-enter and t-leave).
    std::vector<Pixel> marked_points() const;

    bool shows_device() const { return device_; }
    const StageView& view() const { return view_; }
    // The picture as last drawn, for tests, screenshots and saving: the step
    // at side() x side(), or the device picture at the viewport's size.
    const Image& picture() const { return image_; }
    // What the step was drawn through and what it drew.
    const ViewParams& observer() const { return observer_; }
    const std::vector<StageLine>& lines() const { return lines_; }
    const std::vector<PlacedLabel>& placed_labels() const { return placed_; }
    const StepStage& stage() const { return stage_; }
    Projection projection() const { return projection_; }
    // The side of the square the step is drawn on: the widget's smaller
    // side, at least kLeastSide.
    int side() const { return side_; }
    // Lines as wide as this many pixels (1, or 2 and more for a projector).
    void set_line_width(int width);
    int line_width() const { return line_width_; }
    QSize sizeHint() const override { return {kLeastSide, kLeastSide}; }
    const QString& failure() const { return failure_; }
    // The label's text as the viewer shows it, in Spanish.
    static QString label_text(LabelKind kind, StageStep step, Projection projection);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void render();
    void show_image();
    void key(app::ObserverKey key);
    QRect target_rect() const;
    QRect image_rect(const QRect& pixels) const;
    QRegion label_region();

    struct ShownLabel {
        QRect rect;
        QStaticText text;
    };

    StageView start_;
    StageView view_;
    bool device_ = false;
    StepStage stage_;
    Projection projection_ = Projection::Perspective;
    Trace device_trace_;
    QString failure_;
    StageSelection selection_;
    ViewParams observer_;
    std::optional<ViewParams> fixed_observer_;
    std::vector<StageLine> lines_;
    std::vector<PlacedLabel> placed_;
    Image image_;
    QImage shown_;                        // image_ in screen colours
    std::vector<ColourIndex> previous_;   // image_'s pixels when shown_ was last brought up to date
    std::vector<ShownLabel> label_boxes_;
    QRegion shown_labels_;
    bool had_failure_ = false;
    QFont label_font_;
    QHash<QString, QStaticText> label_texts_;
    QPoint last_;
    int side_ = kLeastSide;
    int line_width_ = 1;
};

}  // namespace mirador::ui
