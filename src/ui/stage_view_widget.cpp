// SPDX-License-Identifier: MIT
#include "ui/stage_view_widget.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include "core/failure.h"
#include "canvas/image_surface.h"
#include "canvas/stage_palette.h"
#include "canvas/step_svg.h"
#include "app/texts.h"

namespace mirador::ui {

namespace {

constexpr QRgb kHighlight = 0xa000c853;  // see-through, so the kept and removed pieces show beneath

}  // namespace

StageViewWidget::StageViewWidget(const QString& object_name, StageView start, QWidget* parent)
    : QWidget(parent), start_(start), view_(start), image_(kLeastSide, kLeastSide, stage_palette())
{
    label_font_ = font();
    label_font_.setPixelSize(11);
    setObjectName(object_name);
    setMinimumSize(kLeastSide, kLeastSide);
    // As large as the window lets it be, square inside whatever it gets:
    // never a height asked for its width, which would make the window
    // taller than the screen.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::OpenHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

QString StageViewWidget::label_text(LabelKind kind, StageStep step, Projection projection)
{
    const std::string_view text = app::picture_label(kind, step, projection);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void StageViewWidget::set_stage(StepStage stage, Projection projection, QString failure,
                                std::optional<ViewParams> observer)
{
    // A redraw of the same camera (a repaint) changes nothing here.
    if (!device_ && stage.step == stage_.step && stage.segments == stage_.segments &&
        stage.labels == stage_.labels && projection == projection_ && failure == failure_ && !shown_.isNull() &&
        observer == fixed_observer_) {
        return;
    }
    fixed_observer_ = std::move(observer);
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
    const bool had = selection_.kind != StageSelection::Kind::None;
    selection_ = selection;
    if (had || selection_.kind != StageSelection::Kind::None) update();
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
    const int kSide = side_;
    if (image_.width() != kSide || image_.height() != kSide || image_.palette().size() != kSegmentKindCount + 1u) {
        image_ = Image(kSide, kSide, stage_palette());
    }
    image_.fill(0);
    if (failure_.isEmpty()) {
        try {
            observer_ = fixed_observer_ ? *fixed_observer_ : step_camera(stage_, view_, {0, kSide, 0, kSide});
            lines_ = stage_lines(observer_, stage_.segments, kSide);
            placed_ = place_labels(observer_, stage_.labels, kSide);
        } catch (const Failure& f) {
            failure_ = QString::fromStdString(app::failure_in_words(f));
            lines_.clear();
            placed_.clear();
        }
        ImageSurface pen(image_);
        // A wider line is the same line drawn again beside itself.
        const int half = (line_width_ - 1) / 2;
        for (int dy = -half; dy <= line_width_ - 1 - half; ++dy) {
            for (int dx = -half; dx <= line_width_ - 1 - half; ++dx) {
                for (const StageLine& l : lines_) {
                    pen.set_pen(stage_pen(l.kind));
                    pen.move_to({l.from.x + dx, l.from.y + dy});
                    pen.line_to({l.to.x + dx, l.to.y + dy});
                }
            }
        }
    }
    show_image();
}

void StageViewWidget::show_image()
{
    // The palette's indices become the screen's colours here, only where
    // they changed since the last picture: lines are sparse, so a new
    // camera converts a few thousand pixels, not the whole picture. Only
    // the changed area and the labels, old and new, are painted again.
    const int w = image_.width();
    const int h = image_.height();
    const std::size_t count = std::size_t(w) * std::size_t(h);
    QRect dirty;
    if (shown_.width() != w || shown_.height() != h || previous_.size() != count) {
        shown_ = QImage(w, h, QImage::Format_RGB32);
        previous_.assign(count, 0);
        // An index no palette here reaches: every pixel is converted.
        std::fill(previous_.begin(), previous_.end(), ColourIndex(255));
        dirty = rect();
    }
    QRgb colours[256] = {};
    for (std::size_t i = 0; i < image_.palette().size(); ++i) colours[i] = 0xff000000u | image_.palette()[i];
    // The changed pixels as bands of kBand rows, each as wide as its
    // changes: lines are thin, so the bands cover far less than their box.
    constexpr int kBand = 8;
    QRegion changed;
    const ColourIndex* now = image_.pixels();
    ColourIndex* before = previous_.data();
    for (int band = 0; band < h; band += kBand) {
        int x_lo = w;
        int x_hi = -1;
        for (int y = band; y < std::min(h, band + kBand); ++y) {
            const std::size_t start = std::size_t(y) * std::size_t(w);
            auto* to = reinterpret_cast<QRgb*>(shown_.scanLine(y));
            int x = 0;
            // Eight pixels at a time where they are all unchanged.
            for (; x + 8 <= w; x += 8) {
                std::uint64_t a;
                std::uint64_t b;
                std::memcpy(&a, now + start + x, 8);
                std::memcpy(&b, before + start + x, 8);
                if (a == b) continue;
                std::memcpy(before + start + x, &a, 8);
                for (int k = x; k < x + 8; ++k) to[k] = colours[now[start + k]];
                x_lo = std::min(x_lo, x);
                x_hi = std::max(x_hi, x + 7);
            }
            for (; x < w; ++x) {
                if (now[start + x] == before[start + x]) continue;
                before[start + x] = now[start + x];
                to[x] = colours[now[start + x]];
                x_lo = std::min(x_lo, x);
                x_hi = std::max(x_hi, x);
            }
        }
        if (x_hi >= 0) changed += image_rect(QRect(x_lo, band, x_hi - x_lo + 1, std::min(kBand, h - band)));
    }
    QRegion region = changed;
    if (!dirty.isEmpty()) region += dirty;
    // The marks of a selection and a failure's text are painted whole.
    if (device_ || !failure_.isEmpty() || had_failure_ || selection_.kind != StageSelection::Kind::None) {
        region = rect();
    }
    had_failure_ = !failure_.isEmpty();
    const QRegion labels = label_region();
    update((region + labels + shown_labels_) & rect());
    shown_labels_ = labels;
}

QRect StageViewWidget::target_rect() const
{
    const QSize size = QSize(image_.width(), image_.height()).scaled(side_, side_, Qt::KeepAspectRatio);
    return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void StageViewWidget::resizeEvent(QResizeEvent*)
{
    const int side = std::max(kLeastSide, std::min(width(), height()));
    if (side == side_) return;
    side_ = side;
    shown_ = QImage();
    // Labels as large as the picture allows, read from afar when it is.
    label_font_.setPixelSize(std::max(11, side_ / 22));
    label_texts_.clear();
    if (!device_) render();
    else show_image();
}

void StageViewWidget::set_line_width(int width)
{
    width = std::clamp(width, 1, 8);
    if (width == line_width_) return;
    line_width_ = width;
    if (!device_) render();
}

QRect StageViewWidget::image_rect(const QRect& pixels) const
{
    const QRect target = target_rect();
    if (target.size() == QSize(image_.width(), image_.height())) return pixels.translated(target.topLeft());
    return rect();  // a scaled device picture: all of it
}

QRegion StageViewWidget::label_region()
{
    QRegion region;
    label_boxes_.clear();
    const QFontMetrics metrics(label_font_);
    const int h = metrics.height();
    std::vector<Pixel> points;
    std::vector<std::pair<int, int>> sizes;
    std::vector<QStaticText> texts;
    for (const PlacedLabel& l : placed_) {
        const QString text = label_text(l.kind, stage_.step, projection_);
        // Laid out once for each text, then only painted.
        auto cached = label_texts_.find(text);
        if (cached == label_texts_.end()) {
            QStaticText laid_out(text);
            laid_out.setTextFormat(Qt::PlainText);
            laid_out.prepare(QTransform(), label_font_);
            cached = label_texts_.insert(text, laid_out);
        }
        points.push_back(l.at);
        sizes.push_back({static_cast<int>(std::ceil(cached->size().width())) + 2, h});
        texts.push_back(*cached);
    }
    // Beside their points, clear of each other where they can be.
    const std::vector<LabelBox> boxes = place_label_boxes(points, sizes, side_, side_);
    const QPoint origin = target_rect().topLeft();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const QRect box = QRect(boxes[i].x, boxes[i].y, boxes[i].width, boxes[i].height).translated(origin);
        label_boxes_.push_back({box, texts[i]});
        region += box;
    }
    return region;
}

void StageViewWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // The device picture keeps its proportions inside the widget.
    const QRect target = target_rect();
    if (device_) {
        // Scaled smoothly, so that no line loses pixels on the way.
        painter.fillRect(rect(), QColor(0x80, 0x80, 0x80));
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, shown_);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    } else {
        // Beside the square, the window's ground.
        const QRegion outside = QRegion(rect()) - target;
        for (const QRect& piece : event->region() & outside) painter.fillRect(piece, palette().color(QPalette::Window));
        // Piece by piece: the changed bands are small.
        for (const QRect& piece : event->region()) {
            const QRect area = piece & target;
            painter.drawImage(area.topLeft(), shown_, area.translated(-target.topLeft()));
        }
    }
    const double sx = double(target.width()) / std::max(1, shown_.width());
    const double sy = double(target.height()) / std::max(1, shown_.height());
    const auto at = [&](Pixel p) { return QPointF(target.left() + (p.x + 0.5) * sx, target.top() + (p.y + 0.5) * sy); };

    painter.setFont(label_font_);
    const QFontMetrics metrics(label_font_);
    for (const ShownLabel& box : label_boxes_) {
        if (!event->region().intersects(box.rect)) continue;
        // On a light ground of the background's colour, so that lines
        // beneath never hide the text.
        painter.fillRect(box.rect, QColor(0xef, 0xef, 0xef, 0xd0));
        painter.setPen(Qt::black);
        painter.drawStaticText(box.rect.topLeft() + QPoint(1, 0), box.text);
    }
    if (device_) {
        const QString note = QString::fromStdString(app::device_note());
        const QRect box(target.left() + 2, target.top() + 2, metrics.horizontalAdvance(note) + 6, metrics.height() + 2);
        painter.fillRect(box, QColor(0xef, 0xef, 0xef, 0xd0));
        painter.setPen(Qt::black);
        painter.drawText(box, Qt::AlignCenter, note);
    }

    if (selection_.kind != StageSelection::Kind::None) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen{QColor::fromRgba(kHighlight)};
        pen.setWidth(3);
        painter.setPen(pen);
        const auto ring = [&](Pixel p) {
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(at(p), 5, 5);
        };
        if (selection_.kind == StageSelection::Kind::Edge) {
            for (const StageLine& l : lines_) {
                if (l.edge == selection_.number) painter.drawLine(at(l.from), at(l.to));
            }
        }
        for (const Pixel p : marked_points()) ring(p);
    }
    if (!failure_.isEmpty()) {
        painter.setPen(Qt::black);
        painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
                         QString::fromStdString(app::cannot_draw_stage(failure_.toStdString())));
    }
}

std::vector<Pixel> StageViewWidget::marked_points() const
{
    std::vector<Pixel> out;
    if (selection_.kind == StageSelection::Kind::Edge) {
        // Where the clipper cut the edge: the kept piece's ends that a
        // removed piece meets.
        std::vector<const StageLine*> own;
        for (const StageLine& l : lines_) {
            if (l.edge != 0 && l.edge == selection_.number) own.push_back(&l);
        }
        for (const StageLine* l : own) {
            if (l->kind != SegmentKind::Model) continue;
            for (const StageLine* other : own) {
                if (other->kind != SegmentKind::ClippedAway) continue;
                if (other->to == l->from) out.push_back(l->from);
                if (other->from == l->to) out.push_back(l->to);
            }
        }
    } else if (selection_.kind == StageSelection::Kind::Vertex) {
        // The first piece of an edge starts at its from vertex, the last
        // ends at its to vertex.
        for (const auto& [edge, from] : selection_.ends) {
            const StageLine* first = nullptr;
            const StageLine* last = nullptr;
            for (const StageLine& l : lines_) {
                if (l.edge != edge) continue;
                if (!first) first = &l;
                last = &l;
            }
            if (first) out.push_back(from ? first->from : last->to);
        }
    }
    return out;
}

void StageViewWidget::key(app::ObserverKey key)
{
    if (device_) return;
    fixed_observer_.reset();
    view_ = app::keyed(view_, key);
    render();
}

void StageViewWidget::mousePressEvent(QMouseEvent* event) { last_ = event->position().toPoint(); }

void StageViewWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) return;
    const QPoint at = event->position().toPoint();
    const QPoint d = at - last_;
    last_ = at;
    if (device_) return;
    fixed_observer_.reset();
    view_ = app::dragged(view_, d.x(), d.y());
    render();
}

void StageViewWidget::mouseDoubleClickEvent(QMouseEvent*)
{
    view_ = start_;
    fixed_observer_.reset();
    if (!device_) render();
}

void StageViewWidget::wheelEvent(QWheelEvent* event)
{
    if (device_) return;
    fixed_observer_.reset();
    view_ = app::zoomed(view_, event->angleDelta().y() / 120.0);
    render();
}

void StageViewWidget::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left: key(app::ObserverKey::Left); break;
    case Qt::Key_Right: key(app::ObserverKey::Right); break;
    case Qt::Key_Up: key(app::ObserverKey::Up); break;
    case Qt::Key_Down: key(app::ObserverKey::Down); break;
    case Qt::Key_Plus: key(app::ObserverKey::ZoomIn); break;
    case Qt::Key_Minus: key(app::ObserverKey::ZoomOut); break;
    case Qt::Key_Home: mouseDoubleClickEvent(nullptr); break;
    default: QWidget::keyPressEvent(event);
    }
}

}  // namespace mirador::ui
