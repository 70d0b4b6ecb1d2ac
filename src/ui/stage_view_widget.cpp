// SPDX-License-Identifier: MIT
#include "stage_view_widget.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include "failure.h"
#include "image_surface.h"
#include "stage_palette.h"

namespace mirador::ui {

namespace {

// Draws each stage segment with its kind's colour.
class PenTarget : public StageTarget {
public:
    explicit PenTarget(Image& image) : image_(image), surface_(image) {}
    void stage_line(SegmentKind kind, std::int32_t, Pixel from, Pixel to) override
    {
        surface_.set_pen(stage_pen(kind));
        surface_.move_to(from);
        surface_.line_to(to);
    }
    std::int32_t client_height() const override { return image_.height(); }

private:
    Image& image_;
    ImageSurface surface_;
};

}  // namespace

StageViewWidget::StageViewWidget(const QString& object_name, StageView start, bool fit_canonical, QWidget* parent)
    : QWidget(parent), start_(start), view_(start), fit_canonical_(fit_canonical),
      image_(kSide, kSide, stage_palette())
{
    setObjectName(object_name);
    setFixedSize(kSide, kSide);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::OpenHandCursor);
}

void StageViewWidget::set_segments(std::vector<StageSegment> segments, QString failure)
{
    // A redraw of the same camera (a repaint) changes nothing here.
    if (segments == segments_ && failure == failure_ && !shown_.isNull()) return;
    segments_ = std::move(segments);
    failure_ = std::move(failure);
    render();
}

void StageViewWidget::render()
{
    image_.fill(0);
    if (failure_.isEmpty()) {
        try {
            const ViewParams camera = stage_camera(segments_, view_, {0, kSide, 0, kSide}, fit_canonical_);
            PenTarget target(image_);
            draw_stage(camera, segments_, target);
        } catch (const Failure& f) {
            failure_ = QString::fromStdString(f.what());
        }
    }
    // The palette's indices become the screen's colours once here, so that
    // painting only copies.
    if (shown_.isNull()) shown_ = QImage(image_.width(), image_.height(), QImage::Format_RGB32);
    QRgb colours[256] = {};
    for (std::size_t i = 0; i < image_.palette().size(); ++i) colours[i] = 0xff000000u | image_.palette()[i];
    for (int y = 0; y < image_.height(); ++y) {
        const ColourIndex* from = image_.row(y);
        auto* to = reinterpret_cast<QRgb*>(shown_.scanLine(y));
        for (int x = 0; x < image_.width(); ++x) to[x] = colours[from[x]];
    }
    update();
}

void StageViewWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.drawImage(event->rect().topLeft(), shown_, event->rect());
    if (!failure_.isEmpty()) {
        painter.setPen(Qt::black);
        painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
                         QStringLiteral("No se puede dibujar esta etapa: %1.").arg(failure_));
    }
}

void StageViewWidget::mousePressEvent(QMouseEvent* event) { last_ = event->position().toPoint(); }

void StageViewWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) return;
    const QPoint at = event->position().toPoint();
    const QPoint d = at - last_;
    last_ = at;
    view_.azimuth -= d.x() * 0.5;
    view_.elevation = std::clamp(view_.elevation + d.y() * 0.5, -89.0, 89.0);
    render();
}

void StageViewWidget::mouseDoubleClickEvent(QMouseEvent*)
{
    view_ = start_;
    render();
}

void StageViewWidget::wheelEvent(QWheelEvent* event)
{
    const double steps = event->angleDelta().y() / 120.0;
    view_.zoom = std::clamp(view_.zoom * std::pow(1.2, steps), 1e-3, 1e3);
    render();
}

}  // namespace mirador::ui
