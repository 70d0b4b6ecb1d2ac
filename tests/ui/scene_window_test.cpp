// SPDX-License-Identifier: MIT
// The scene window and the surface on its canvas, under the offscreen
// platform: settings, erase, hide on close, and the pixels a line covers.
#include <climits>
#include <random>
#include <vector>

#include <QCloseEvent>
#include <QPainter>
#include <QScreen>
#include <QtTest>

#include "ui/scene_surface.h"
#include "ui/scene_window.h"

using mirador::Pixel;
using mirador::ui::SceneSurface;
using mirador::ui::SceneWindow;

// Lets a std::vector<QPoint> travel in a QVariant, which addColumn and QFETCH need for the
// "expected" column. It has to stand at global scope and before the first use of the type as a
// column.
Q_DECLARE_METATYPE(std::vector<QPoint>)

namespace {

// Scans row by row, so the result is ordered by y and then by x, whatever direction a line was
// drawn in. QCOMPARE on vectors is order-sensitive, so expected lists must follow the same order.
// Only exact black counts.
std::vector<QPoint> black_pixels(const QImage& image)
{
    std::vector<QPoint> found;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == qRgb(0, 0, 0)) {
                found.emplace_back(x, y);
            }
        }
    }
    return found;
}

}  // namespace

class SceneWindowTest : public QObject {
    Q_OBJECT

private slots:
    void settings()
    {
        SceneWindow window;
        QCOMPARE(window.windowTitle(), QStringLiteral("Escena"));
        // No show() comes before this: constructing the window is expected to be enough to make it
        // visible.
        QVERIFY(window.isVisible());
        QCOMPARE(window.pos(), QPoint(367, 108));
        QCOMPARE(window.size(), QSize(400, 400));
        QCOMPARE(window.minimumSize(), QSize(400, 400));
        QCOMPARE(window.maximumSize(), QSize(400, 400));
        QCOMPARE(window.client_width(), 400);
        QCOMPARE(window.client_height(), 400);
        const Qt::WindowFlags flags = window.windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    }

    void closing_only_hides()
    {
        SceneWindow window;
        QVERIFY(window.close());
        QVERIFY(!window.isVisible());
        // With this attribute off, closing the scene does not count towards Qt's quitting when the
        // last window is closed.
        QVERIFY(!window.testAttribute(Qt::WA_QuitOnClose));
        window.show_without_activating();
        QVERIFY(window.isVisible());
    }

    void erase_fills_with_background_and_paint_shows_canvas()
    {
        SceneWindow window;
        // Starts from a wholly black canvas, so that the later erase has something to replace.
        window.image().fill(SceneWindow::kLineIndex);
        window.present();
        QImage black(400, 400, QImage::Format_RGB32);
        black.fill(Qt::black);
        QCOMPARE(window.screen(), black);
        // The erase fills the image only; the screen follows at present().
        window.erase();
        QCOMPARE(window.screen(), black);
        window.present();
        QImage filled(400, 400, QImage::Format_RGB32);
        filled.fill(window.background());
        QCOMPARE(window.screen(), filled);

        {
            SceneSurface surface(window);
            surface.move_to({10, 10});
            surface.line_to({300, 200});
        }
        // What the window paints is the canvas, pixel for pixel.
        const QImage painted = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(painted, window.screen());
    }

    // The screen image after a redraw (erase, lines, present) is the image,
    // colour for colour, whatever the lines (ends far outside, crossing,
    // one pixel long); after a change to the image made around the surface,
    // too.
    void screen_is_the_image_after_each_redraw()
    {
        SceneWindow window;
        // The fixed seed gives the same lines on every run, so a failing round number can be
        // reproduced.
        std::mt19937 rng(400);
        // A quarter of the draws lie in -1000..999, a quarter are an extreme int, and half lie in
        // -10..409, on or just around the canvas. The casts come before the subtractions to keep
        // them signed: a remainder of 300 gives -700 in the first case.
        const auto coordinate = [&] {
            switch (rng() % 4) {
            case 0: return int(rng() % 2000) - 1000;
            case 1: return rng() % 2 ? INT_MAX : INT_MIN;
            default: return int(rng() % 420) - 10;
            }
        };
        const auto same = [&window] {
            for (int y = 0; y < 400; ++y) {
                for (int x = 0; x < 400; ++x) {
                    // The image holds palette indices, so each is looked up before comparing. The
                    // alpha bits are forced on because pixel() returns opaque colours for the
                    // screen.
                    const QRgb want = 0xff000000u | window.image().palette()[window.image().at(x, y)];
                    if (window.screen().pixel(x, y) != want) return false;
                }
            }
            return true;
        };
        // One window serves all the rounds, so lines left over from an earlier round would show up
        // as well.
        for (int round = 0; round < 20; ++round) {
            window.erase();
            {
                SceneSurface surface(window);
                const int lines = int(rng() % 30);
                for (int i = 0; i < lines; ++i) {
                    surface.move_to({coordinate(), coordinate()});
                    surface.line_to({coordinate(), coordinate()});
                }
            }
            // There is no present() here: the screen must be up to date once the surface has gone
            // out of scope.
            QVERIFY2(same(), qPrintable(QString::number(round)));
        }
        window.erase();
        window.image().fill(SceneWindow::kLineIndex);
        {
            SceneSurface surface(window);
        }
        QVERIFY(same());
        // same() would also hold if the fill had been lost from both image and screen; this pins
        // the colour to black.
        QCOMPARE(window.screen().pixel(10, 10), qRgb(0, 0, 0));
    }

    // What the window itself shows (its own pixels, as the window system
    // has them) after each redraw is the screen image: a redraw repaints
    // only where the lines before and now can lie, from the lines, so the
    // pixels of the lines before must be gone and nothing else touched.
    // Also after a change to the image made around the surface, and after
    // the window is hidden and shown again.
    void window_shows_the_screen_image_after_each_redraw()
    {
        SceneWindow window;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto shown = [&window] {
            // (A repaint right after the window is shown again may wait for
            // the event loop, as Qt's repaints sometimes do.)
            QCoreApplication::processEvents();
            return window.QWidget::screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        };
        std::mt19937 rng(31);
        const auto coordinate = [&] {
            switch (rng() % 5) {
            case 0: return int(rng() % 2000) - 1000;
            case 1: return rng() % 2 ? INT_MAX : INT_MIN;
            case 2: return int(rng() % 60) + 170;  // a small picture in the middle
            default: return int(rng() % 420) - 10;
            }
        };
        for (int round = 0; round < 40; ++round) {
            window.erase();
            {
                SceneSurface surface(window);
                const int lines = round % 7 == 3 ? 0 : int(rng() % 12);
                for (int i = 0; i < lines; ++i) {
                    surface.move_to({coordinate(), coordinate()});
                    surface.line_to({coordinate(), coordinate()});
                }
            }
            QCOMPARE(window.screen().size(), QSize(400, 400));
            QVERIFY2(shown() == window.screen(), qPrintable(QString::number(round)));
            if (round == 20) {
                window.image().fill(SceneWindow::kLineIndex);
                window.present();
                QVERIFY(shown() == window.screen());
                QCOMPARE(window.screen().pixel(200, 200), qRgb(0, 0, 0));
            }
            if (round == 30) {
                window.hide();
                window.show_without_activating();
                QVERIFY(QTest::qWaitForWindowExposed(&window));
                QVERIFY(shown() == window.screen());
            }
        }
    }

    void line_pixels_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<std::vector<QPoint>>("expected");
        QTest::newRow("one pixel") << QPoint(5, 7) << QPoint(5, 7) << std::vector<QPoint>{{5, 7}};
        QTest::newRow("horizontal, both ends")
            << QPoint(2, 3) << QPoint(5, 3)
            << std::vector<QPoint>{{2, 3}, {3, 3}, {4, 3}, {5, 3}};
        // Drawn from y 6 up to y 4, but listed from 4 to 6, the order of black_pixels.
        QTest::newRow("vertical, upwards")
            << QPoint(9, 6) << QPoint(9, 4) << std::vector<QPoint>{{9, 4}, {9, 5}, {9, 6}};
        QTest::newRow("diagonal")
            << QPoint(0, 0) << QPoint(2, 2) << std::vector<QPoint>{{0, 0}, {1, 1}, {2, 2}};
        QTest::newRow("from outside on the left")
            << QPoint(-50, 1) << QPoint(1, 1) << std::vector<QPoint>{{0, 1}, {1, 1}};
        QTest::newRow("end on column 400 is off the canvas")
            << QPoint(398, 399) << QPoint(400, 399) << std::vector<QPoint>{{398, 399}, {399, 399}};
        QTest::newRow("wholly outside") << QPoint(-5, -5) << QPoint(-1, -9) << std::vector<QPoint>{};
        // The height of this line, INT_MAX - INT_MIN, does not fit in an int, so clipping must
        // cope with differences that wide.
        QTest::newRow("extreme positions, outside")
            << QPoint(INT_MIN, INT_MIN) << QPoint(INT_MIN, INT_MAX) << std::vector<QPoint>{};
        std::vector<QPoint> top_row;
        for (int x = 0; x < 400; ++x) {
            top_row.emplace_back(x, 0);
        }
        QTest::newRow("extreme positions, across the top row")
            << QPoint(INT_MIN, 0) << QPoint(INT_MAX, 0) << top_row;
    }

    void line_pixels()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(std::vector<QPoint>, expected);
        SceneWindow window;
        // Erased first, so that the line's pixels are the only black ones.
        window.erase();
        {
            SceneSurface surface(window);
            surface.move_to({from.x(), from.y()});
            surface.line_to({to.x(), to.y()});
        }
        QCOMPARE(black_pixels(window.screen()), expected);
    }

    void line_to_continues_from_its_end()
    {
        SceneWindow window;
        window.erase();
        {
            SceneSurface surface(window);
            QCOMPARE(surface.client_height(), 400);
            surface.move_to({1, 1});
            surface.line_to({3, 1});
            surface.line_to({3, 2});
        }
        // The corner (3, 1) belongs to both lines but is listed once, since the scan visits each
        // pixel once. The extra parentheses keep the macro from splitting the list at its commas.
        QCOMPARE(black_pixels(window.screen()),
                 (std::vector<QPoint>{{1, 1}, {2, 1}, {3, 1}, {3, 2}}));
    }
};

QTEST_MAIN(SceneWindowTest)
#include "scene_window_test.moc"
