// SPDX-License-Identifier: MIT
// A drag in the scene window, as the pointer makes it: a press, MOVES moves
// of a few pixels (each orbits the camera and redraws), a release; with
// --etapas the window "Etapas" is open and follows the redraws as it does
// for a user (at most once a screen frame, the last redraw shown once the
// moves stop). The moves come as a pointer sends them: PACE a second (120
// unless given), the event loop idle in between; --pace 0 sends each move
// as soon as the event loop has drained the one before, and --flush then
// brings "Etapas" up to date after every move (the worst case: every
// redraw shown there, however fast they come). The whole process
// is what a paired run times (one run with --etapas beside one without):
// with a pace, the wall time is mostly the pace's and the processor time
// is the work. The program also prints the drag's own time, the scene's
// redraws a second and how many times the step picture was painted.
//
//   stages_drag_bench [--etapas] [--grid] [--moves N] [--pace HZ] [--flush] [--layout full|narrow|presentation]
//
// Run it under Xvfb (a window manager makes it closer to a desktop), or with
// QT_QPA_PLATFORM=offscreen for a rough figure.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTimer>

#include "ui/control_panel.h"
#include "ui/scene_window.h"
#include "ui/stages_window.h"
#include "ui/user_dialogs.h"
#include "ui/viewer.h"

#ifndef MIRADOR_EXAMPLES_DIR
#define MIRADOR_EXAMPLES_DIR "examples"
#endif

namespace {

using namespace mirador::ui;

class OneFile : public UserDialogs {
public:
    std::optional<QString> file;
    std::optional<QString> choose_file_to_open(QWidget*) override { return file; }
    std::optional<QString> choose_file_to_save(QWidget*) override { return std::nullopt; }
    void show_error(QWidget*, const QString& text, const QString&) override
    {
        std::fprintf(stderr, "stages_drag_bench: error box: %s\n", qPrintable(text));
        std::exit(1);
    }
};

void send_mouse(QWidget& to, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, at, to.mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(&to, &event);
}

int usage()
{
    std::fprintf(stderr, "usage: stages_drag_bench [--etapas] [--grid] [--moves N] [--pace HZ] [--flush] [--layout full|narrow|presentation]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    bool etapas = false;
    bool grid = false;
    int moves = 120;
    int pace = 120;
    bool flush = false;
    std::string layout = "full";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--etapas") {
            etapas = true;
        } else if (a == "--grid") {
            grid = true;
        } else if (a == "--moves" && i + 1 < argc) {
            moves = std::atoi(argv[++i]);
            if (moves < 1 || moves > 100000) return usage();
        } else if (a == "--flush") {
            flush = true;
        } else if (a == "--pace" && i + 1 < argc) {
            pace = std::atoi(argv[++i]);
            if (pace < 0 || pace > 10000) return usage();
        } else if (a == "--layout" && i + 1 < argc) {
            layout = argv[++i];
            if (layout != "full" && layout != "narrow" && layout != "presentation") return usage();
        } else {
            return usage();
        }
    }
    int qt_argc = 1;
    QApplication app(qt_argc, argv);
    OneFile dialogs;
    Viewer viewer(dialogs, QStringLiteral("."));
    viewer.show();
    QCoreApplication::processEvents();
    if (grid) {
        dialogs.file = QStringLiteral(MIRADOR_EXAMPLES_DIR "/grid100.scene");
        viewer.panel().open_command();
    }
    if (etapas) {
        viewer.panel().stages_command();
        StagesWindow& stages = *viewer.panel().stages_window();
        if (layout == "narrow") stages.set_layout(StagesWindow::Layout::Narrow);
        if (layout == "presentation") stages.set_layout(StagesWindow::Layout::Presentation);
    }
    for (int k = 0; k < 5; ++k) QCoreApplication::processEvents();

    // The step picture's paints: what "Etapas" showed of the drag.
    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint) ++paints;
            return false;
        }
    } painted;
    if (etapas) viewer.panel().stages_window()->step_view().installEventFilter(&painted);

    SceneWindow& scene = viewer.scene();
    QPointF at(scene.width() / 2.0, scene.height() / 2.0);
    QElapsedTimer clock;
    clock.start();
    send_mouse(scene, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    int sent = 0;
    const auto next_move = [&] {
        // Back and forth, so that the camera stays in view whatever MOVES is.
        at += QPointF((sent / 30) % 2 == 0 ? 3 : -3, (sent / 15) % 2 == 0 ? 1 : -1);
        ++sent;
        send_mouse(scene, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
    };
    if (flush) pace = 0;
    if (pace == 0) {
        while (sent < moves) {
            next_move();
            if (etapas && flush) viewer.panel().stages_window()->flush();
            QCoreApplication::processEvents();  // the scene (and "Etapas", once a frame) reach the screen
        }
    } else {
        // Each move at its time on the pointer's clock; the loop sleeps between.
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QEventLoop loop;
        const auto schedule = [&] {
            const qint64 due = static_cast<qint64>(sent) * 1000000000 / pace;
            const qint64 wait = (due - clock.nsecsElapsed()) / 1000000;
            timer.start(static_cast<int>(std::max<qint64>(0, wait)));
        };
        QObject::connect(&timer, &QTimer::timeout, [&] {
            next_move();
            if (sent < moves) schedule(); else loop.quit();
        });
        schedule();
        loop.exec();
    }
    send_mouse(scene, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    const double drag_ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    // The last redraw reaches "Etapas" within a frame of the last move.
    {
        QEventLoop settle;
        QTimer::singleShot(2 * StagesWindow::kFrameMilliseconds + 2, &settle, &QEventLoop::quit);
        settle.exec();
    }
    QCoreApplication::processEvents();
    const double ms = drag_ms;
    std::printf("%s%s: %d moves (pace %d) in %.2f ms, %.3f ms a move, %.0f redraws a second, step picture painted %d times\n",
                etapas ? "etapas" : "closed", grid ? " grid" : " house", moves, pace, ms, ms / moves,
                moves * 1000.0 / ms, painted.paints);
    return 0;
}
