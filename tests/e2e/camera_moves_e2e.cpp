// SPDX-License-Identifier: MIT
// End to end: the camera moved live in the real viewer on its own Xvfb
// display (a drag, a wheel turn, Ctrl+Z) and the camera it then holds saved
// through "Guardar cámara...": the renderer draws from that file the very
// pixels the scene window shows, and undoing brings back the start-up texts.
//
//   camera_moves_e2e MIRADOR3D MIRADOR3D_RENDER OUTPUT_DIR
//
// Exits 77 (skipped) when Xvfb, xdotool or import is not installed.
#include <cstdio>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QThread>

#include "xvfb_session.h"

using mirador::testing::check;
using mirador::testing::failures;
using mirador::testing::kSkipped;
using mirador::testing::start_with_tools;
using mirador::testing::wait_until;
using mirador::testing::XvfbSession;

namespace {

constexpr QPoint kPanel(107, 118);
constexpr QRect kScene(367, 108, 400, 400);

// Which pixels are the lines' (black), row by row.
QByteArray line_mask(const QImage& picture)
{
    QByteArray mask;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) mask.append(picture.pixel(x, y) == qRgb(0, 0, 0) ? '1' : '0');
    }
    return mask;
}

}  // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: camera_moves_e2e MIRADOR3D MIRADOR3D_RENDER OUTPUT_DIR\n");
        return 2;
    }
    const QString viewer_path = QString::fromLocal8Bit(argv[1]);
    const QString render_path = QString::fromLocal8Bit(argv[2]);
    const QDir out(QString::fromLocal8Bit(argv[3]));
    QDir().mkpath(out.path());
    XvfbSession display;
    if (!start_with_tools(display, {"Xvfb", "xdotool", "import"})) return kSkipped;

    QProcess viewer;
    viewer.setProcessEnvironment(display.environment());
    viewer.setProcessChannelMode(QProcess::ForwardedChannels);
    viewer.start(viewer_path, {});
    check(viewer.waitForStarted(30000), "the viewer starts");

    QImage shot;
    QByteArray start_mask;
    check(wait_until([&] {
              shot = display.screenshot(out.filePath(QStringLiteral("1-start.png")));
              if (shot.isNull() || shot.pixel(kScene.topLeft() + QPoint(1, 1)) == qRgb(0, 0, 0)) return false;
              start_mask = line_mask(shot.copy(kScene));
              return start_mask.contains('1');
          }),
          "start-up draws the house");

    // Saves the camera the viewer holds through "Archivo > Guardar cámara...".
    const int windows = display.visible_windows(".").size();
    const auto save_camera = [&](const QString& path) {
        QFile::remove(path);
        display.click(QPoint(kPanel.x() + 20, kPanel.y() + 9));  // "&Archivo"
        QThread::msleep(300);
        display.key(QStringLiteral("m"));  // "Guardar cá&mara..."
        check(wait_until([&] { return display.visible_windows(".").size() > windows; }), "the save dialog appears");
        QThread::msleep(300);
        display.key(QStringLiteral("ctrl+a"));
        display.type(path);
        display.key(QStringLiteral("Return"));
        return wait_until([&] { return QFile::exists(path); });
    };
    // The renderer's picture of a camera file, as the lines' pixels.
    const auto rendered = [&](const QString& camera, const QString& png) {
        QProcess render;
        render.start(render_path, {"--camera", camera, "-o", png});
        render.waitForFinished(30000);
        return line_mask(QImage(png).convertToFormat(QImage::Format_RGB32));
    };

    // 1. A drag orbits, a wheel notch zooms: the scene changes, and the
    //    fields' camera draws, through the renderer, what the window shows.
    const QPoint centre = kScene.center();
    display.xdotool({"mousemove", QString::number(centre.x()), QString::number(centre.y()), "mousedown", "1"});
    for (int step = 1; step <= 6; ++step) {
        display.xdotool({"mousemove", QString::number(centre.x() + 10 * step), QString::number(centre.y() - 4 * step)});
        QThread::msleep(50);
    }
    display.xdotool({"mouseup", "1"});
    display.xdotool({"click", "4"});  // the wheel, one notch away from the user
    QByteArray moved_mask;
    check(wait_until([&] {
              shot = display.screenshot(out.filePath(QStringLiteral("2-moved.png")));
              moved_mask = line_mask(shot.copy(kScene));
              return !shot.isNull() && moved_mask != start_mask && moved_mask.contains('1');
          }),
          "the drag and the wheel move the picture");
    QThread::msleep(500);
    shot = display.screenshot(out.filePath(QStringLiteral("2-moved.png")));
    moved_mask = line_mask(shot.copy(kScene));
    const QString moved_camera = out.filePath(QStringLiteral("moved.camera"));
    check(save_camera(moved_camera), "Guardar cámara writes the moved camera");
    check(rendered(moved_camera, out.filePath(QStringLiteral("moved.png"))) == moved_mask,
          "the renderer draws from the moved camera's texts what the window shows");

    // 2. Ctrl+Z twice (the wheel, then the whole drag) brings back the
    //    start-up camera, its texts exactly.
    display.click(QPoint(kPanel.x() + 120, kPanel.y() + 400));  // the panel's face, clear of the controls
    display.key(QStringLiteral("ctrl+z"));
    display.key(QStringLiteral("ctrl+z"));
    check(wait_until([&] {
              shot = display.screenshot(out.filePath(QStringLiteral("3-undone.png")));
              return line_mask(shot.copy(kScene)) == start_mask;
          }),
          "two undos bring back the start-up picture");
    const QString undone_camera = out.filePath(QStringLiteral("undone.camera"));
    check(save_camera(undone_camera), "Guardar cámara writes the camera after the undos");
    QFile saved(undone_camera);
    const QByteArray bytes = saved.open(QIODevice::ReadOnly) ? saved.readAll() : QByteArray();
    check(bytes.contains("vrp.x=16\nvrp.y=0\nvrp.z=54\nvpn.x=1\nvpn.y=0\nvpn.z=1\n") &&
              bytes.contains("prp.z=28.28\nfront=1\nback=-29\numin=-20\numax=20\nvmin=-5\nvmax=35\n"),
          "the undone camera is the start-up camera's texts");

    viewer.kill();
    viewer.waitForFinished(5000);
    std::printf("%d check(s) failed; screenshots in %s\n", failures, qPrintable(out.path()));
    return failures == 0 ? 0 : 1;
}
