// SPDX-License-Identifier: MIT
// The scene window "Escena": a fixed 400 x 400 client area that shows an
// off-screen image. Drawing goes onto the image through a surface (see
// scene_surface.h), which records the lines; the window paints the picture
// of the background and those lines straight into its own pixels, only
// where the lines before and now can lie, and makes its screen image from
// them when one is asked for.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QImage>
#include <QRect>
#include <QWidget>

#include "canvas/image.h"
#include "view_settings/camera_moves.h"
#include "viewing/drawing.h"

class QPainter;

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

    // Creates the window and shows it, without taking the keyboard.
    explicit SceneWindow(QWidget* parent = nullptr);

    // Makes the window visible, restores it when it was minimised and, with
    // `raise`, puts it in front. The window is never activated: the active
    // window and the keyboard stay where the user put them.
    void show_without_activating(bool raise = true);

    std::int32_t client_width() const { return width(); }
    std::int32_t client_height() const { return height(); }

    // Fills the image with the background colour and forgets the lines; the
    // window shows it at the next present().
    void erase();

    // The lines drawn since the last erase, in the order drawn, as the
    // surface received them (end points anywhere, not clipped to the image).
    struct Line {
        Pixel from, to;
    };
    const std::vector<Line>& lines() const { return lines_; }
    void add_line(Pixel from, Pixel to) { lines_.push_back({from, to}); }

    // Ctrl+C in the window: the picture as it shows it goes to the clipboard.
    void copy_to_clipboard() const;

    // The image lines are drawn on; call present() once they are drawn.
    // Changing it other than through a SceneSurface makes the next present()
    // convert it whole.
    Image& image()
    {
        settle_image();
        erased_ = false;
        return image_;
    }
    const Image& image() const
    {
        settle_image();
        return image_;
    }
    // The image as the window shows it, as of the last present().
    const QImage& screen() const
    {
        settle_screen();
        return screen_;
    }
    QColor background() const;

    // Copies the image to the screen now.
    void present();

    // What the pointer, the wheel and the keys ask of the camera: a drag
    // (its moves between its beginning and its end, in pixels since the last
    // move; with Shift it pans), wheel notches or + and - (positive:
    // closer), an arrow key (with Shift it pans).
    struct Gestures {
        std::function<void()> drag_began;
        std::function<void(double dx, double dy, bool panning)> dragged;
        std::function<void()> drag_ended;
        std::function<void(int notches)> zoomed;
        std::function<void(ArrowKey key, bool panning)> arrow;
    };
    void set_gestures(Gestures gestures) { gestures_ = std::move(gestures); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class SceneSurface;
    // The image for a SceneSurface, which records every line it draws.
    Image& drawing_image() { return image_; }
    // Whether the image is yet to be made from the lines recorded since the
    // erase (a redraw needs only the screen image); a surface then only
    // records its lines.
    bool image_pending() const { return image_pending_; }
    // Makes the image if it is pending: the background and the lines.
    void settle_image() const;
    // Makes the screen image if it is pending: the background and the lines
    // shown.
    void settle_screen() const;
    // The picture's pixels in `area` (inside the client area) written
    // straight into the window's own pixels, where the painter paints
    // there (the window's backing store, one pixel a pixel); false where it
    // does not.
    bool paint_in_place(QPainter& painter, const QRect& area) const;

    mutable Image image_;
    mutable bool image_pending_ = false;
    // What the window shows: the background and the lines `shown_` (while
    // shown_from_lines_; the screen image is then made from them when it is
    // asked for), or else the screen image, converted from the image.
    mutable QImage screen_;
    mutable bool screen_pending_ = false;
    bool shown_from_lines_ = false;
    std::vector<Line> shown_;
    // The client area's pixels the lines shown can cover.
    QRect shown_bounds_;
    std::vector<Line> lines_;
    // Whether the image is all background but for the lines recorded since.
    bool erased_ = false;
    Gestures gestures_;
    std::optional<QPointF> drag_at_;  // where the pointer was at the drag's last move
    int wheel_eighths_ = 0;            // of a degree, not yet a whole notch
};

}  // namespace mirador::ui
