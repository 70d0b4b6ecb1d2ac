// SPDX-License-Identifier: MIT
// End to end: the real viewer on its own Xvfb display, driven with xdotool as
// a user would, checked on screenshots pixel by pixel.
//
//   viewer_e2e MIRADOR3D OUTPUT_DIR
//
// Exits 77 (skipped) when Xvfb, xdotool or import is not installed.
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include "house_segments.h"
#include "xvfb_session.h"
#include "core/open_scene.h"
#include "recording_surface.h"
#include "core/viewer_state.h"
#include "viewing/drawing.h"

using mirador::testing::check;
using mirador::testing::failures;
using mirador::testing::same_pixels;
using mirador::testing::wait_until;
using mirador::testing::kSkipped;
using mirador::testing::start_with_tools;
using mirador::testing::XvfbSession;

namespace {

// Where the windows stand on a display without a window manager.
constexpr QPoint kPanel(107, 118);
constexpr QRect kScene(367, 108, 400, 400);

using mirador::testing::PixelLine;
using mirador::testing::PixelLines;
const PixelLines& kHousePerspective = mirador::testing::kHousePerspectiveSegments;
const PixelLines& kHouseParallel = mirador::testing::kHouseParallelSegments;

// A pyramid on a square base, with CR LF line ends.
const char kPyramid[] =
    "5        vertices\r\n"
    "-2 -2 0\r\n2 -2 0\r\n2 2 0\r\n-2 2 0\r\n0 0 3\r\n"
    "8        edges\r\n"
    "1 2\r\n2 3\r\n3 4\r\n4 1\r\n1 5\r\n2 5\r\n3 5\r\n4 5\r\n";

QImage drawn(const PixelLines& segments, QRgb background)
{
    return mirador::testing::drawn_segments(segments, kScene.size(), background);
}

}  // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: viewer_e2e MIRADOR3D OUTPUT_DIR\n");
        return 2;
    }
    const QString viewer_path = QString::fromLocal8Bit(argv[1]);
    const QDir out(QString::fromLocal8Bit(argv[2]));
    QDir().mkpath(out.path());
    XvfbSession display;
    if (!start_with_tools(display, {"Xvfb", "xdotool", "import"})) {
        return kSkipped;
    }

    QProcess viewer;
    viewer.setProcessEnvironment(display.environment());
    viewer.setProcessChannelMode(QProcess::ForwardedChannels);
    viewer.start(viewer_path, {});
    check(viewer.waitForStarted(30000), "the viewer starts");

    QImage shot;
    // Waits until the scene window shows `segments`; on a timeout the
    // expected picture is saved beside the last screenshot.
    const auto scene_shows = [&](const PixelLines& segments, const QString& file) {
        QImage expected;
        const bool shown = wait_until([&] {
            shot = display.screenshot(out.filePath(file));
            if (shot.isNull()) {
                return false;
            }
            // Until the window is mapped the screen there is black.
            const QRgb background = shot.pixel(kScene.topLeft() + QPoint(1, 1));
            expected = drawn(segments, background);
            return background != qRgb(0, 0, 0) && same_pixels(shot.copy(kScene), expected);
        });
        if (!shown) {
            expected.save(out.filePath(QStringLiteral("expected-") + file));
        }
        return shown;
    };

    // 1. Start-up draws the house in perspective.
    check(scene_shows(kHousePerspective, "1-perspective.png"), "start-up draws the house in perspective");
    check(display.visible_windows("^Escena$").size() == 1, "one window is captioned Escena");
    check(display.visible_windows("^Mirador 3D$").size() == 1, "one window is captioned Mirador 3D");
    // Docks match the windows to the launcher by the class that its desktop
    // entry names as StartupWMClass.
    check(display.run(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--class", "^mirador3d$"})
                  .split(u'\n', Qt::SkipEmptyParts)
                  .size() == 2,
          "both windows are of the class mirador3d");
    const QRgb face = shot.pixel(kScene.topLeft() + QPoint(1, 1));
    check(shot.pixel(kPanel + QPoint(200, 400)) == face, "both windows have the button face colour");

    // The client area starts below the menu bar: find Edit1's top border,
    // the first row above a white field interior in a column clear of text.
    int client_top = -1;
    wait_until([&] {
        shot = display.screenshot(out.filePath(QStringLiteral("panel.png")));
        for (int y = kPanel.y(); !shot.isNull() && y < kPanel.y() + 120; ++y) {
            const QPoint at(kPanel.x() + 72 + 30, y);
            if (shot.pixel(at) != face && shot.pixel(at + QPoint(0, 2)) == qRgb(255, 255, 255)) {
                client_top = y - 40;
                return true;
            }
        }
        return false;
    });
    check(client_top > kPanel.y(), "the fields stand below the menu bar");
    shot.copy(QRect(100, 100, 675, 460)).save(out.filePath(QStringLiteral("screenshot.png")));
    const auto client = [&](int x, int y) { return QPoint(kPanel.x() + x, client_top + y); };
    const QPoint edit12 = client(152 + 16, 112 + 10);
    const QPoint redraw_button = client(72 + 37, 296 + 12);
    const QPoint perspective_button = client(56 + 16, 216 + 26);
    const QPoint parallel_button = client(56 + 16, 216 + 48);

    // 2. "Paralela" redraws in parallel projection at once.
    display.click(parallel_button);
    check(scene_shows(kHouseParallel, "2-parallel.png"), "Paralela draws the house in parallel");

    // 3. A bad field: an error box titled "Mirador 3D", nothing redrawn, and
    //    no second box from the repaint after it closes.
    display.click(edit12);
    display.key(QStringLiteral("ctrl+a"));
    display.type(QStringLiteral("abc"));
    display.click(redraw_button);
    check(wait_until([&] { return display.visible_windows("^Mirador 3D$").size() == 2; }),
          "Redibujar with a bad field opens an error box titled Mirador 3D");
    shot = display.screenshot(out.filePath(QStringLiteral("3-error-box.png")));
    check(same_pixels(shot.copy(kScene), drawn(kHouseParallel, face)), "the failed redraw erases nothing");
    display.key(QStringLiteral("Return"));
    check(wait_until([&] { return display.visible_windows("^Mirador 3D$").size() == 1; }),
          "OK closes the error box");
    QThread::msleep(1000);
    check(display.visible_windows("^Mirador 3D$").size() == 1,
          "the repaint after the box reports the same failure no more");

    // 4. The program goes on: correct the field, choose perspective.
    display.click(edit12);
    display.key(QStringLiteral("ctrl+a"));
    display.type(QStringLiteral("28.28"));
    display.click(perspective_button);
    check(scene_shows(kHousePerspective, "4-perspective-again.png"),
          "after the correction Perspectiva draws the house again");

    // 5. "&Abrir..." through the file dialog: the fitted scene is drawn.
    const QString scene_path = out.filePath(QStringLiteral("pyramid.txt"));
    {
        QFile file(scene_path);
        check(file.open(QIODevice::WriteOnly) && file.write(kPyramid) > 0, "the scene file is written");
    }
    PixelLines pyramid;
    try {
        pyramid = mirador::testing::fitted_lines(scene_path);
    } catch (const std::exception& failure) {
        std::printf("the scene file cannot be read: %s\n", failure.what());
    }
    check(!pyramid.empty(), "the pyramid has a drawing");
    const int windows_before = display.visible_windows(".").size();
    display.click(QPoint(kPanel.x() + 20, kPanel.y() + 9));  // "&Archivo"
    QThread::msleep(300);
    display.key(QStringLiteral("a"));                        // "&Abrir..."
    check(wait_until([&] { return display.visible_windows(".").size() > windows_before; }),
          "the open dialog appears");
    QThread::msleep(300);
    display.type(scene_path);
    display.key(QStringLiteral("Return"));
    check(scene_shows(pyramid, "5-opened.png"), "the opened scene is drawn fitted");

    // 6. "Salir" ends the program.
    display.click(client(72 + 37, 336 + 12));
    check(viewer.waitForFinished(20000) && viewer.exitStatus() == QProcess::NormalExit &&
              viewer.exitCode() == 0,
          "Salir ends the program");
    if (viewer.state() != QProcess::NotRunning) {
        viewer.kill();
        viewer.waitForFinished(5000);
    }
    std::printf("%d check(s) failed; screenshots in %s\n", failures, qPrintable(out.path()));
    return failures == 0 ? 0 : 1;
}
