// SPDX-License-Identifier: MIT
// The window "Etapas": closed at start-up, opened from "Ver > &Etapas del
// proceso", following every redraw (its fault too), and turned and zoomed
// by the mouse without touching the user's camera.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "ui/control_panel.h"
#include "ui/scene_window.h"
#include "ui/stages_window.h"
#include "ui/user_dialogs.h"
#include "ui/viewer.h"

using namespace mirador;
using mirador::ui::ControlPanel;
using mirador::ui::StagesWindow;
using mirador::ui::Viewer;

namespace {

class NoDialogs : public ui::UserDialogs {
public:
    QStringList errors;
    std::optional<QString> choose_file_to_open(QWidget*) override { return std::nullopt; }
    std::optional<QString> choose_file_to_save(QWidget*) override { return std::nullopt; }
    void show_error(QWidget*, const QString& text, const QString&) override { errors << text; }
};

void type_into(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
}

struct Running {
    NoDialogs dialogs;
    Viewer viewer{dialogs, QStringLiteral(".")};
    QSignalSpy redraws{&viewer.panel(), &ControlPanel::redraw_command_finished};

    Running()
    {
        viewer.show();
        if (!QTest::qWaitFor([this] { return redraws.count() >= 1; }, 5000)) qWarning("no first redraw");
    }
    ControlPanel& panel() { return viewer.panel(); }
    QAction* entry() { return panel().findChild<QAction*>(QStringLiteral("EtapasDelProceso1")); }
    void click_redraw() { QTest::mouseClick(panel().findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton); }
    StagesWindow& open()
    {
        entry()->trigger();
        return *panel().stages_window();
    }
    QString status() { return panel().stages_window()->findChild<QLabel*>(QStringLiteral("EstadoEtapas"))->text(); }
};

// Pixels of a stage picture that are not background.
int drawn_pixels(const Image& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.at(x, y) != 0;
    return n;
}

}  // namespace

class StagesWindowTest : public QObject {
    Q_OBJECT

private slots:
    void closed_at_start_up_and_in_the_view_menu()
    {
        Running run;
        QVERIFY(run.entry() != nullptr);
        QCOMPARE(run.entry()->text(), QStringLiteral("&Etapas del proceso"));
        auto* view_menu = run.panel().menuBar()->findChild<QMenu*>(QStringLiteral("Ver1"));
        QVERIFY(view_menu != nullptr);
        QCOMPARE(view_menu->title(), QStringLiteral("&Ver"));
        QVERIFY(run.panel().stages_window() == nullptr);
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget* w : windows) QVERIFY(w->objectName() != QStringLiteral("Etapas") || !w->isVisible());
    }

    void shows_the_last_redraw_and_follows_each_one()
    {
        Running run;
        StagesWindow& stages = run.open();
        QVERIFY(stages.isVisible());
        QCOMPARE(stages.windowTitle(), QStringLiteral("Etapas"));
        const auto& matrices = stages.matrix_table();
        QCOMPARE(matrices.rowCount(), 4 * kMatrixStepCount);
        QCOMPARE(matrices.data(matrices.index(48, 0)).toString(), QStringLiteral("N VO"));
        QCOMPARE(matrices.data(matrices.index(0, 4)).toString(), QStringLiteral("-16"));
        QCOMPARE(stages.vertex_table().rowCount(), 0);  // filled when its tab is chosen
        stages.show_tab(1);
        QCOMPARE(stages.vertex_table().rowCount(), 10);
        stages.show_tab(2);
        QCOMPARE(stages.edge_table().rowCount(), 15);
        const auto cell = [&](int row, int column) {
            return stages.edge_table().data(stages.edge_table().index(row, column)).toString();
        };
        QCOMPARE(cell(1, 2), QStringLiteral("dentro"));
        QVERIFY(drawn_pixels(stages.world().picture()) > 0);
        QVERIFY(drawn_pixels(stages.normalized().picture()) > 0);

        // Narrow the window: edge 2-3 is rejected by the next redraw.
        type_into(run.panel().field(15), QStringLiteral("-10"));
        type_into(run.panel().field(17), QStringLiteral("10"));
        run.click_redraw();
        QCOMPARE(cell(1, 1), QStringLiteral("2-3"));
        QVERIFY(cell(1, 2).startsWith(QStringLiteral("rechazada por el plano ")));
        QCOMPARE(cell(0, 2), QStringLiteral("recortada"));
        QVERIFY(cell(0, 4).endsWith(QStringLiteral("(derecho x=w)")));
        QVERIFY(run.status().startsWith(QStringLiteral("Redibujado completo")));

        // A fault: the window shows how far the trace went and the fault.
        type_into(run.panel().field(4), QStringLiteral("0"));
        type_into(run.panel().field(6), QStringLiteral("0"));
        run.click_redraw();
        QCOMPARE(run.dialogs.errors.size(), 1);
        QVERIFY2(run.status().startsWith(QStringLiteral(
                     "El último redibujado se detuvo por una operación no válida (el mensaje «Invalid floating "
                     "point operation.»). Paso: R: n = VPN / |VPN|.\n")),
                 qPrintable(run.status()));
        QVERIFY(run.status().contains(QStringLiteral("VPN")));  // the diagnosis
        QCOMPARE(stages.edge_table().rowCount(), 0);
        stages.show_tab(0);
        QCOMPARE(matrices.rowCount(), 4 + 1);  // T(-VRP), then the fault
        QCOMPARE(matrices.data(matrices.index(4, 1)).toString(), QStringLiteral("una operación no válida"));
    }

    void the_mouse_turns_and_zooms_without_touching_the_camera()
    {
        Running run;
        StagesWindow& stages = run.open();
        const ViewParams before = run.viewer.state().params;
        auto& world = stages.world();
        const Image& first = world.picture();
        const std::vector<ColourIndex> first_pixels(first.pixels(), first.pixels() + first.width() * first.height());

        QTest::mousePress(&world, Qt::LeftButton, {}, QPoint(100, 100));
        QMouseEvent move(QEvent::MouseMove, QPointF(160, 120), QPointF(160, 120), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&world, &move);
        QTest::mouseRelease(&world, Qt::LeftButton, {}, QPoint(160, 120));
        QCOMPARE(world.view().azimuth, kWorldStageView.azimuth - 30);
        QCOMPARE(world.view().elevation, kWorldStageView.elevation + 10);
        QWheelEvent wheel(QPointF(50, 50), QPointF(50, 50), {}, QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&world, &wheel);
        QCOMPARE(world.view().zoom, 1.2);
        QVERIFY(!std::equal(first_pixels.begin(), first_pixels.end(), world.picture().pixels()));

        QTest::mouseDClick(&world, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(world.view().azimuth, kWorldStageView.azimuth);
        QCOMPARE(world.view().zoom, 1.0);
        QVERIFY(std::equal(first_pixels.begin(), first_pixels.end(), world.picture().pixels()));
        QVERIFY(run.viewer.state().params == before);
    }
};

QTEST_MAIN(StagesWindowTest)
#include "stages_window_test.moc"
