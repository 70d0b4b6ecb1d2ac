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

    // Creates the window and shows it.
    explicit SceneWindow(QWidget* parent = nullptr);

    // Makes the window visible, puts it in front and activates it.
    void show_in_front();
    // Makes the window visible where it is in the stack, leaving the active
    // window and the keyboard as they are.
    void show_without_activating();

    std::int32_t client_width() const { return width(); }
    std::int32_t client_height() const { return height(); }

    // Fills the canvas with the background colour and repaints at once.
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
