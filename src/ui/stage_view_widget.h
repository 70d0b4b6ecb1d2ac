// SPDX-License-Identifier: MIT
// One picture of "Etapas": a step of the pipeline as the window lays it out
// (app/stage_pictures: the steady observer, the renderer's label boxes),
// drawn through the drawing code on a canvas image with its labels in their
// boxes, or the device picture of the last redraw shown with its y flip. The
// mouse turns (drag), zooms (wheel) and resets (double click) a step's
// observer without touching the user's camera; the arrow keys and + and -
// do the same from the keyboard; the window is told, and lays the step out
// again from the new view. A vertex or an edge picked in the tables is
// marked on top.
#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QImage>
#include <QRegion>
#include <QWidget>

#include "app/stage_pictures.h"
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

    // A step picture laid out at side() x side() from view(); the view
    // stays where the mouse left it.
    void set_picture(app::ShownStepPicture shown, Projection projection);
    // Nothing to show, and why (a step that cannot be drawn, no redraw).
    void set_failure(QString failure, Projection projection);
    // Called when the user turned or zoomed the view, or the side changed:
    // the window then lays the step out again.
    void on_view_changed(std::function<void()> changed) { view_changed_ = std::move(changed); }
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
    // What the step was drawn through and what it drew: its layout (lines,
    // labels in their boxes), the labelled points with their kinds.
    const ViewParams& observer() const { return shown_step_.observer; }
    const std::vector<StageLine>& lines() const { return lines_; }
    const std::vector<PictureLabel>& labels() const { return shown_step_.picture.labels; }
    const std::vector<PlacedLabel>& placed_labels() const { return shown_step_.placed; }
    const StepStage& stage() const { return shown_step_.stage; }
    const app::ShownStepPicture& shown() const { return shown_step_; }
    Projection projection() const { return projection_; }
    // The side of the square the step is drawn on: the widget's smaller
    // side, at least kLeastSide.
    int side() const { return side_; }
    // Lines at least as wide as this many pixels (the picture's own width,
    // 2, or more for a projector).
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
    void view_changed();
    QRect target_rect() const;
    QRect image_rect(const QRect& pixels) const;
    QRegion label_region();

    struct ShownLabel {
        QRect rect;
        QStaticText text;
        QPoint at;       // the labelled point
        bool leader;     // a line joins it to the box
        QPoint end;      // where the line meets the box
    };

    StageView start_;
    StageView view_;
    bool device_ = false;
    app::ShownStepPicture shown_step_;
    Projection projection_ = Projection::Perspective;
    Trace device_trace_;
    DeviceViewport device_viewport_;
    QString failure_;
    StageSelection selection_;
    std::vector<StageLine> lines_;
    std::function<void()> view_changed_;
    Image image_;
    QImage shown_;                        // image_ in screen colours
    std::vector<ColourIndex> previous_;   // image_'s pixels when shown_ was last brought up to date
    std::vector<ShownLabel> label_boxes_;
    QRegion shown_labels_;
    bool had_failure_ = false;
    QFont label_font_;
    int label_font_size_ = 0;
    QHash<QString, QStaticText> label_texts_;
    QPoint last_;
    int side_ = kLeastSide;
    int line_width_ = 1;
};

}  // namespace mirador::ui
