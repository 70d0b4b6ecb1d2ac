// SPDX-License-Identifier: MIT
// One stage picture of "Etapas", drawn through the drawing code on a canvas
// image, that the mouse turns (drag), zooms (wheel) and resets (double
// click) without touching the user's camera.
#pragma once

#include <vector>

#include <QImage>
#include <QWidget>

#include "image.h"
#include "viewing/stages.h"

namespace mirador::ui {

// One stage picture that the mouse turns and zooms.
class StageViewWidget : public QWidget {
public:
    static constexpr int kSide = 360;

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

}  // namespace mirador::ui
