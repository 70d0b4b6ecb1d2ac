// SPDX-License-Identifier: MIT
// End to end on a projector's screen (1024 x 768) under a window manager
// (openbox): "Etapas" opened from "Ver", and then "Ver > Modo presentación",
// leave the panel, the scene window and "Etapas" side by side, none over
// another and all on the screen, through a redraw that brings the scene
// window to the front.
//
//   presentation_e2e MIRADOR3D OUTPUT_DIR
//
// Exits 77 (skipped) when Xvfb, openbox, xdotool, xwininfo or import is not
// installed.
#include <cstdio>

#include <QDir>
#include <QGuiApplication>
#include <QRect>
#include <QTemporaryDir>
#include <QThread>

#include "xvfb_session.h"

using mirador::testing::check;
using mirador::testing::failures;
using mirador::testing::kSkipped;
using mirador::testing::start_with_tools;
using mirador::testing::wait_until;
using mirador::testing::XvfbSession;

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: presentation_e2e MIRADOR3D OUTPUT_DIR\n");
        return 2;
    }
    const QString viewer_path = QString::fromLocal8Bit(argv[1]);
    const QDir out(QString::fromLocal8Bit(argv[2]));
    QDir().mkpath(out.path());
    XvfbSession display(QStringLiteral("1024x768x24"));
    if (!start_with_tools(display, {"Xvfb", "openbox", "xdotool", "xwininfo", "import"})) return kSkipped;
    const QProcessEnvironment env = display.environment();
    const mirador::testing::WindowManager wm(display);

    const auto window = [&](const QString& caption) {
        const QStringList ids = display.visible_windows(QStringLiteral("^") + caption + "$");
        return ids.size() == 1 ? ids.front() : QString();
    };
    // A window's frame as the window manager draws it, title bar and
    // borders included, where it stands on the screen.
    const auto outer_frame = [&](const QString& id) {
        const QString info = display.run(QStringLiteral("xwininfo"), {"-frame", "-id", id});
        int x = 0, y = 0, w = 0, h = 0;
        for (const QString& line : info.split(u'\n', Qt::SkipEmptyParts)) {
            const QString value = line.section(u':', 1).trimmed();
            if (line.contains(QStringLiteral("Absolute upper-left X"))) x = value.toInt();
            if (line.contains(QStringLiteral("Absolute upper-left Y"))) y = value.toInt();
            if (line.trimmed().startsWith(QStringLiteral("Width:"))) w = value.toInt();
            if (line.trimmed().startsWith(QStringLiteral("Height:"))) h = value.toInt();
        }
        return QRect(x, y, w, h);
    };
    // The three windows' frames, pairwise apart and on the screen.
    const auto apart = [&](const char* when) {
        const QStringList captions{QStringLiteral("Mirador 3D"), QStringLiteral("Escena"), QStringLiteral("Etapas")};
        QList<QRect> frames;
        for (const QString& caption : captions) {
            const QRect frame = outer_frame(window(caption));
            std::printf("%s: %s at %d,%d %dx%d\n", when, qPrintable(caption), frame.x(), frame.y(), frame.width(),
                        frame.height());
            frames << frame;
        }
        bool ok = true;
        for (qsizetype i = 0; i < frames.size(); ++i) {
            ok = ok && !frames[i].isEmpty() && QRect(0, 0, 1024, 768).contains(frames[i]);
            for (qsizetype j = i + 1; j < frames.size(); ++j) ok = ok && !frames[i].intersects(frames[j]);
        }
        return ok;
    };

    QProcess viewer;
    viewer.setProcessEnvironment(env);
    viewer.setProcessChannelMode(QProcess::ForwardedChannels);
    viewer.start(viewer_path, {});
    check(viewer.waitForStarted(30000), "the viewer starts");
    check(wait_until([&] { return !window(QStringLiteral("Escena")).isEmpty(); }, 15000), "the scene window appears");
    QThread::msleep(500);

    // "Ver > Etapas del proceso" on a screen with no room beside the scene.
    display.key(QStringLiteral("alt+v"));
    QThread::msleep(300);
    display.key(QStringLiteral("e"));
    check(wait_until([&] { return !window(QStringLiteral("Etapas")).isEmpty(); }, 10000), "Etapas opens");
    QThread::msleep(800);
    check(apart("Etapas"), "Etapas, the panel and the scene window lie apart on a 1024 x 768 screen");
    display.screenshot(out.filePath(QStringLiteral("etapas-1024.png")));

    // "Ver > Modo presentación", then a redraw from the panel.
    display.xdotool({"windowactivate", window(QStringLiteral("Mirador 3D"))});
    QThread::msleep(400);
    display.key(QStringLiteral("alt+v"));
    QThread::msleep(300);
    display.key(QStringLiteral("s"));
    QThread::msleep(1000);
    check(apart("presentation"), "in the presentation the three windows lie apart on the screen");
    display.xdotool({"windowactivate", window(QStringLiteral("Mirador 3D"))});
    QThread::msleep(400);
    display.key(QStringLiteral("Tab"));
    display.key(QStringLiteral("Tab"));
    display.key(QStringLiteral("ctrl+a"));
    display.type(QStringLiteral("17"));
    display.key(QStringLiteral("Return"));
    QThread::msleep(1000);
    check(apart("after a redraw"), "after a redraw the three windows still lie apart");
    display.screenshot(out.filePath(QStringLiteral("presentation-1024.png")));

    viewer.kill();
    viewer.waitForFinished(5000);
    std::printf("%d check(s) failed; screenshots in %s\n", failures, qPrintable(out.path()));
    return failures == 0 ? 0 : 1;
}
