// SPDX-License-Identifier: MIT
#include "stage_view_widget.h"

#include <algorithm>
#include <cmath>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include "failure.h"
#include "image_surface.h"
#include "stage_palette.h"

namespace mirador::ui {

namespace {

constexpr QRgb kHighlight = 0xff00c853;

}  // namespace

StageViewWidget::StageViewWidget(const QString& object_name, StageView start, QWidget* parent)
    : QWidget(parent), start_(start), view_(start), image_(kSide, kSide, stage_palette())
{
    setObjectName(object_name);
    setFixedSize(kSide, kSide);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::OpenHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

QString StageViewWidget::label_text(LabelKind kind, StageStep step, Projection projection)
{
    switch (kind) {
    case LabelKind::Prp:
        return projection == Projection::Perspective ? QStringLiteral("ojo (PRP)") : QStringLiteral("PRP");
    case LabelKind::Window: return QStringLiteral("ventana");
    default: return QString::fromUtf8(mirador::label_text(kind, step, projection));
    }
}

void StageViewWidget::set_stage(StepStage stage, Projection projection, QString failure)
{
    // A redraw of the same camera (a repaint) changes nothing here.
    if (!device_ && stage.step == stage_.step && stage.segments == stage_.segments &&
        stage.labels == stage_.labels && projection == projection_ && failure == failure_ && !shown_.isNull()) {
        return;
    }
    device_ = false;
    stage_ = std::move(stage);
    projection_ = projection;
    failure_ = std::move(failure);
    render();
}

void StageViewWidget::set_device(const Trace& trace, DeviceViewport viewport)
{
    device_ = true;
    failure_.clear();
    device_trace_ = trace;
    observer_ = {};
    observer_.viewport = viewport;
    lines_.clear();
    placed_.clear();
    render();
}

void StageViewWidget::set_selection(StageSelection selection)
{
    if (selection == selection_) return;
    selection_ = selection;
    update();
}

void StageViewWidget::render()
{
    lines_.clear();
    placed_.clear();
    if (device_) {
        const int w = std::clamp(observer_.viewport.x_max - observer_.viewport.x_min, 1, 4096);
        const int h = std::clamp(observer_.viewport.y_max - observer_.viewport.y_min, 1, 4096);
        image_ = Image(w, h, {kBackgroundColour, kLineColour});
        ImageSurface pen(image_);
        for (const TracedEdge& e : device_trace_.edges) {
            if (!e.from_pixel || !e.to_pixel) continue;
            pen.move_to(*e.from_pixel);
            pen.line_to(*e.to_pixel);
            lines_.push_back({SegmentKind::Model, e.outcome.number, *e.from_pixel, *e.to_pixel});
        }
        show_image();
        return;
    }
    if (image_.width() != kSide || image_.height() != kSide || image_.palette().size() != kSegmentKindCount + 1u) {
        image_ = Image(kSide, kSide, stage_palette());
    }
    image_.fill(0);
    if (failure_.isEmpty()) {
        try {
            observer_ = step_camera(stage_, view_, {0, kSide, 0, kSide});
            lines_ = stage_lines(observer_, stage_.segments, kSide);
            placed_ = place_labels(observer_, stage_.labels, kSide);
        } catch (const Failure& f) {
            failure_ = QString::fromStdString(f.what());
            lines_.clear();
            placed_.clear();
        }
        ImageSurface pen(image_);
        for (const StageLine& l : lines_) {
            pen.set_pen(stage_pen(l.kind));
            pen.move_to(l.from);
            pen.line_to(l.to);
        }
    }
    show_image();
}

void StageViewWidget::show_image()
{
    // The palette's indices are shown through a colour table over the same
    // pixels: nothing is converted until painting.
    shown_ = QImage(image_.pixels(), image_.width(), image_.height(), image_.width(), QImage::Format_Indexed8);
    QList<QRgb> colours;
    for (const Rgb c : image_.palette()) colours.push_back(0xff000000u | c);
    shown_.setColorTable(colours);
    update();
}

void StageViewWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The device picture keeps its proportions inside the widget.
    const QSize size = shown_.size().scaled(kSide, kSide, Qt::KeepAspectRatio);
    const QRect target(QPoint((kSide - size.width()) / 2, (kSide - size.height()) / 2), size);
    if (device_) painter.fillRect(rect(), QColor(0x80, 0x80, 0x80));
    painter.drawImage(target, shown_);
    const double sx = double(target.width()) / std::max(1, shown_.width());
    const double sy = double(target.height()) / std::max(1, shown_.height());
    const auto at = [&](Pixel p) { return QPointF(target.left() + (p.x + 0.5) * sx, target.top() + (p.y + 0.5) * sy); };

    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    for (const PlacedLabel& l : placed_) {
        const QString text = label_text(l.kind, stage_.step, projection_);
        // Beside the point, up and to the right, moved in to stay whole.
        const int w = metrics.horizontalAdvance(text);
        const int x = std::clamp(l.at.x + 4, 2, std::max(2, kSide - w - 2));
        const int y = std::clamp(l.at.y - 4, metrics.ascent() + 1, kSide - metrics.descent() - 1);
        painter.setPen(QColor(0xef, 0xef, 0xef));
        for (const QPoint d : {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)}) {
            painter.drawText(QPoint(x, y) + d, text);
        }
        painter.setPen(Qt::black);
        painter.drawText(QPoint(x, y), text);
    }
    if (device_) {
        painter.setPen(Qt::white);
        painter.drawText(QPoint(target.left() + 3, target.top() + metrics.ascent() + 2),
                         QStringLiteral("(0, 0): la fila crece hacia abajo, fila = alto - y"));
    }

    if (selection_.kind != StageSelection::Kind::None) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen{QColor::fromRgb(kHighlight)};
        pen.setWidth(3);
        painter.setPen(pen);
        const auto ring = [&](Pixel p) {
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(at(p), 5, 5);
        };
        std::vector<const StageLine*> own;
        for (const StageLine& l : lines_) {
            if (l.edge == 0) continue;
            if (selection_.kind == StageSelection::Kind::Edge && l.edge == selection_.number) own.push_back(&l);
        }
        if (selection_.kind == StageSelection::Kind::Edge) {
            for (const StageLine* l : own) painter.drawLine(at(l->from), at(l->to));
            // Where the clipper cut the edge: the kept piece's ends that
            // other pieces meet.
            for (const StageLine* l : own) {
                if (l->kind != SegmentKind::Model) continue;
                for (const StageLine* other : own) {
                    if (other->kind != SegmentKind::ClippedAway) continue;
                    if (other->to == l->from) ring(l->from);
                    if (other->from == l->to) ring(l->to);
                }
            }
        } else {
            // The first piece of an edge starts at its from vertex, the
            // last ends at its to vertex.
            for (const auto& [edge, from] : selection_.ends) {
                const StageLine* first = nullptr;
                const StageLine* last = nullptr;
                for (const StageLine& l : lines_) {
                    if (l.edge != edge) continue;
                    if (!first) first = &l;
                    last = &l;
                }
                if (first) ring(from ? first->from : last->to);
            }
        }
    }
    if (!failure_.isEmpty()) {
        painter.setPen(Qt::black);
        painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
                         QStringLiteral("No se puede dibujar esta etapa: %1.").arg(failure_));
    }
}

void StageViewWidget::turn(double azimuth, double elevation)
{
    if (device_) return;
    view_.azimuth += azimuth;
    view_.elevation = std::clamp(view_.elevation + elevation, -89.0, 89.0);
    render();
}

void StageViewWidget::mousePressEvent(QMouseEvent* event) { last_ = event->position().toPoint(); }

void StageViewWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) return;
    const QPoint at = event->position().toPoint();
    const QPoint d = at - last_;
    last_ = at;
    turn(-d.x() * 0.5, d.y() * 0.5);
}

void StageViewWidget::mouseDoubleClickEvent(QMouseEvent*)
{
    view_ = start_;
    if (!device_) render();
}

void StageViewWidget::wheelEvent(QWheelEvent* event)
{
    if (device_) return;
    const double steps = event->angleDelta().y() / 120.0;
    view_.zoom = std::clamp(view_.zoom * std::pow(1.2, steps), 1e-3, 1e3);
    render();
}

void StageViewWidget::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left: turn(5, 0); break;
    case Qt::Key_Right: turn(-5, 0); break;
    case Qt::Key_Up: turn(0, 5); break;
    case Qt::Key_Down: turn(0, -5); break;
    case Qt::Key_Plus:
    case Qt::Key_Minus:
        if (!device_) {
            view_.zoom = std::clamp(view_.zoom * (event->key() == Qt::Key_Plus ? 1.2 : 1 / 1.2), 1e-3, 1e3);
            render();
        }
        break;
    case Qt::Key_Home: mouseDoubleClickEvent(nullptr); break;
    default: QWidget::keyPressEvent(event);
    }
}

}  // namespace mirador::ui
