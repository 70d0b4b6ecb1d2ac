// SPDX-License-Identifier: MIT
// End to end under a window manager (openbox), where showing a window
// activates it unless it is shown without activation: the keyboard stays in
// the control panel through every redraw, the scene window comes back from
// minimised and from closed without taking it, a redraw behind a modal box
// leaves the box on top, and "mirador3d FILE" draws the fitted model.
//
//   window_manager_e2e MIRADOR3D SCENE_FILE OUTPUT_DIR
//
// Exits 77 (skipped) when Xvfb, openbox, xdotool, xprop or import is not
// installed.
#include <algorithm>
#include <cstdio>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "core/open_scene.h"
#include "core/viewer_state.h"
#include "house_segments.h"
#include "recording_surface.h"
#include "viewing/drawing.h"
#include "xvfb_session.h"

using mirador::testing::check;
using mirador::testing::failures;
using mirador::testing::same_pixels;
using mirador::testing::PixelLines;
using mirador::testing::wait_until;
using mirador::testing::kSkipped;
using mirador::testing::start_with_tools;
using mirador::testing::XvfbSession;

namespace {


class Session {
public:
    Session(const XvfbSession& display, const QDir& out) : display_(display), out_(out) {}

    QString window(const QString& caption) const
    {
        const QStringList ids = display_.visible_windows(QStringLiteral("^") + caption + "$");
        return ids.size() == 1 ? ids.front() : QString();
    }
    QString active_caption() const
    {
        return display_.run(QStringLiteral("xdotool"), {"getactivewindow", "getwindowname"}).trimmed();
    }
    QString active_window() const
    {
        return display_.run(QStringLiteral("xdotool"), {"getactivewindow"}).trimmed();
    }
    // Whether window `upper` is stacked above window `lower` (both as
    // xdotool names them, in decimal), in the window manager's stacking list.
    bool stacked_above(const QString& upper, const QString& lower) const
    {
        const QString list = display_.run(QStringLiteral("xprop"), {"-root", "_NET_CLIENT_LIST_STACKING"});
        const qsizetype start = list.indexOf(u'#');
        QList<qulonglong> bottom_to_top;
        for (const QString& id : list.mid(start + 1).split(u',', Qt::SkipEmptyParts)) {
            bottom_to_top.append(id.trimmed().toULongLong(nullptr, 16));
        }
        const qsizetype up = bottom_to_top.indexOf(upper.toULongLong());
        const qsizetype low = bottom_to_top.indexOf(lower.toULongLong());
        if (up < 0 || low <= 0 || up < low) {
            std::printf("stacking, bottom to top: %s\n", qPrintable(list.mid(start + 1).trimmed()));
        }
        return up >= 0 && low >= 0 && up > low;
    }
    bool panel_keeps_the_keyboard() const
    {
        // Give a wrongly activated window time to take the focus.
        QThread::msleep(400);
        const QString active = active_caption();
        if (active != QStringLiteral("Mirador 3D")) {
            std::printf("the active window is '%s'\n", qPrintable(active));
        }
        return active == QStringLiteral("Mirador 3D");
    }
    // Waits until the scene window's client area shows `segments`.
    bool scene_shows(const PixelLines& segments, const QString& file) const
    {
        QImage shot, expected;
        const bool shown = wait_until([&] {
            const QString id = window(QStringLiteral("Escena"));
            if (id.isEmpty()) return false;
            const QString path = out_.filePath(file);
            display_.run(QStringLiteral("import"), {"-window", id, path});
            shot = QImage(path).convertToFormat(QImage::Format_RGB32);
            if (shot.size() != QSize(400, 400)) return false;
            expected = mirador::testing::drawn_segments(segments, QSize(400, 400), shot.pixel(1, 1));
            return same_pixels(shot, expected);
        }, 15000);
        if (!shown && !expected.isNull()) expected.save(out_.filePath(QStringLiteral("expected-") + file));
        if (!shown) {
            std::printf("windows captioned Escena: '%s', the last picture %dx%d\n",
                        qPrintable(display_.visible_windows(QStringLiteral("^Escena$")).join(' ')),
                        shot.width(), shot.height());
        }
        return shown;
    }

private:
    const XvfbSession& display_;
    QDir out_;
};

}  // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: window_manager_e2e MIRADOR3D SCENE_FILE OUTPUT_DIR\n");
        return 2;
    }
    const QString viewer_path = QString::fromLocal8Bit(argv[1]);
    const QString scene_file = QString::fromLocal8Bit(argv[2]);
    const QDir out(QString::fromLocal8Bit(argv[3]));
    QDir().mkpath(out.path());
    // A small laptop's screen: "Etapas" fits on it beside the scene window.
    XvfbSession display(QStringLiteral("1366x768x24"));
    if (!start_with_tools(display, {"Xvfb", "openbox", "xdotool", "xprop", "import"})) {
        return kSkipped;
    }
    const QProcessEnvironment env = display.environment();
    const mirador::testing::WindowManager wm(display);

    const Session session(display, out);
    const auto& house = mirador::testing::kHousePerspectiveSegments;
    const auto& parallel = mirador::testing::kHouseParallelSegments;
    {
        QProcess viewer;
        viewer.setProcessEnvironment(env);
        viewer.setProcessChannelMode(QProcess::ForwardedChannels);
        viewer.start(viewer_path, {});
        check(viewer.waitForStarted(30000), "the viewer starts");
        check(wait_until([&] { return !session.window(QStringLiteral("Mirador 3D")).isEmpty(); }),
              "the panel appears");

        check(session.scene_shows(house, QStringLiteral("wm-1-start.png")), "start-up draws the house");
        check(session.panel_keeps_the_keyboard(), "at start-up the panel has the keyboard");

        // Alt+A opens "Archivo"; Esc closes it; the keyboard stays.
        const auto viewer_windows = [&] {
            return display.run(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--class", "mirador3d"})
                .split(u'\n', Qt::SkipEmptyParts)
                .size();
        };
        const int windows = viewer_windows();
        display.key(QStringLiteral("alt+a"));
        check(wait_until([&] { return viewer_windows() > windows; }, 5000), "Alt+A opens the menu");
        display.key(QStringLiteral("Escape"));
        display.key(QStringLiteral("Escape"));
        check(session.panel_keeps_the_keyboard(), "after Esc out of the menu the panel has the keyboard");

        // Alt+Tab away and back, then Space on "Redibujar" (it has the focus).
        display.key(QStringLiteral("alt+Tab"));
        QThread::msleep(400);
        if (session.active_caption() != QStringLiteral("Mirador 3D")) {
            display.key(QStringLiteral("alt+Tab"));
        }
        check(session.panel_keeps_the_keyboard(), "Alt+Tab reaches the panel");
        display.key(QStringLiteral("space"));
        check(session.panel_keeps_the_keyboard(), "after Space on Redibujar the panel has the keyboard");
        check(session.scene_shows(house, QStringLiteral("wm-2-redibujar.png")), "Space on Redibujar draws the house");

        // Tab to the projection group, Down to "Paralela".
        display.key(QStringLiteral("Tab"));
        display.key(QStringLiteral("Down"));
        check(session.scene_shows(parallel, QStringLiteral("wm-3-paralela.png")), "Down in the group draws in parallel");
        check(session.panel_keeps_the_keyboard(), "after an arrow in the group the panel has the keyboard");
        display.key(QStringLiteral("Up"));
        check(session.scene_shows(house, QStringLiteral("wm-4-perspectiva.png")), "Up in the group draws in perspective");
        check(session.panel_keeps_the_keyboard(), "after another arrow the panel has the keyboard");

        // The scene window over the panel: typing into a field and Enter.
        const QString scene_id = session.window(QStringLiteral("Escena"));
        display.xdotool({"windowmove", scene_id, "150", "150"});
        QThread::msleep(400);
        display.key(QStringLiteral("Tab"));        // Edit1
        display.key(QStringLiteral("ctrl+a"));
        display.type(QStringLiteral("16"));
        display.key(QStringLiteral("Return"));
        check(session.panel_keeps_the_keyboard(), "typing into an overlapped field leaves the keyboard in the panel");
        check(session.scene_shows(house, QStringLiteral("wm-5-overlapped.png")), "Enter in the field draws the house");

        // A minimised scene window comes back on a redraw, without the
        // keyboard. (Minimised over the panel, it comes back at once: the
        // uncovered panel repaints, and every repaint redraws.)
        display.xdotool({"windowmove", scene_id, "360", "100"});
        QThread::msleep(400);
        display.xdotool({"windowminimize", scene_id});
        check(wait_until([&] { return session.window(QStringLiteral("Escena")).isEmpty(); }, 5000),
              "the scene window is minimised");

        display.xdotool({"windowactivate", session.window(QStringLiteral("Mirador 3D"))});
        QThread::msleep(300);
        display.key(QStringLiteral("Return"));
        check(session.scene_shows(house, QStringLiteral("wm-6-restored.png")),
              "Redibujar brings the minimised scene window back, drawn");
        check(session.panel_keeps_the_keyboard(), "after the restore the panel has the keyboard");

        // Closed, the scene window comes back on the next redraw, and being
        // mapped again does not make the window manager give it the keyboard.
        const QString panel_id = session.window(QStringLiteral("Mirador 3D"));
        display.xdotool({"windowactivate", session.window(QStringLiteral("Escena"))});
        check(wait_until([&] { return session.active_caption() == QStringLiteral("Escena"); }, 5000),
              "the scene window can be activated");
        display.key(QStringLiteral("alt+F4"));
        check(wait_until([&] { return session.window(QStringLiteral("Escena")).isEmpty(); }, 5000),
              "Alt+F4 closes the scene window");
        display.xdotool({"windowactivate", panel_id});
        QThread::msleep(300);
        display.key(QStringLiteral("Return"));
        check(session.scene_shows(house, QStringLiteral("wm-6-reopened.png")),
              "Enter in a field shows the closed scene window again, drawn");
        check(session.panel_keeps_the_keyboard(), "after the scene window reopens the panel has the keyboard");

        // A redraw while a modal box is open (here the panel's repaint when
        // it comes back from beyond the screen's left edge, behind
        // "Abrir...") leaves the box over the scene window.
        display.key(QStringLiteral("alt+a"));
        QThread::msleep(300);
        display.key(QStringLiteral("a"));
        check(wait_until([&] { return session.active_window() != panel_id; }, 5000), "Abrir... opens its box");
        const QString box_id = session.active_window();
        const QString reopened_id = session.window(QStringLiteral("Escena"));
        check(session.stacked_above(box_id, reopened_id), "the box opens over the scene window");
        const QRect panel_frame = display.window_frame(panel_id);
        display.xdotool({"windowmove", panel_id, QString::number(-panel_frame.width() / 2),
                         QString::number(panel_frame.y())});
        QThread::msleep(400);
        display.xdotool({"windowmove", panel_id, QString::number(panel_frame.x()), QString::number(panel_frame.y())});
        QThread::msleep(800);
        check(session.stacked_above(box_id, reopened_id),
              "a redraw behind the box leaves the box over the scene window");
        display.key(QStringLiteral("Escape"));
        check(wait_until([&] { return session.active_caption() == QStringLiteral("Mirador 3D"); }, 5000),
              "Esc closes the box and the panel has the keyboard");

        display.key(QStringLiteral("alt+a"));
        QThread::msleep(300);
        display.key(QStringLiteral("s"));
        check(viewer.waitForFinished(20000) && viewer.exitCode() == 0, "Archivo > Salir ends the program");
        if (viewer.state() != QProcess::NotRunning) {
            viewer.kill();
            viewer.waitForFinished(5000);
        }
    }
    {
        // "mirador3d FILE" opens the file after start-up.
        PixelLines fitted;
        try {
            fitted = mirador::testing::fitted_lines(scene_file);
        } catch (const std::exception& failure) {
            std::printf("the scene file cannot be read: %s\n", failure.what());
        }
        check(!fitted.empty(), "the scene file has a drawing");
        QProcess viewer;
        viewer.setProcessEnvironment(env);
        viewer.setProcessChannelMode(QProcess::ForwardedChannels);
        viewer.start(viewer_path, {scene_file});
        check(viewer.waitForStarted(30000), "the viewer starts with a file");
        check(session.scene_shows(fitted, QStringLiteral("wm-7-file.png")), "mirador3d FILE draws the fitted model");
        check(session.panel_keeps_the_keyboard(), "the panel has the keyboard");
        viewer.kill();
        viewer.waitForFinished(5000);
    }
    {
        // One error box at a time: a bad text, its box closed, then a picture
        // saved into a folder that does not exist. Only the panel and one box
        // are named "Mirador 3D" at any moment, and one Enter closes each.
        QProcess viewer;
        viewer.setProcessEnvironment(env);
        viewer.setProcessChannelMode(QProcess::ForwardedChannels);
        viewer.start(viewer_path, {});
        check(viewer.waitForStarted(30000), "the viewer starts again");
        check(session.scene_shows(house, QStringLiteral("wm-8-start.png")), "the house is drawn");
        const auto named_mirador = [&] { return display.visible_windows(QStringLiteral("^Mirador 3D$")).size(); };
        // The most windows named "Mirador 3D" seen over `ms` milliseconds.
        const auto most_named_mirador = [&](int ms) {
            qsizetype most = 0;
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < ms) {
                most = std::max(most, named_mirador());
                QThread::msleep(100);
            }
            return most;
        };

        // "Etapas" opens beside the scene window, on the screen.
        display.key(QStringLiteral("alt+v"));
        QThread::msleep(300);
        display.key(QStringLiteral("e"));
        check(wait_until([&] { return !session.window(QStringLiteral("Etapas")).isEmpty(); }, 10000),
              "Ver > Etapas del proceso opens Etapas");
        QThread::msleep(500);
        const QRect stages = display.window_frame(session.window(QStringLiteral("Etapas")));
        const QRect scene = display.window_frame(session.window(QStringLiteral("Escena")));
        std::printf("Etapas at %d,%d %dx%d; Escena at %d,%d %dx%d\n", stages.x(), stages.y(), stages.width(),
                    stages.height(), scene.x(), scene.y(), scene.width(), scene.height());
        check(!stages.isEmpty() && !stages.intersects(scene), "Etapas does not cover the scene window");
        check(QRect(0, 0, 1366, 768).contains(stages), "Etapas fits on a 1366 x 768 screen");
        display.screenshot(out.filePath(QStringLiteral("wm-9-etapas.png")));

        display.xdotool({"windowactivate", session.window(QStringLiteral("Mirador 3D"))});
        QThread::msleep(400);
        display.key(QStringLiteral("Tab"));  // the projection group
        display.key(QStringLiteral("Tab"));  // Edit1
        display.key(QStringLiteral("ctrl+a"));
        display.type(QStringLiteral("abc"));
        display.key(QStringLiteral("Return"));
        check(wait_until([&] { return named_mirador() == 2; }, 10000), "a bad text opens one error box");
        check(most_named_mirador(1500) == 2, "the bad text's box stands alone");
        display.key(QStringLiteral("Return"));
        check(wait_until([&] { return named_mirador() == 1; }, 10000), "one Enter closes the box");
        check(most_named_mirador(1500) == 1, "closing the box opens no other");

        display.key(QStringLiteral("alt+a"));
        QThread::msleep(300);
        display.key(QStringLiteral("g"));
        check(wait_until([&] { return !session.window(QStringLiteral("Guardar imagen")).isEmpty(); }, 10000),
              "Archivo > Guardar imagen opens its dialog");
        QThread::msleep(500);
        display.key(QStringLiteral("ctrl+a"));
        display.type(QStringLiteral("/no-such-folder/picture.png"));
        display.key(QStringLiteral("Return"));
        check(wait_until([&] { return named_mirador() == 2; }, 10000), "a failed save opens one error box");
        display.screenshot(out.filePath(QStringLiteral("wm-10-save-error.png")));
        check(most_named_mirador(2000) == 2, "the save's box stands alone: the bad text is not shown again");
        display.key(QStringLiteral("Return"));
        check(wait_until([&] { return named_mirador() == 1; }, 10000), "one Enter closes the save's box");
        check(most_named_mirador(1500) == 1, "no box follows");
        viewer.kill();
        viewer.waitForFinished(5000);
    }
    std::printf("%d check(s) failed; screenshots in %s\n", failures, qPrintable(out.path()));
    return failures == 0 ? 0 : 1;
}
