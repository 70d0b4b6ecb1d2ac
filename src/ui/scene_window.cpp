#include "scene_window.h"

#include <QPaintEvent>
#include <QPainter>

namespace mirador::ui {

SceneWindow::SceneWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      canvas_(kClientWidth, kClientHeight, QImage::Format_RGB32)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Escena"));
    // Closing only hides the window; it never ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    // The canvas covers the whole client area, so Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(kClientWidth, kClientHeight);
    // Showing the window, at creation and on every redraw, never takes the
    // keyboard from the control panel (a window manager would activate it).
    setAttribute(Qt::WA_ShowWithoutActivating);
    move(kLeft, kTop);
    canvas_.fill(background());
    show();
}

QColor SceneWindow::background() const
{
    return palette().color(QPalette::Button);
}

void SceneWindow::show_without_activating(bool raise_window)
{
    if (isMinimized()) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
    }
    show();
    if (raise_window) {
        raise();
    }
}

void SceneWindow::erase()
{
    canvas_.fill(background());
}

void SceneWindow::present()
{
    // repaint() only paints a visible window; a hidden one is painted from
    // the canvas when it is shown again.
    repaint();
}

void SceneWindow::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect area = event->rect();
    painter.drawImage(area.topLeft(), canvas_, area);
}

}  // namespace mirador::ui
