// SPDX-License-Identifier: MIT
#include "ui/scene_window.h"

#include <cstdint>
#include <algorithm>
#include <cstring>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QWheelEvent>

#include "canvas/line.h"

namespace mirador::ui {

SceneWindow::SceneWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      image_(kClientWidth, kClientHeight,
             {palette().color(QPalette::Button).rgb() & 0xffffffu, kLineColour}),
      screen_(kClientWidth, kClientHeight, QImage::Format_RGB32)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Escena"));
    // Closing only hides the window; it never ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    // The screen image covers the whole client area, so Qt need not erase it
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(kClientWidth, kClientHeight);
    // Showing the window, at creation and on every redraw, never takes the
    // keyboard from the control panel (a window manager would activate it).
    setAttribute(Qt::WA_ShowWithoutActivating);
    // A click gives it the keyboard, for the arrow keys and + and -.
    setFocusPolicy(Qt::ClickFocus);
    move(kLeft, kTop);
    auto* copy = new QAction(this);
    copy->setObjectName(QStringLiteral("Copiar1"));
    copy->setShortcut(QKeySequence::Copy);
    connect(copy, &QAction::triggered, this, [this] { copy_to_clipboard(); });
    addAction(copy);
    image_.fill(kBackgroundIndex);
    screen_.fill(background());
    shown_from_lines_ = true;  // no lines: the background
    show();
}

QColor SceneWindow::background() const
{
    return QColor::fromRgb(QRgb(image_.palette()[kBackgroundIndex]));
}

namespace {

// Whether the platform keeps its windows in a stack that raise() changes.
// The platforms that draw into memory only (offscreen, minimal) have none:
// there raise() would change nothing and only write a warning, on every
// redraw.
bool windows_stack()
{
    static const bool stacked = [] {
        const QString platform = QGuiApplication::platformName();
        return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
    }();
    return stacked;
}

}  // namespace

void SceneWindow::show_without_activating(bool raise_window)
{
    if (isMinimized()) {
        // A window manager activates a window that is restored from its
        // icon; the window that had the keyboard asks for it back.
        QWidget* active = QApplication::activeWindow();
        setWindowState(windowState() & ~Qt::WindowMinimized);
        show();
        if (active != nullptr && active != this) {
            active->activateWindow();
        }
    }
    show();
    if (raise_window && windows_stack()) {
        raise();
    }
}

void SceneWindow::erase()
{
    lines_.clear();
    erased_ = true;
    image_pending_ = true;
}

void SceneWindow::settle_image() const
{
    if (!image_pending_) return;
    image_pending_ = false;
    image_.fill(kBackgroundIndex);
    for (const Line& line : lines_) draw_line(image_, line.from, line.to, kLineIndex);
}

void SceneWindow::copy_to_clipboard() const
{
    QGuiApplication::clipboard()->setImage(screen());
}

namespace {

// The client area's pixels that lines between these end points can cover:
// the end points' bounding box, within the client area.
QRect bounds_of(const std::vector<SceneWindow::Line>& lines)
{
    if (lines.empty()) return {};
    std::int64_t left = lines.front().from.x, right = left, top = lines.front().from.y, bottom = top;
    for (const SceneWindow::Line& line : lines) {
        for (const Pixel p : {line.from, line.to}) {
            left = std::min<std::int64_t>(left, p.x);
            right = std::max<std::int64_t>(right, p.x);
            top = std::min<std::int64_t>(top, p.y);
            bottom = std::max<std::int64_t>(bottom, p.y);
        }
    }
    left = std::max<std::int64_t>(left, 0);
    top = std::max<std::int64_t>(top, 0);
    right = std::min<std::int64_t>(right, SceneWindow::kClientWidth - 1);
    bottom = std::min<std::int64_t>(bottom, SceneWindow::kClientHeight - 1);
    if (left > right || top > bottom) return {};
    return QRect(QPoint(int(left), int(top)), QPoint(int(right), int(bottom)));
}

QRgb opaque(std::uint32_t colour) { return 0xff000000u | colour; }

}  // namespace

void SceneWindow::settle_screen() const
{
    if (!screen_pending_) return;
    screen_pending_ = false;
    screen_.fill(opaque(image_.palette()[kBackgroundIndex]));
    const PixelRows32 rows{reinterpret_cast<std::uint32_t*>(screen_.bits()), screen_.width(), screen_.height(),
                           screen_.bytesPerLine() / 4};
    const QRgb line = opaque(image_.palette()[kLineIndex]);
    for (const Line& l : shown_) draw_line(rows, l.from, l.to, line);
}

void SceneWindow::present()
{
    QRect changed = rect();
    if (erased_) {
        // The picture is the background and the lines recorded since the
        // erase: only the pixels the lines shown before or now can cover
        // change, and the window paints them from the lines.
        const QRect bounds = bounds_of(lines_);
        if (shown_from_lines_) changed = shown_bounds_ | bounds;
        shown_.assign(lines_.begin(), lines_.end());
        shown_bounds_ = bounds;
        shown_from_lines_ = true;
        screen_pending_ = true;
    } else {
        // The image's colour indices become the screen's colours once here,
        // so painting only copies.
        QRgb colours[256] = {};
        for (std::size_t i = 0; i < image_.palette().size(); ++i) colours[i] = opaque(image_.palette()[i]);
        settle_image();
        for (int y = 0; y < kClientHeight; ++y) {
            const ColourIndex* from = image_.row(y);
            QRgb* to = reinterpret_cast<QRgb*>(screen_.scanLine(y));
            for (int x = 0; x < kClientWidth; ++x) to[x] = colours[from[x]];
        }
        shown_from_lines_ = false;
        screen_pending_ = false;
    }
    erased_ = false;
    // repaint() only paints a visible window; a hidden one is painted from
    // the picture when it is shown again.
    if (!changed.isEmpty()) repaint(changed);
}

bool SceneWindow::paint_in_place(QPainter& painter, const QRect& area) const
{
    // The window's own pixels: the backing store's image of a top-level
    // window, one pixel a device pixel, which no one else holds. Anything
    // else (a grab into a pixmap, a scaled screen) is painted from the
    // screen image.
    if (!shown_from_lines_ || !isWindow() || painter.paintEngine() == nullptr) return false;
    QPaintDevice* device = painter.paintEngine()->paintDevice();
    if (device == nullptr || device->devType() != QInternal::Image) return false;
    auto* target = static_cast<QImage*>(device);
    const QImage::Format format = target->format();
    if ((format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied &&
         format != QImage::Format_ARGB32) ||
        target->devicePixelRatio() != 1.0 || !painter.deviceTransform().isIdentity() || !target->isDetached() ||
        target->width() < area.right() + 1 || target->height() < area.bottom() + 1) {
        return false;
    }
    const PixelRows32 rows{reinterpret_cast<std::uint32_t*>(target->bits()), target->width(), target->height(),
                           target->bytesPerLine() / 4};
    const PixelArea part{area.x(), area.y(), area.width(), area.height()};
    const QRgb background = opaque(image_.palette()[kBackgroundIndex]);
    fill_area(rows, part, background);
    const QRgb line = opaque(image_.palette()[kLineIndex]);
    for (const Line& l : shown_) draw_line(rows, part, l.from, l.to, line);
    return true;
}

void SceneWindow::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect area = event->rect() & rect();
    if (area.isEmpty() || paint_in_place(painter, area)) return;
    settle_screen();
    painter.drawImage(area.topLeft(), screen_, area);
}

void SceneWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || drag_at_) {
        QWidget::mousePressEvent(event);
        return;
    }
    drag_at_ = event->position();
    if (gestures_.drag_began) gestures_.drag_began();
}

void SceneWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (!drag_at_) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPointF at = event->position();
    const QPointF by = at - *drag_at_;
    drag_at_ = at;
    if (by.isNull()) return;
    if (gestures_.dragged) gestures_.dragged(by.x(), by.y(), (event->modifiers() & Qt::ShiftModifier) != 0);
}

void SceneWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !drag_at_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    drag_at_.reset();
    if (gestures_.drag_ended) gestures_.drag_ended();
}

void SceneWindow::wheelEvent(QWheelEvent* event)
{
    // A notch is 15 degrees, 120 eighths; a touchpad sends less at a time.
    wheel_eighths_ += event->angleDelta().y();
    const int notches = wheel_eighths_ / 120;
    wheel_eighths_ -= notches * 120;
    if (notches != 0 && gestures_.zoomed) gestures_.zoomed(notches);
    event->accept();
}

void SceneWindow::keyPressEvent(QKeyEvent* event)
{
    const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    std::optional<ArrowKey> arrow;
    switch (event->key()) {
    case Qt::Key_Left: arrow = ArrowKey::Left; break;
    case Qt::Key_Right: arrow = ArrowKey::Right; break;
    case Qt::Key_Up: arrow = ArrowKey::Up; break;
    case Qt::Key_Down: arrow = ArrowKey::Down; break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        if (gestures_.zoomed) gestures_.zoomed(1);
        return;
    case Qt::Key_Minus:
        if (gestures_.zoomed) gestures_.zoomed(-1);
        return;
    default: QWidget::keyPressEvent(event); return;
    }
    if (gestures_.arrow) gestures_.arrow(*arrow, shift);
}

}  // namespace mirador::ui
