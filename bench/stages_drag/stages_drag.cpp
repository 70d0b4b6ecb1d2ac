// SPDX-License-Identifier: MIT
// A drag in the scene window, as the pointer makes it: a press, MOVES moves
// of a few pixels (each orbits the camera and redraws), a release; with
// --etapas the window "Etapas" is open and brought up to date after every
// move (each as if it came a frame after the one before), so that every
// redraw is shown there too. The whole process is what a paired run times
// (one run with --etapas beside one without); the program also prints the
// drag's own time and its redraws a second.
//
//   stages_drag_bench [--etapas] [--grid] [--moves N] [--layout full|narrow|presentation]
//
// Run it under Xvfb (a window manager makes it closer to a desktop), or with
// QT_QPA_PLATFORM=offscreen for a rough figure.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>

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
    std::fprintf(stderr, "usage: stages_drag_bench [--etapas] [--grid] [--moves N] [--layout full|narrow|presentation]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    bool etapas = false;
    bool grid = false;
    int moves = 120;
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

    SceneWindow& scene = viewer.scene();
    QPointF at(scene.width() / 2.0, scene.height() / 2.0);
    QElapsedTimer clock;
    clock.start();
    send_mouse(scene, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    for (int k = 0; k < moves; ++k) {
        // Back and forth, so that the camera stays in view whatever MOVES is.
        at += QPointF((k / 30) % 2 == 0 ? 3 : -3, (k / 15) % 2 == 0 ? 1 : -1);
        send_mouse(scene, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        if (etapas) viewer.panel().stages_window()->flush();
        QCoreApplication::processEvents();  // the scene and "Etapas" reach the screen
    }
    send_mouse(scene, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    QCoreApplication::processEvents();
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    std::printf("%s%s: %d moves in %.2f ms, %.3f ms a move, %.0f redraws a second\n", etapas ? "etapas" : "closed",
                grid ? " grid" : " house", moves, ms, ms / moves, moves * 1000.0 / ms);
    return 0;
}
