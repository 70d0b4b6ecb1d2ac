// SPDX-License-Identifier: MIT
#include "ui/scene_window.h"

#include <cstdint>
#include <cstring>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPaintEvent>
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
    show();
}

QColor SceneWindow::background() const
{
    return QColor::fromRgb(QRgb(image_.palette()[kBackgroundIndex]));
}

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
    if (raise_window) {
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
    QGuiApplication::clipboard()->setImage(screen_);
}

void SceneWindow::present()
{
    // The image's colour indices become the screen's colours once here, so
    // painting only copies.
    QRgb colours[256] = {};
    for (std::size_t i = 0; i < image_.palette().size(); ++i) {
        colours[i] = 0xff000000u | image_.palette()[i];
    }
    if (erased_) {
        // The image is the background and the lines recorded since the
        // erase: the screen image is filled and the same lines drawn on it,
        // pixel for pixel as on the image.
        screen_.fill(colours[kBackgroundIndex]);
        const PixelRows32 rows{reinterpret_cast<std::uint32_t*>(screen_.bits()), screen_.width(), screen_.height(),
                               screen_.bytesPerLine() / 4};
        for (const Line& line : lines_) draw_line(rows, line.from, line.to, colours[kLineIndex]);
    } else {
        settle_image();
        for (int y = 0; y < kClientHeight; ++y) {
            const ColourIndex* from = image_.row(y);
            QRgb* to = reinterpret_cast<QRgb*>(screen_.scanLine(y));
            for (int x = 0; x < kClientWidth; ++x) to[x] = colours[from[x]];
        }
    }
    erased_ = false;
    // repaint() only paints a visible window; a hidden one is painted from
    // the screen image when it is shown again.
    repaint();
}

void SceneWindow::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect area = event->rect();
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
