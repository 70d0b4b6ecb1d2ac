#include "scene_window.h"

#include <QPaintEvent>
#include <QPainter>

namespace mirador::ui {

SceneWindow::SceneWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      image_(kClientWidth, kClientHeight,
             {palette().color(QPalette::Button).rgb() & 0xffffffu, kLineColour}),
      canvas_(kClientWidth, kClientHeight, QImage::Format_RGB32)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Escena"));
    // Closing only hides the window; it never ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    // The canvas covers the whole client area, so Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(kClientWidth, kClientHeight);
    move(kLeft, kTop);
    image_.fill(kBackgroundIndex);
    canvas_.fill(background());
    show();
}

QColor SceneWindow::background() const
{
    return QColor::fromRgb(QRgb(image_.palette()[kBackgroundIndex]));
}

void SceneWindow::show_in_front()
{
    show();
    raise();
    activateWindow();
}

void SceneWindow::show_without_activating()
{
    const bool quiet = testAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    show();
    setAttribute(Qt::WA_ShowWithoutActivating, quiet);
}

void SceneWindow::erase()
{
    image_.fill(kBackgroundIndex);
    present();
}

void SceneWindow::present()
{
    // The image's colour indices become the screen's colours once here, so
    // painting only copies.
    QRgb colours[256] = {};
    for (std::size_t i = 0; i < image_.palette().size(); ++i) {
        colours[i] = 0xff000000u | image_.palette()[i];
    }
    for (int y = 0; y < kClientHeight; ++y) {
        const ColourIndex* from = image_.row(y);
        QRgb* to = reinterpret_cast<QRgb*>(canvas_.scanLine(y));
        for (int x = 0; x < kClientWidth; ++x) to[x] = colours[from[x]];
    }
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
