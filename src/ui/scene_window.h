// The scene window "Escena": a fixed 400 x 400 client area that shows an
// off-screen canvas. Drawing goes onto the canvas through a surface (see
// canvas_surface.h); the window itself only fills, shows and repaints it.
#pragma once

#include <cstdint>

#include <QImage>
#include <QWidget>

namespace mirador::ui {

class SceneWindow : public QWidget {
public:
    static constexpr int kClientWidth = 400;
    static constexpr int kClientHeight = 400;
    static constexpr int kLeft = 367;
    static constexpr int kTop = 108;

    // Creates the window and shows it, without taking the keyboard.
    explicit SceneWindow(QWidget* parent = nullptr);

    // Makes the window visible, restores it when it was minimised and, with
    // `raise`, puts it in front. The window is never activated: the active
    // window and the keyboard stay where the user put them.
    void show_without_activating(bool raise = true);

    std::int32_t client_width() const { return width(); }
    std::int32_t client_height() const { return height(); }

    // Fills the canvas with the background colour; the window shows it at
    // the next present().
    void erase();

    // The canvas lines are drawn on; call present() once they are drawn.
    QImage& canvas() { return canvas_; }
    const QImage& canvas() const { return canvas_; }
    QColor background() const;

    // Copies the canvas to the screen now.
    void present();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage canvas_;
};

}  // namespace mirador::ui
