// SPDX-License-Identifier: MIT
// The viewer's redraw command with the window "Etapas" open, beside the same
// command with it closed: the 100/100 model (examples/grid100.scene, opened
// and fitted as "&Abrir..." does) and the house. Run it under Xvfb (or with
// QT_QPA_PLATFORM=offscreen for a rough figure).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>

#include "ui/control_panel.h"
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
    void show_error(QWidget*, const QString& text, const QString&) override { qFatal("error box: %s", qPrintable(text)); }
};

void redraws(benchmark::State& state, bool grid, bool stages_open)
{
    OneFile dialogs;
    Viewer viewer(dialogs, QStringLiteral("."));
    viewer.show();
    QCoreApplication::processEvents();
    if (grid) {
        dialogs.file = QStringLiteral(MIRADOR_EXAMPLES_DIR "/grid100.scene");
        viewer.panel().open_command();
    }
    if (stages_open) viewer.panel().stages_command();
    QCoreApplication::processEvents();
    // Each redraw moves the camera a little, as typing a new number does,
    // so that every one draws something new.
    QLineEdit* vrp_x = viewer.panel().field(1);
    const QString texts[] = {vrp_x->text(), vrp_x->text() + QStringLiteral("1")};
    int turn = 0;
    for (auto _ : state) {
        vrp_x->setText(texts[turn ^= 1]);
        viewer.panel().redraw_command();
        QCoreApplication::processEvents();  // the stage pictures reach the screen
    }
    if (stages_open) viewer.panel().stages_window()->close();
}

void BM_Redraw100x100_Closed(benchmark::State& s) { redraws(s, true, false); }
void BM_Redraw100x100_EtapasOpen(benchmark::State& s) { redraws(s, true, true); }
void BM_RedrawHouse_Closed(benchmark::State& s) { redraws(s, false, false); }
void BM_RedrawHouse_EtapasOpen(benchmark::State& s) { redraws(s, false, true); }

BENCHMARK(BM_Redraw100x100_Closed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Redraw100x100_EtapasOpen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RedrawHouse_Closed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RedrawHouse_EtapasOpen)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    int qt_argc = 1;
    QApplication app(qt_argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
