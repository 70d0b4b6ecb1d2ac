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
#include "canvas/label_layout.h"
#include "canvas/step_svg.h"
#include "app/texts.h"

namespace mirador::ui {

namespace {

// Draws one stage of a viewing process, or the traced device picture, in indexed colours.
// set_stage() and set_device() store their input and call render(), which fills lines_ and placed_
// and draws image_; show_image() then converts the changed pixels into shown_ and asks Qt to
// repaint that area. paintEvent() copies shown_ and paints the labels, selection marks and failure
// text on top, so these never enter the image. Mouse and keys change view_, drop fixed_observer_
// and render again, but leave the device picture as it is.
constexpr QRgb kHighlight = 0xa000c853;  // see-through, so the kept and removed pieces show beneath

}  // namespace

StageViewWidget::StageViewWidget(const QString& object_name, StageView start, QWidget* parent)
    : QWidget(parent), start_(start), view_(start), image_(kLeastSide, kLeastSide, stage_palette())
{
    // The labels in the font their boxes are measured in.
    label_font_ = QFont(QStringLiteral("DejaVu Sans"));
    label_font_.setStyleHint(QFont::SansSerif);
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

void StageViewWidget::set_picture(app::ShownStepPicture shown, Projection projection)
{
    // A redraw of the same camera (a repaint) changes nothing here.
    if (!device_ && failure_.isEmpty() && projection == projection_ && !shown_.isNull() &&
        shown.stage.step == shown_step_.stage.step && shown.picture.lines == shown_step_.picture.lines &&
        shown.picture.width == shown_step_.picture.width && shown.placed.size() == shown_step_.placed.size() &&
        std::equal(shown.picture.labels.begin(), shown.picture.labels.end(), shown_step_.picture.labels.begin(),
                   [](const PictureLabel& a, const PictureLabel& b) {
                       return a.text == b.text && a.at == b.at && a.box == b.box;
                   })) {
        shown_step_ = std::move(shown);
        return;
    }
    device_ = false;
    failure_.clear();
    shown_step_ = std::move(shown);
    projection_ = projection;
    render();
}

void StageViewWidget::set_failure(QString failure, Projection projection)
{
    device_ = false;
    shown_step_ = {};
    projection_ = projection;
    failure_ = std::move(failure);
    render();
}

void StageViewWidget::set_device(const Trace& trace, DeviceViewport viewport)
{
    device_ = true;
    failure_.clear();
    device_trace_ = trace;
    shown_step_ = {};
    device_viewport_ = viewport;
    lines_.clear();
    render();
}

void StageViewWidget::set_selection(StageSelection selection)
{
    if (selection == selection_) return;
    // Read before the old selection is overwritten: going from an edge to None must still repaint,
    // or its marks would stay. The marks are painted over the picture, so update() is enough and
    // nothing is projected again.
    const bool had = selection_.kind != StageSelection::Kind::None;
    selection_ = selection;
    if (had || selection_.kind != StageSelection::Kind::None) update();
}

void StageViewWidget::render()
{
    lines_.clear();
    if (device_) {
        const int w = std::clamp(device_viewport_.x_max - device_viewport_.x_min, 1, 4096);
        const int h = std::clamp(device_viewport_.y_max - device_viewport_.y_min, 1, 4096);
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
    // The picture as laid out, at its own size (the widget's side when the
    // window laid it out for this widget).
    const StepPicture& picture = shown_step_.picture;
    const int w = failure_.isEmpty() && picture.width > 0 ? picture.width : side_;
    const int h = failure_.isEmpty() && picture.height > 0 ? picture.height : side_;
    if (image_.width() != w || image_.height() != h || image_.palette().size() != kSegmentKindCount + 1u) {
        image_ = Image(w, h, stage_palette());
    }
    image_.fill(0);
    if (failure_.isEmpty()) {
        lines_ = picture.lines;
        ImageSurface pen(image_);
        // A wider line is the same line drawn again beside itself.
        const int wide = std::max(line_width_, picture.line_width);
        const int half = (wide - 1) / 2;
        for (int dy = -half; dy <= wide - 1 - half; ++dy) {
            for (int dx = -half; dx <= wide - 1 - half; ++dx) {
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
    if (device_) {
        show_image();
    } else if (view_changed_ && failure_.isEmpty() && shown_step_.picture.width > 0) {
        view_changed_();  // laid out again at the new side
    } else {
        render();
    }
}

void StageViewWidget::view_changed()
{
    if (view_changed_) view_changed_();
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
    if (device_ || !failure_.isEmpty()) return region;
    const StepPicture& picture = shown_step_.picture;
    if (picture.font_size != label_font_size_) {
        label_font_size_ = picture.font_size;
        label_font_.setPixelSize(std::max(1, picture.font_size));
        label_texts_.clear();
    }
    const QPoint origin = target_rect().topLeft();
    for (const PictureLabel& l : picture.labels) {
        if (l.box.width <= 0) continue;
        const QString text = QString::fromStdString(l.text);
        // Laid out once for each text, then only painted.
        auto cached = label_texts_.find(text);
        if (cached == label_texts_.end()) {
            QStaticText laid_out(text);
            laid_out.setTextFormat(Qt::PlainText);
            laid_out.prepare(QTransform(), label_font_);
            cached = label_texts_.insert(text, laid_out);
        }
        const QRect box = QRect(l.box.x, l.box.y, l.box.width, l.box.height).translated(origin);
        const Pixel end = leader_end(l.box, l.at);
        label_boxes_.push_back({box, *cached, QPoint(l.at.x, l.at.y) + origin, l.box.leader,
                                QPoint(end.x, end.y) + origin});
        region += box;
        if (l.box.leader) region += QRect(QPoint(l.at.x, l.at.y) + origin, QPoint(end.x, end.y) + origin).normalized().adjusted(-2, -2, 2, 2);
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
    // A label moved away from its point is joined to it by a thin line, as
    // in the saved pictures.
    for (const ShownLabel& box : label_boxes_) {
        if (!box.leader) continue;
        painter.setPen(QPen(QColor::fromRgb(kStageTextColour), 1));
        painter.drawLine(box.at, box.end);
    }
    for (const ShownLabel& box : label_boxes_) {
        if (!event->region().intersects(box.rect)) continue;
        // On the background's colour, so that lines beneath never hide the
        // text; the text where the saved pictures put it in its box.
        painter.fillRect(box.rect, QColor::fromRgb(kBackgroundColour));
        painter.setPen(QColor::fromRgb(kStageTextColour));
        painter.drawStaticText(box.rect.topLeft() + QPoint(1, 1), box.text);
    }
    painter.setFont(font());
    const QFontMetrics metrics(font());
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

// Works on the lines as rounded to pixels, in picture coordinates; paintEvent() maps the points to
// the widget.
std::vector<Pixel> StageViewWidget::marked_points() const
{
    std::vector<Pixel> out;
    if (selection_.kind == StageSelection::Kind::Edge) {
        // Where the clipper cut the edge: the kept piece's ends that a
        // removed piece meets.
        std::vector<const StageLine*> own;
        for (const StageLine& l : lines_) {
            // Number 0 stands for lines that belong to no edge, so these are never taken as pieces
            // of the selected one.
            if (l.edge != 0 && l.edge == selection_.number) own.push_back(&l);
        }
        for (const StageLine* l : own) {
            if (l->kind != SegmentKind::Model) continue;
            for (const StageLine* other : own) {
                if (other->kind != SegmentKind::ClippedAway) continue;
                // For an edge in pieces A-B removed, B-C kept and C-D removed, B matches here and
                // C on the next line. An edge wholly kept or wholly removed gives no points.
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
    view_ = app::keyed(view_, key);
    view_changed();
}

void StageViewWidget::mousePressEvent(QMouseEvent* event) { last_ = event->position().toPoint(); }

void StageViewWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) return;
    const QPoint at = event->position().toPoint();
    const QPoint d = at - last_;
    last_ = at;
    if (device_) return;
    view_ = app::dragged(view_, d.x(), d.y());
    view_changed();
}

void StageViewWidget::mouseDoubleClickEvent(QMouseEvent*)
{
    view_ = start_;
    if (!device_) view_changed();
}

void StageViewWidget::wheelEvent(QWheelEvent* event)
{
    if (device_) return;
    view_ = app::zoomed(view_, event->angleDelta().y() / 120.0);
    view_changed();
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
