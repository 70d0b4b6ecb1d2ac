// The scene window "Escena": a fixed 400 x 400 client area that shows an
// off-screen image. Drawing goes onto the image through a surface (see
// canvas_surface.h); the window itself only fills, shows and repaints it.
#pragma once

#include <cstdint>

#include <QImage>
#include <QWidget>

#include "image.h"

namespace mirador::ui {

class SceneWindow : public QWidget {
public:
    static constexpr int kClientWidth = 400;
    static constexpr int kClientHeight = 400;
    static constexpr int kLeft = 367;
    static constexpr int kTop = 108;
    // The image's palette: the background, then the lines.
    static constexpr ColourIndex kBackgroundIndex = 0;
    static constexpr ColourIndex kLineIndex = 1;

    // Creates the window and shows it.
    explicit SceneWindow(QWidget* parent = nullptr);

    // Makes the window visible, puts it in front and activates it.
    void show_in_front();
    // Makes the window visible where it is in the stack, leaving the active
    // window and the keyboard as they are.
    void show_without_activating();

    std::int32_t client_width() const { return width(); }
    std::int32_t client_height() const { return height(); }

    // Fills the image with the background colour and repaints at once.
    void erase();

    // The image lines are drawn on; call present() once they are drawn.
    Image& image() { return image_; }
    // The image as the window shows it, as of the last present().
    const QImage& canvas() const { return canvas_; }
    QColor background() const;

    // Copies the image to the screen now.
    void present();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Image image_;
    QImage canvas_;
};

}  // namespace mirador::ui
