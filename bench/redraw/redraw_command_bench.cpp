// SPDX-License-Identifier: MIT
// A redraw command as the user waits for it, from "Redibujar" to the pixels
// in the scene window, beside a bare Qt program that does only the visible
// work: fill a 400 x 400 image, draw the same lines, repaint the window once.
// For the house and for a model of 100 vertices and 100 edges (the scene
// file given as the first argument).
//
//   redraw_command_bench GRID100_SCENE [benchmark options]
//
// Runs on the platform Qt picks: QT_QPA_PLATFORM=offscreen, or an X display
// (Xvfb) through DISPLAY. Under X, every iteration ends by reading one pixel
// of the window back from the server, a round trip that returns once the
// server has drawn everything asked before it: both sides pay it alike.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include "canvas/line.h"
#include "fixed_iterations.h"
#include "recording_surface.h"
#include "ui/control_panel.h"
#include "ui/scene_window.h"
#include "ui/user_dialogs.h"
#include "ui/viewer.h"
#include "app/viewer.h"
#include "viewing/drawing.h"
#include "viewing/trace.h"

namespace {

using namespace mirador;

class NoDialogs : public ui::UserDialogs {
public:
    std::optional<QString> choose_file_to_open(QWidget*) override { return std::nullopt; }
    std::optional<QString> choose_file_to_save(QWidget*) override { return std::nullopt; }
    void show_error(QWidget*, const QString& text, const QString&) override
    {
        std::fprintf(stderr, "unexpected error box: %s\n", qPrintable(text));
    }
};

// Processes what the window system has sent, so that no queue grows.
void settle()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents();
}

// Waits until the window system shows what `window` was asked to paint.
void wait_for_pixels(QWidget& window)
{
    if (QGuiApplication::platformName() != QStringLiteral("offscreen")) {
        const QPixmap pixel = window.screen()->grabWindow(window.winId(), 0, 0, 1, 1);
        benchmark::DoNotOptimize(pixel.cacheKey());
    }
}

// The viewer with the house, or with a scene file opened (its fitted texts
// are read back by the redraws).
struct RunningViewer {
    NoDialogs dialogs;
    ui::Viewer viewer{dialogs, QStringLiteral(".")};

    explicit RunningViewer(const std::string& scene)
    {
        viewer.show();
        for (int i = 0; i < 50; ++i) settle();
        if (!scene.empty()) {
            viewer.panel().open_file(scene);
        }
        viewer.panel().redraw_command();
        settle();
    }
};

void redraw_command(benchmark::State& state, const std::string& scene)
{
    RunningViewer run(scene);
    for (auto _ : state) {
        run.viewer.panel().redraw_command();
        settle();
        wait_for_pixels(run.viewer.scene());
    }
    state.counters["lines"] = static_cast<double>(run.viewer.scene().lines().size());
}

// The same with the camera changed before every redraw, VRP x alternating
// between its text and a quarter more, so that every redraw draws other
// pixels.
void redraw_command_moving(benchmark::State& state, const std::string& scene)
{
    RunningViewer run(scene);
    auto* field = run.viewer.panel().findChild<QLineEdit*>(QStringLiteral("Edit1"));
    const QString value = field->text();
    const QString other = QString::number(value.toDouble() + 0.25, 'g', 17);
    bool moved = false;
    for (auto _ : state) {
        moved = !moved;
        field->setText(moved ? other : value);
        run.viewer.panel().redraw_command();
        settle();
        wait_for_pixels(run.viewer.scene());
    }
    field->setText(value);
}

// The same with the camera moved before every redraw by the viewer's own
// move, a pan of a unit along u one way and then back: the fields then show
// the moved camera (the texts that changed), and the redraw draws it.
void redraw_command_panned(benchmark::State& state, const std::string& scene)
{
    RunningViewer run(scene);
    app::Viewer& viewer = run.viewer.panel().viewer();
    bool moved = false;
    for (auto _ : state) {
        moved = !moved;
        viewer.pan({moved ? 1.0 : -1.0, 0});
        settle();
        wait_for_pixels(run.viewer.scene());
    }
}

// The bare peer: a window showing a QImage, and the same segments.
class BareWindow : public QWidget {
public:
    BareWindow() : screen_(400, 400, QImage::Format_RGB32)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFixedSize(400, 400);
        move(367, 108);
        show();
    }
    QImage& screen() { return screen_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, screen_);
    }

private:
    QImage screen_;
};

void bare_peer(benchmark::State& state, const std::string& scene)
{
    std::vector<ui::SceneWindow::Line> lines;
    {
        RunningViewer run(scene);
        lines = run.viewer.scene().lines();
    }
    BareWindow window;
    for (int i = 0; i < 50; ++i) settle();
    for (auto _ : state) {
        window.screen().fill(QColor(0xef, 0xef, 0xef));
        {
            QPainter painter(&window.screen());
            painter.setPen(QPen(Qt::black, 1));
            for (const auto& line : lines) {
                painter.drawLine(line.from.x, line.from.y, line.to.x, line.to.y);
            }
        }
        window.repaint();
        settle();
        wait_for_pixels(window);
    }
    state.counters["lines"] = static_cast<double>(lines.size());
}

// What the lean peers do each time: the picture filled, one camera's lines
// after the other's written into it by the canvas's rasterizer, and the
// window repainted once.
void run_lean_peer(benchmark::State& state, const std::vector<ui::SceneWindow::Line> (&lines)[2])
{
    BareWindow window;
    for (int i = 0; i < 50; ++i) settle();
    bool moved = false;
    for (auto _ : state) {
        moved = !moved;
        QImage& picture = window.screen();
        picture.fill(QColor(0xef, 0xef, 0xef));
        const PixelRows32 rows{reinterpret_cast<std::uint32_t*>(picture.bits()), picture.width(), picture.height(),
                               picture.bytesPerLine() / 4};
        for (const auto& line : lines[moved ? 1 : 0]) draw_line(rows, line.from, line.to, 0xff000000u);
        window.repaint();
        settle();
        wait_for_pixels(window);
    }
}

// The lean peer of the panned camera: as lean_peer_moving, with the lines
// of the two cameras the pans draw.
void lean_peer_panned(benchmark::State& state, const std::string& scene)
{
    std::vector<ui::SceneWindow::Line> lines[2];
    {
        RunningViewer run(scene);
        app::Viewer& viewer = run.viewer.panel().viewer();
        viewer.pan({1.0, 0});
        lines[1] = run.viewer.scene().lines();
        viewer.pan({-1.0, 0});
        lines[0] = run.viewer.scene().lines();
    }
    run_lean_peer(state, lines);
}

// The lean peer of a moving camera: the two cameras' lines computed once,
// then each time the picture filled, the lines' pixels written into it by
// the canvas's rasterizer and the window repainted once: only the work a
// redraw cannot avoid.
void lean_peer_moving(benchmark::State& state, const std::string& scene)
{
    std::vector<ui::SceneWindow::Line> lines[2];
    {
        RunningViewer run(scene);
        lines[0] = run.viewer.scene().lines();
        auto* field = run.viewer.panel().findChild<QLineEdit*>(QStringLiteral("Edit1"));
        field->setText(QString::number(field->text().toDouble() + 0.25, 'g', 17));
        run.viewer.panel().redraw_command();
        lines[1] = run.viewer.scene().lines();
    }
    run_lean_peer(state, lines);
}

// Not a peer but a measure of what the peers leave out: the pipeline's
// arithmetic alone (both camera matrices, 100 vertices transformed, 100
// edges clipped and converted to pixels) for the two cameras of
// redraw_command_moving in turn, onto a surface that keeps nothing.
void pipeline_moving(benchmark::State& state, const std::string& scene)
{
    ViewParams cameras[2];
    WireModel model;
    {
        RunningViewer run(scene);
        app::Viewer& viewer = run.viewer.panel().viewer();
        cameras[0] = viewer.state().params;
        auto* field = run.viewer.panel().findChild<QLineEdit*>(QStringLiteral("Edit1"));
        field->setText(QString::number(field->text().toDouble() + 0.25, 'g', 17));
        run.viewer.panel().redraw_command();
        cameras[1] = viewer.state().params;
        model = viewer.state().model;
    }
    NoPicture surface(cameras[0].viewport.y_max);
    bool moved = false;
    for (auto _ : state) {
        moved = !moved;
        redraw(cameras[moved ? 1 : 0], model, surface);
        benchmark::ClobberMemory();
    }
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: redraw_command_bench GRID100_SCENE [benchmark options]\n");
        return 2;
    }
    const std::string grid = argv[1];
    int qt_argc = 1;
    char* qt_argv[] = {argv[0], nullptr};
    QApplication app(qt_argc, qt_argv);
    argv[1] = argv[0];
    int bench_argc = argc - 1;
    benchmark::Initialize(&bench_argc, argv + 1);
    for (const auto& [name, scene] : {std::pair<const char*, std::string>{"house", ""}, {"grid100", grid}}) {
        benchmark::RegisterBenchmark((std::string("redraw_command/") + name).c_str(), redraw_command, scene)
            ->Unit(benchmark::kMicrosecond)->Apply(bench::fixed_iterations);
        benchmark::RegisterBenchmark((std::string("redraw_command_moving/") + name).c_str(), redraw_command_moving,
                                     scene)
            ->Unit(benchmark::kMicrosecond)->Apply(bench::fixed_iterations);
        benchmark::RegisterBenchmark((std::string("bare_peer/") + name).c_str(), bare_peer, scene)
            ->Unit(benchmark::kMicrosecond)->Apply(bench::fixed_iterations);
        benchmark::RegisterBenchmark((std::string("lean_peer_moving/") + name).c_str(), lean_peer_moving, scene)
            ->Unit(benchmark::kMicrosecond)->Apply(bench::fixed_iterations);
        benchmark::RegisterBenchmark((std::string("redraw_command_panned/") + name).c_str(), redraw_command_panned,
                                     scene)
            ->Unit(benchmark::kMicrosecond)->Apply(bench::fixed_iterations);
        benchmark::RegisterBenchmark((std::string("lean_peer_panned/") + name).c_str(), lean_peer_panned, scene)
            ->Unit(benchmark::kMicrosecond)->Apply(bench::fixed_iterations);
        benchmark::RegisterBenchmark((std::string("pipeline_moving/") + name).c_str(), pipeline_moving, scene)
            ->Unit(benchmark::kMicrosecond)->Apply(bench::fixed_iterations);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
