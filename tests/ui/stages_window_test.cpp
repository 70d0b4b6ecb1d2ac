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
#include <QRadioButton>
#include <QCheckBox>
#include <QClipboard>
#include <QTableView>
#include <QFile>
#include <QFontInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QtTest>

#include <utility>

#include "ui/control_panel.h"
#include "ui/scene_window.h"
#include "ui/stages_window.h"
#include "ui/text_box.h"
#include "app/texts.h"
#include "ui/trace_table_model.h"
#include "ui/user_dialogs.h"
#include "ui/viewer.h"

using namespace mirador;
using mirador::ui::ControlPanel;
using mirador::ui::StagesWindow;
using mirador::ui::Viewer;

namespace {

// Replaces the viewer's dialogs, so that no modal box stops a test waiting for a user. Opening a
// scene and saving its picture are always cancelled. Stage and trace saves take their names from a
// queue the test fills, and error texts are kept for the test to check.
class NoDialogs : public ui::UserDialogs {
public:
    QStringList errors;
    QStringList answers;  // the names "Guardar etapa" and "Guardar traza" get, in turn
    std::optional<int> side;  // the side a saved stage gets, else the one proposed
    // With `side` unset the proposal passes through unchanged, so a test that sets a side must
    // reset it before a save that should use the proposed one.
    std::optional<int> choose_stage_side(QWidget*, int proposed) override { return side ? *side : proposed; }
    std::optional<QString> choose_file_to_open(QWidget*) override { return std::nullopt; }
    std::optional<QString> choose_file_to_save(QWidget*) override { return std::nullopt; }
    std::optional<QString> choose_stage_file_to_save(QWidget*, StageFile) override
    {
        // An empty queue acts as a cancelled dialog. Each name is used once and from the front, so
        // a test appends one name just before each save command.
        if (answers.isEmpty()) return std::nullopt;
        return answers.takeFirst();
    }
    // Only the main text is kept and the informative one is dropped, so the size of `errors` is
    // the number of boxes shown.
    void show_error(QWidget*, const QString& text, const QString&) override { errors << text; }
};

QByteArray file_bytes(const QString& name)
{
    // A file that cannot be opened gives the same empty array as an empty file, so callers look at
    // the error list or at the contents as well.
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The renderer's output for `args`, written to `file`.
QByteArray rendered(const QString& file, QStringList args)
{
    QProcess render;
    // `args` is a copy, so appending the output option here leaves the caller's list as it was and
    // the same list can serve several formats.
    render.start(qEnvironmentVariable("MIRADOR_RENDER"), args << QStringLiteral("--output") << file);
    // The wait blocks for at most 30 seconds. It also returns false when the program could not be
    // started, so a wrong path, a timeout and a non-zero exit all end in a logged warning and
    // empty bytes.
    if (!render.waitForFinished(30000) || render.exitCode() != 0) {
        qWarning("renderer failed: %s", render.readAllStandardError().constData());
        return {};
    }
    return file_bytes(file);
}

// The trace of a redraw of the viewer's camera and model.
Trace trace_of(const ViewerState& state)
{
    // The redraw is run again on the given state with a target that stands for no picture. The
    // recorder is what matters here, and the target only needs the viewport's height. The trace
    // therefore comes from the drawing code directly and not from the window under test.
    TraceRecorder recorder;
    NoPicture none(state.params.viewport.y_max);
    redraw(state.params, state.model, none, &recorder);
    return recorder.trace();
}

// A double as the renderer reads it back to the same value.
QString exact(double v) { return QString::number(v, 'g', 17); }

void type_into(QLineEdit* edit, const QString& text)
{
    // Ctrl+A selects the old contents and the first typed character replaces them. Key events take
    // the path a user's typing takes, whereas setText() would not emit textEdited. An empty `text`
    // would only leave the old contents selected.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
}

// A viewer that has drawn once, with helpers to work it. The order of the members matters: they
// are built from the top down, the viewer takes `dialogs`, and the spy connects to the viewer's
// panel. Destruction runs the other way, so the dialogs outlive the viewer.
struct Running {
    NoDialogs dialogs;
    Viewer viewer{dialogs, QStringLiteral(".")};
    QSignalSpy redraws{&viewer.panel(), &ControlPanel::redraw_command_finished};

    Running()
    {
        // The spy is already connected at this point, so a redraw that finishes while the window
        // is being shown is counted too.
        viewer.show();
        // qWaitFor() runs the event loop until the first redraw has finished, for 5 seconds at
        // most. A timeout is only logged here, and the test goes on to its own checks.
        if (!QTest::qWaitFor([this] { return redraws.count() >= 1; }, 5000)) qWarning("no first redraw");
    }
    ControlPanel& panel() { return viewer.panel(); }
    QAction* entry() { return panel().findChild<QAction*>(QStringLiteral("EtapasDelProceso1")); }
    void click_redraw()
    {
        QTest::mouseClick(panel().findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
        // There is no stages window until its menu entry has been used, hence the test for null.
        // The flush lets callers read tables, texts and pictures straight after the click, without
        // waiting for a pending update.
        if (panel().stages_window()) panel().stages_window()->flush();
    }
    StagesWindow& open()
    {
        // The menu action is what creates the window, so the pointer is only dereferenced after
        // the trigger.
        entry()->trigger();
        return *panel().stages_window();
    }
    // Needs open() to have run first, because the window's pointer is used without a test.
    QString status() { return panel().stages_window()->findChild<mirador::ui::TextBox*>(QStringLiteral("EstadoEtapas"))->text(); }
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

// Each test slot builds its own viewer, so fields, queued names and recorded errors never carry
// over from one slot to the next. Within a slot they do, and several tests build on the state
// their earlier steps left. The two slots that compare with the renderer need MIRADOR_RENDER in
// the environment and are skipped without it.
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
        // The window is made on demand: before the menu entry is used the panel has none at all,
        // not merely a hidden one.
        QVERIFY(run.panel().stages_window() == nullptr);
        const auto windows = QApplication::topLevelWidgets();
        // Searches the application's top-level widgets as well, so a visible "Etapas" that the
        // panel did not know of would be found. A hidden one is accepted.
        for (QWidget* w : windows) QVERIFY(w->objectName() != QStringLiteral("Etapas") || !w->isVisible());
    }

    void shows_the_last_redraw_and_follows_each_one()
    {
        Running run;
        StagesWindow& stages = run.open();
        QVERIFY(stages.isVisible());
        QCOMPARE(stages.windowTitle(), QStringLiteral("Etapas"));
        const auto& matrices = stages.matrix_table();
        // Every matrix takes four table rows, and one last row gives the pixel formula.
        QCOMPARE(matrices.rowCount(), 4 * kMatrixStepCount + 1);  // and the pixel row
        // Row 48 is 4 * 12, the first row after twelve matrices of four rows each. Column 0 holds
        // the row's name.
        QCOMPARE(matrices.data(matrices.index(48, 0)).toString(), QStringLiteral("N VO"));
        // Entry [r][c] of matrix number m, counted from 0, stands at row 4m + r and column 1 + c.
        // Row 0, column 4 is thus entry [0][3] of the first matrix, T(-VRP): the x translation,
        // -16 for a VRP whose x is 16.
        QCOMPARE(matrices.data(matrices.index(0, 4)).toString(), QStringLiteral("-16"));
        // Tables are filled lazily, so a test must choose a tab before it reads that tab's rows.
        QCOMPARE(stages.vertex_table().rowCount(), 0);  // filled when its tab is chosen
        stages.show_tab(1);
        QCOMPARE(stages.vertex_table().rowCount(), 10);
        stages.show_tab(2);
        QCOMPARE(stages.edge_table().rowCount(), 15);
        // Reads the table anew at each call, so the same lambda serves before and after a redraw.
        // Column 1 names the edge, column 2 gives its state, and column 4 says in its last words
        // which boundary ended the kept piece.
        const auto cell = [&](int row, int column) {
            return stages.edge_table().data(stages.edge_table().index(row, column)).toString();
        };
        // Row 1 is edge 2-3. It lies inside with the window's first limits, which makes the
        // rejection checked below a change brought by the redraw.
        QCOMPARE(cell(1, 2), QStringLiteral("dentro"));
        QVERIFY(drawn_pixels(stages.world().picture()) > 0);
        QVERIFY(drawn_pixels(stages.step_view().picture()) > 0);

        // Narrow the window: edge 2-3 is rejected by the next redraw.
        type_into(run.panel().field(15), QStringLiteral("-10"));
        type_into(run.panel().field(17), QStringLiteral("10"));
        run.click_redraw();
        QCOMPARE(cell(1, 1), QStringLiteral("2-3"));
        // Only the beginning is compared, because the reason for the rejection follows in the
        // parentheses.
        QVERIFY(cell(1, 2).startsWith(QStringLiteral("rechazada (")));
        QCOMPARE(cell(0, 2), QStringLiteral("recortada"));
        QVERIFY(cell(0, 4).endsWith(QStringLiteral("(derecho x=w)")));
        QVERIFY(run.status().startsWith(QStringLiteral("Redibujado completo")));

        // A fault: the window shows how far the trace went and the fault.
        type_into(run.panel().field(4), QStringLiteral("0"));
        // With this second zero VPN has no length left, so dividing it by |VPN| is 0/0, which
        // floating point arithmetic reports as an invalid operation. The redraw stops at the first
        // line of R, after T(-VRP) was already recorded.
        type_into(run.panel().field(6), QStringLiteral("0"));
        run.click_redraw();
        // One failed redraw gives exactly one error box. The two fields were typed without a box
        // of their own.
        QCOMPARE(run.dialogs.errors.size(), 1);
        QVERIFY2(run.status().startsWith(QStringLiteral(
                     "El último redibujado se detuvo por una operación no válida (el mensaje «Invalid floating "
                     "point operation.»). Paso: R: n = VPN / |VPN|.\n")),
                 qPrintable(run.status()));
        QVERIFY(run.status().contains(QStringLiteral("VPN")));  // the diagnosis
        // Clipping comes after the matrices, so a trace that stopped in R has no edges, and the
        // rows of the redraw before must not stay in the table.
        QCOMPARE(stages.edge_table().rowCount(), 0);
        // The edges tab was still in front. The matrix tab is chosen before its rows are read,
        // since tables are filled by tab.
        stages.show_tab(0);
        // One complete matrix gives rows 0 to 3, so the fault stands at row 4 and the count is 5.
        QCOMPARE(matrices.rowCount(), 4 + 1);  // T(-VRP), then the fault
        QCOMPARE(matrices.data(matrices.index(4, 1)).toString(), QStringLiteral("una operación no válida"));
    }

    void the_mouse_turns_and_zooms_without_touching_the_camera()
    {
        Running run;
        StagesWindow& stages = run.open();
        // A copy of the camera, compared at the end with the viewer's own to show that turning and
        // zooming move only the observer.
        const ViewParams before = run.viewer.state().params;
        auto& world = stages.world();
        const Image& first = world.picture();
        // The pixels are copied out, because a reference to the widget's picture cannot be relied
        // on to hold the old ones after it is drawn again.
        const std::vector<ColourIndex> first_pixels(first.pixels(), first.pixels() + first.width() * first.height());

        QTest::mousePress(&world, Qt::LeftButton, {}, QPoint(100, 100));
        // A move has no button that caused it, hence NoButton first. The second button argument
        // says that the left one is held, which is what makes the move a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(160, 120), QPointF(160, 120), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&world, &move);
        QTest::mouseRelease(&world, Qt::LeftButton, {}, QPoint(160, 120));
        // The drag goes 60 pixels right and 20 down. At half a unit per pixel that takes 30 from
        // the azimuth and adds 10 to the elevation.
        QCOMPARE(world.view().azimuth, kStepStageView.azimuth - 30);
        QCOMPARE(world.view().elevation, kStepStageView.elevation + 10);
        // An angle delta of 120 is one notch of an ordinary mouse wheel, and one notch away from
        // the user takes the zoom from 1 to 1.2.
        QWheelEvent wheel(QPointF(50, 50), QPointF(50, 50), {}, QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&world, &wheel);
        QCOMPARE(world.view().zoom, 1.2);
        QVERIFY(!std::equal(first_pixels.begin(), first_pixels.end(), world.picture().pixels()));

        // A double click restores the starting observer. The pixels must then equal the copy
        // exactly, so no remainder of the drag or the zoom may survive.
        QTest::mouseDClick(&world, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(world.view().azimuth, kStepStageView.azimuth);
        QCOMPARE(world.view().zoom, 1.0);
        QVERIFY(std::equal(first_pixels.begin(), first_pixels.end(), world.picture().pixels()));
        QVERIFY(run.viewer.state().params == before);
    }

    void the_slider_walks_every_step_of_the_projection()
    {
        Running run;
        StagesWindow& stages = run.open();
        auto* slider = stages.findChild<QSlider*>(QStringLiteral("PasoEtapa"));
        auto* caption = stages.findChild<mirador::ui::TextBox*>(QStringLiteral("TituloPaso"));
        auto* factor = stages.findChild<mirador::ui::TextBox*>(QStringLiteral("FactorPaso"));
        QVERIFY(slider && caption && factor);
        // Perspective: seven steps and the device picture; it opens at the
        // canonical volume.
        QCOMPARE(stages.step_count(), 8);
        // The step is compared as an optional because the window may have no current step.
        // Positions count from 0 and captions from 1: this step is at position 6 and its caption
        // says 7.
        QCOMPARE(stages.current_step(), std::optional<StageStep>(StageStep::Canonical));
        QVERIFY(caption->text().startsWith(QStringLiteral("Paso 7 de 8: tras Mpp")));
        // Its factor, the matrix the trace holds, as the page shows it too.
        QCOMPARE(factor->text(), QStringLiteral("Mpp = 1 0      0      0\n"
                                                "      0 1      0      0\n"
                                                "      0 0 1.9093 0.9093\n"
                                                "      0 0     -1      0"));
        QStringList captions;
        // Walks all positions, the device picture included, and keeps the captions for the checks
        // after the loop. The loop ends on the last position, and the checks of the device picture
        // rely on being left there.
        for (int i = 0; i < stages.step_count(); ++i) {
            stages.set_step(i);
            captions << caption->text();
            QVERIFY2(stages.step_view().failure().isEmpty(), qPrintable(caption->text()));
            QVERIFY(drawn_pixels(stages.step_view().picture()) > 0);
        }
        // Position 0 is the scene before any matrix, so the first transformation is found at
        // position 1.
        QVERIFY(captions[1].contains(QStringLiteral("T(-VRP)")));
        QVERIFY(captions[5].contains(QStringLiteral("volumen canónico de perspectiva")));
        // The device picture: the scene's own pixels, at its size.
        QVERIFY(stages.step_view().shows_device());
        QCOMPARE(stages.step_view().picture().width(), run.viewer.state().params.viewport.x_max);
        // The device picture has no matrix for a factor. Its text is the pixel formula, in which
        // the row is counted down from the viewport's height.
        QVERIFY(factor->text().contains(QStringLiteral("fila = %1").arg(run.viewer.state().params.viewport.y_max)));
        // A move by one step deforms the volume on the way and ends on the
        // step itself.
        stages.set_step(4);
        // The call before jumps back from the last position, and only this one goes to a
        // neighbour. That makes it the move that is drawn in stages.
        stages.set_step(5);
        const ViewerState& state = run.viewer.state();
        // The end of the move is computed apart from the window, from the viewer's state and a
        // fresh trace, so the window is not compared with itself.
        const StepStage scale = step_stage(StageStep::Scale, state.params, state.model, trace_of(state));
        // Read before the event loop runs again, so the picture is still on its way. The next
        // check runs the loop, for up to 3 seconds, until the segments are exactly those of the
        // step.
        QVERIFY(stages.step_view().stage().segments != scale.segments);  // still on the way
        QTRY_COMPARE_WITH_TIMEOUT(stages.step_view().stage().segments, scale.segments, 3000);
        // Back to the last position, so that one key press to the left lands on the canonical
        // volume at position 6.
        stages.set_step(stages.step_count() - 1);
        // The keyboard moves the slider too.
        slider->setFocus();
        QTest::keyClick(slider, Qt::Key_Left);
        QCOMPARE(stages.current_step(), std::optional<StageStep>(StageStep::Canonical));

        // Parallel: six steps; the canonical volume is the one after S.
        QTest::mouseClick(run.panel().findChild<QRadioButton*>(QStringLiteral("RadioGroup1Item1")), Qt::LeftButton);
        // The radio button brings its own redraw, so no click on the redraw button is needed. The
        // flush brings the window up to date before the step count is read.
        stages.flush();
        QCOMPARE(stages.step_count(), 7);
        // The step shown until now, Canonical, does not occur among the parallel steps. The window
        // goes to the step that holds the parallel canonical volume instead of keeping a position
        // that now means something else.
        QCOMPARE(stages.current_step(), std::optional<StageStep>(StageStep::Scale));
        QVERIFY(caption->text().contains(QStringLiteral("volumen canónico paralelo")));
    }

    void the_pictures_are_labelled()
    {
        Running run;
        StagesWindow& stages = run.open();
        // Turns the placed labels into their texts, in the order they were placed. The text
        // depends on the step and the projection too, so the same plane can read "F" in the world
        // and "F: z = 0" in the canonical volume.
        const auto kinds = [](const ui::StageViewWidget& view) {
            QStringList out;
            for (const PlacedLabel& l : view.placed_labels()) {
                out << ui::StageViewWidget::label_text(l.kind, view.stage().step, view.projection());
            }
            return out;
        };
        QCOMPARE(kinds(stages.world()), (QStringList{"VRP", "ojo (PRP)", "u", "v", "n", "x", "y", "z", "F", "B",
                                                     "ventana"}));
        QCOMPARE(kinds(stages.step_view()), (QStringList{"x", "y", "z", "F: z = 0", "B: z = -1"}));
        // Every label lies in its picture.
        for (const PlacedLabel& l : stages.world().placed_labels()) {
            // Pixel coordinates run from 0 to side - 1, so a label at `side` itself would already
            // be outside.
            QVERIFY(l.at.x >= 0 && l.at.x < stages.world().side());
            QVERIFY(l.at.y >= 0 && l.at.y < stages.world().side());
        }
    }

    void tables_round_by_default_and_show_exact_numbers_on_demand()
    {
        const auto number = [](double v, bool exact, const char* separator) {
            return QString::fromStdString(app::table_number(v, {exact, separator}));
        };
        QCOMPARE(number(0.70710678118654757, false, ","), QStringLiteral("0,7071"));
        QCOMPARE(number(-0.0, false, "."), QStringLiteral("0"));
        // Rounded to four decimals this is a negative zero, and the sign must go with the digits:
        // the cell reads 0, not -0.
        QCOMPARE(number(-0.00004, false, "."), QStringLiteral("0"));
        QCOMPARE(number(-0.0, true, "."), QStringLiteral("-0"));
        QCOMPARE(number(20, false, "."), QStringLiteral("20"));
        QCOMPARE(number(-28.28, false, ","), QStringLiteral("-28,28"));
        // A number this large is written with an exponent, since 300 digits would fit no cell.
        QCOMPARE(number(1e300, false, "."), QStringLiteral("1e+300"));
        // The sum of the doubles 0.1 and 0.2 is not the double 0.3. The exact view must show the
        // difference, with the chosen decimal separator.
        QCOMPARE(number(0.1 + 0.2, true, ","), QStringLiteral("0,30000000000000004"));

        NoDialogs dialogs;
        // The viewer is built by hand here because the shared fixture always passes a point as the
        // decimal separator. The order stays the same: dialogs, viewer, spy, and only then show().
        Viewer viewer{dialogs, QStringLiteral(",")};
        QSignalSpy redraws{&viewer.panel(), &ControlPanel::redraw_command_finished};
        viewer.show();
        QVERIFY(QTest::qWaitFor([&] { return redraws.count() >= 1; }, 5000));
        viewer.panel().findChild<QAction*>(QStringLiteral("EtapasDelProceso1"))->trigger();
        StagesWindow& stages = *viewer.panel().stages_window();
        const auto& m = stages.matrix_table();
        // Row 4 is the first row of the second matrix, and column 1 is its first number after the
        // name column.
        const QModelIndex r00 = m.index(4, 1);  // R[0][0] = 1/sqrt(2)
        QCOMPARE(m.data(r00).toString(), QStringLiteral("0,7071"));
        // The tooltip gives all digits even while the cell is rounded, so nobody has to switch the
        // view to read one number.
        QCOMPARE(m.data(r00, Qt::ToolTipRole).toString(), QStringLiteral("0,7071067811865476"));
        QCOMPARE(m.data(m.index(4, 4)).toString(), QStringLiteral("0"));
        stages.findChild<QCheckBox*>(QStringLiteral("NumerosExactos"))->setChecked(true);
        QCOMPARE(m.data(r00).toString(), QStringLiteral("0,7071067811865476"));
        // The viewport's pixel row, flipped against the picture's height.
        const int flip = 4 * kMatrixStepCount;
        QCOMPARE(m.data(m.index(flip, 2)).toString(),
                 QStringLiteral("fila = %1 − Y'/W'").arg(viewer.state().params.viewport.y_max));
        stages.show_tab(1);
        // Coordinates are separated by semicolons, because with a decimal comma a list such as
        // 0,5, 1 could not be read back unambiguously.
        QVERIFY(stages.vertex_table().data(stages.vertex_table().index(0, 1)).toString().contains(QStringLiteral("; ")));
        QVERIFY(stages.vertex_table().headerData(2, Qt::Horizontal).toString() == QStringLiteral("Visión (u; v; n; w)"));
    }

    // Every text of "Etapas" shows whole: each warning's every line (a
    // front plane at 40 gives more than one), every digit of the exact
    // numbers in the factor and the tables, the pixel's row across the
    // number columns; the rounded cells never read -0.
    void texts_show_whole()
    {
        Running run;
        StagesWindow& stages = run.open();
        // A narrow window on purpose: at a generous width the warning might fit on one line and
        // the wrapping would go untested.
        stages.resize(520, 700);
        QCoreApplication::processEvents();
        type_into(run.panel().field(13), QStringLiteral("40"));
        run.click_redraw();
        auto* status = stages.findChild<mirador::ui::TextBox*>(QStringLiteral("EstadoEtapas"));
        // Wrapping turns spaces into line ends, so both texts are compared without white space.
        // What remains must be equal, which shows that no character was cut off or replaced by an
        // ellipsis.
        const auto squeezed = [](QString text) { return text.remove(QRegularExpression(QStringLiteral("\\s"))); };
        // The warning of F behind the eye, long enough to wrap.
        QVERIFY2(status->text().count(u'\n') >= 1, qPrintable(status->text()));
        // One line break in the text gives two lines at least. More than two shown lines mean that
        // wrapping happened, or that the warnings alone are several lines.
        QVERIFY2(status->shown_lines().size() > 2, qPrintable(status->shown_lines().join(u'|')));
        QCOMPARE(squeezed(status->shown_lines().join(QString())), squeezed(status->text()));
        QCoreApplication::processEvents();
        // The events handled just before let the layout give the box its new height. It must hold
        // all wrapped lines, or the last ones would be hidden.
        QVERIFY(status->height() >= int(status->shown_lines().size()) * status->fontMetrics().lineSpacing());
        for (const QString& line : status->shown_lines()) {
            QVERIFY2(status->fontMetrics().horizontalAdvance(line) <= status->width(), qPrintable(line));
        }
        type_into(run.panel().field(13), QStringLiteral("1"));
        // Many decimals in VRP make the exact numbers of T(-VRP) long, which is the hard case for
        // the width of the factor box and of the columns. The front plane is put back first, so
        // its warning is gone.
        type_into(run.panel().field(1), QStringLiteral("16.123456789"));
        run.click_redraw();

        auto* table = stages.findChild<QTableView*>(QStringLiteral("TablaMatrices"));
        const auto& m = stages.matrix_table();
        auto* exact = stages.findChild<QCheckBox*>(QStringLiteral("NumerosExactos"));
        auto* factor = stages.findChild<mirador::ui::TextBox*>(QStringLiteral("FactorPaso"));
        for (const bool digits : {false, true}) {
            exact->setChecked(digits);
            // Position 1 shows the long numbers of T(-VRP), and the last position shows the pixel
            // formula instead of a matrix.
            for (const int step : {1, stages.step_count() - 1}) {
                stages.set_step(step);
                stages.flush();
                QCoreApplication::processEvents();
                QVERIFY(!factor->text().isEmpty());
                QCOMPARE(squeezed(factor->shown_lines().join(QString())), squeezed(factor->text()));
                for (const QString& line : factor->shown_lines()) {
                    QVERIFY2(factor->fontMetrics().horizontalAdvance(line) <= factor->width(), qPrintable(line));
                }
            }
            for (int r = 0; r < m.rowCount({}); ++r) {
                for (int c = 0; c < m.columnCount({}); ++c) {
                    const QModelIndex at = m.index(r, c);
                    const QString cell = m.data(at).toString();
                    // Catches a cell that is exactly "-0". A cell such as "-0.5" begins the same
                    // way but is longer than two characters and passes. The exact view is left
                    // out, as it keeps the sign.
                    if (!digits) QVERIFY2(!cell.startsWith(QStringLiteral("-0")) || cell.size() > 2, qPrintable(cell));
                    // Empty cells have nothing to cut off, column 0 holds names, and rows past the
                    // pixel formula are no numbers.
                    if (cell.isEmpty() || c == 0 || r >= 4 * kMatrixStepCount + 1) continue;
                    // Wide enough for its text, padding included.
                    QVERIFY2(table->visualRect(at).width() >= table->fontMetrics().horizontalAdvance(cell) + 6,
                             qPrintable(QStringLiteral("%1 in %2 px").arg(cell).arg(table->visualRect(at).width())));
                }
            }
            // The loop passes over empty cells, so a missing pixel formula would go unnoticed
            // there. Here its text is required to begin as expected and then measured once more.
            const int pixel = 4 * kMatrixStepCount;
            const QString row = m.data(m.index(pixel, 2)).toString();
            QVERIFY(row.startsWith(QStringLiteral("fila = ")));
            QVERIFY2(table->visualRect(m.index(pixel, 2)).width() >= table->fontMetrics().horizontalAdvance(row) + 6,
                     qPrintable(row));
        }
        // A rounded -0 reads 0; the exact view keeps the sign.
        QCOMPARE(QString::fromStdString(app::table_number(-0.0, {false, "."})), QStringLiteral("0"));
        QCOMPARE(QString::fromStdString(app::table_number(-0.0, {true, "."})), QStringLiteral("-0"));

        // The factor copied as LaTeX and as tab-separated numbers.
        exact->setChecked(false);
        // The last position is the device picture, so the canonical volume is the one before it.
        stages.set_step(stages.step_count() - 2);  // the canonical volume: Mpp
        stages.flush();
        stages.copy_factor(StagesWindow::MatrixCopy::Latex);
        // The third row carries z to 1.9093z + 0.9093 and the fourth gives w = -z. The back plane
        // z = -1 goes to -1 with w = 1, so it stays at -1; z = -0.4762, about -0.9093/1.9093, goes
        // to 0, which is where the front plane ends up.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("\\begin{bmatrix}\n1 & 0 & 0 & 0 \\\\\n"
                                                                     "0 & 1 & 0 & 0 \\\\\n"
                                                                     "0 & 0 & 1.9093 & 0.9093 \\\\\n"
                                                                     "0 & 0 & -1 & 0\n\\end{bmatrix}\n"));
        // The same rounded numbers as in LaTeX, with a tab between columns and a line end after
        // every row, the last one too.
        stages.copy_factor(StagesWindow::MatrixCopy::Tabbed);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1\t0\t0\t0\n0\t1\t0\t0\n0\t0\t1.9093\t0.9093\n"
                                                                     "0\t0\t-1\t0\n"));
    }

    // For the back of a room the labels are as large as the presentation's
    // text, laid out again at that size (their boxes too); back in the
    // whole window, the picture's own size.
    void presentation_labels_are_as_large_as_its_text()
    {
        Running run;
        StagesWindow& stages = run.open();
        stages.set_layout(StagesWindow::Layout::Full);
        stages.flush();
        // The size the picture uses on its own account, kept as the lower bound for the
        // presentation and as the value to return to.
        const int own = stages.step_view().shown().picture.font_size;
        QCOMPARE(own, label_font_size(stages.step_view().side(), stages.step_view().side()));
        stages.set_layout(StagesWindow::Layout::Presentation);
        stages.flush();
        // The font is read after the presentation layout was set, because that layout is what
        // enlarges it.
        const int text = QFontInfo(stages.font()).pixelSize();
        QVERIFY2(text > own, qPrintable(QStringLiteral("%1 %2").arg(text).arg(own)));
        // A copy, so the size and labels of the picture at rest are still at hand while the steps
        // below replace the one shown.
        const StepPicture large = stages.step_view().shown().picture;
        QCOMPARE(large.font_size, std::max(text, own));
        QVERIFY(!large.labels.empty());
        for (const PictureLabel& l : large.labels) {
            // A label without a box has width 0 and is passed over. For the others the height must
            // be the one measured at the large size, since a box kept from the smaller layout
            // would be too low for its text.
            if (l.box.width > 0) QCOMPARE(l.box.height, label_size(l.text, large.font_size).second);
        }
        // A frame of a move between steps is laid out at that size too.
        int frames = 0;
        // Reduced motion makes step p appear at once, so each round starts at rest. With motion
        // back on, the change to p + 1 is a move between neighbours. Both positions stay in range
        // because p + 1 is at most the last one.
        for (int p = 1; p + 1 < stages.step_count(); ++p) {
            stages.set_reduced_motion(true);
            stages.set_step(p);
            stages.set_reduced_motion(false);
            stages.set_step(p + 1);
            if (!stages.moving()) continue;
            QTest::qWait(120);  // a frame of the move is on the screen
            // On a slow machine the move may be over after the wait. Such a round says nothing
            // about a frame and is not counted.
            if (!stages.moving()) continue;
            ++frames;
            QCOMPARE(stages.step_view().shown().picture.font_size, large.font_size);
        }
        // Rounds may be skipped, so without this check the loop could pass without having looked
        // at a single frame.
        QVERIFY(frames > 0);
        stages.flush();
        stages.set_layout(StagesWindow::Layout::Full);
        QCOMPARE(stages.step_view().shown().picture.font_size, own);
    }

    void a_picked_edge_or_vertex_is_marked_in_both_pictures()
    {
        Running run;
        StagesWindow& stages = run.open();
        stages.set_layout(StagesWindow::Layout::Full);  // both pictures in view
        // The narrow window: edge 1 (1-2) is kept up to its t-leave.
        type_into(run.panel().field(15), QStringLiteral("-10"));
        type_into(run.panel().field(17), QStringLiteral("10"));
        run.click_redraw();
        // The first argument is the tab, 2 for the edges, and the second the row from 0. Row 0 is
        // therefore edge number 1.
        stages.select_row(2, 0);
        for (ui::StageViewWidget* view : {&stages.world(), &stages.step_view()}) {
            QCOMPARE(view->selection().kind, ui::StageSelection::Kind::Edge);
            QCOMPARE(view->selection().number, 1);
            // One mark: t-leave, where the kept piece meets the removed one.
            const std::vector<Pixel> marks = view->marked_points();
            QCOMPARE(marks.size(), std::size_t(1));
            bool on_a_kept_end = false;
            for (const StageLine& l : view->lines()) {
                // Clipping splits an edge into pieces that share its number. Only the kept piece
                // is of kind Model, and its far end must be the marked pixel exactly.
                if (l.edge == 1 && l.kind == SegmentKind::Model) on_a_kept_end = l.to == marks[0];
            }
            QVERIFY(on_a_kept_end);
        }
        // Edge 3 (3-4) enters at its t-enter and is kept to its end.
        stages.select_row(2, 2);
        for (ui::StageViewWidget* view : {&stages.world(), &stages.step_view()}) {
            const std::vector<Pixel> marks = view->marked_points();
            QCOMPARE(marks.size(), std::size_t(1));
            bool on_a_kept_start = false;
            for (const StageLine& l : view->lines()) {
                if (l.edge == 3 && l.kind == SegmentKind::Model) on_a_kept_start = l.from == marks[0];
            }
            QVERIFY(on_a_kept_start);
        }
        // A picked vertex is marked at its edges' ends.
        stages.select_row(1, 0);
        QCOMPARE(stages.world().selection().kind, ui::StageSelection::Kind::Vertex);
        // The selection stores the ends that touch the vertex, and one mark is drawn for each of
        // them. The next check rules out that both counts are equal only because they are zero.
        QCOMPARE(stages.world().marked_points().size(), stages.world().selection().ends.size());
        QVERIFY(!stages.world().selection().ends.empty());
        // Another tab picks nothing.
        stages.show_tab(0);
        QCOMPARE(stages.step_view().selection().kind, ui::StageSelection::Kind::None);
    }

    // Each step picture, in both pictures of the window, is the renderer's
    // --stage picture for the same camera, observer and size: the same
    // steady observer and the same label boxes; and each step's picture
    // differs from the step's before it.
    void each_step_is_the_renderers_picture_and_differs_from_the_last()
    {
        if (qEnvironmentVariable("MIRADOR_RENDER").isEmpty()) QSKIP("run by CTest, which names mirador3d-render");
        QTemporaryDir dir;
        Running run;
        StagesWindow& stages = run.open();
        stages.set_layout(StagesWindow::Layout::Full);
        // Builds the arguments at every call from the viewer's present camera, because the cases
        // below change it. Numbers are written with 17 digits, so the renderer reads back the very
        // same doubles.
        const auto camera_args = [&] {
            const ViewParams& c = run.viewer.state().params;
            QStringList out{"--vrp", exact(c.vrp.x), exact(c.vrp.y), exact(c.vrp.z),
                            "--vpn", exact(c.vpn.x), exact(c.vpn.y), exact(c.vpn.z),
                            "--vup", exact(c.vup.x), exact(c.vup.y), exact(c.vup.z),
                            "--prp", exact(c.prp.x), exact(c.prp.y), exact(c.prp.z),
                            "--window", exact(c.window.u_min), exact(c.window.u_max), exact(c.window.v_min),
                            exact(c.window.v_max), "--front", exact(c.planes.front), "--back", exact(c.planes.back),
                            c.projection == Projection::Parallel ? "--parallel" : "--perspective"};
            return out;
        };
        // Compares observer, labels and lines of one view with the renderer's JSON. The step's key
        // names both the stage asked for and the output file. A check that fails in here leaves
        // only this lambda, and the failure message names the case and the step.
        const auto same_as_renderer = [&](const ui::StageViewWidget& view, const QString& what) {
            const QString key = QString::fromUtf8(stage_step_row(view.stage().step).key.data());
            const QStringList args = camera_args() + QStringList{
                "--stage", key, "--observer", exact(view.view().azimuth), exact(view.view().elevation),
                exact(view.view().zoom), "--size", QStringLiteral("%1x%1").arg(view.side()), "--language", "es",
                "--format", "json"};
            const QJsonObject stage =
                QJsonDocument::fromJson(rendered(dir.filePath(key + ".json"), args)).object()["stage"].toObject();
            const QJsonObject camera = stage["camera"].toObject();
            const ViewParams& o = view.observer();
            const auto vec = [&](const char* name) {
                const QJsonArray a = camera[QLatin1String(name)].toArray();
                return Vec3{a[0].toDouble(), a[1].toDouble(), a[2].toDouble()};
            };
            const QJsonArray window = camera["window"].toArray();
            // The doubles are compared without a tolerance: both programs should compute the
            // observer from equal input by the same steps, and any difference at all is an error.
            const bool observer_same = vec("vrp") == o.vrp && vec("vpn") == o.vpn && vec("vup") == o.vup &&
                                       vec("prp") == o.prp && window[0].toDouble() == o.window.u_min &&
                                       window[1].toDouble() == o.window.u_max &&
                                       window[2].toDouble() == o.window.v_min &&
                                       window[3].toDouble() == o.window.v_max &&
                                       camera["front"].toDouble() == o.planes.front &&
                                       camera["back"].toDouble() == o.planes.back;
            QVERIFY2(observer_same, qPrintable(what + " " + key + ": the observer"));
            const QJsonArray labels = stage["labels"].toArray();
            // The counts are compared first. Afterwards every index of the JSON array is valid in
            // the view's list too, and a label missing at the end cannot go unnoticed.
            QCOMPARE(qsizetype(view.labels().size()), labels.size());
            for (qsizetype i = 0; i < labels.size(); ++i) {
                const QJsonObject l = labels[i].toObject();
                const PictureLabel& shown = view.labels()[static_cast<std::size_t>(i)];
                const QJsonArray box = l["box"].toArray();
                QCOMPARE(QString::fromStdString(shown.text), l["text"].toString());
                QCOMPARE(shown.at.x, l["pixel"].toArray()[0].toInt());
                QCOMPARE(shown.at.y, l["pixel"].toArray()[1].toInt());
                // The renderer lists a box as left, top, right and bottom, while the window keeps
                // a corner and a size. A box at 10, 20 that is 30 wide and 12 high must therefore
                // match 10, 20, 40, 32.
                const QList<int> want{box[0].toInt(), box[1].toInt(), box[2].toInt(), box[3].toInt()};
                const QList<int> got{shown.box.x, shown.box.y, shown.box.x + shown.box.width,
                                     shown.box.y + shown.box.height};
                QVERIFY2(got == want, qPrintable(what + " " + key + ": the box of " + l["text"].toString()));
                QCOMPARE(shown.box.leader, l["leader"].toBool());
            }
            // The lines too, as the renderer lists them.
            const QJsonArray segments = stage["segments"].toArray();
            QCOMPARE(qsizetype(view.lines().size()), segments.size());
            for (qsizetype i = 0; i < segments.size(); ++i) {
                const QJsonArray px = segments[i].toObject()["pixels"].toArray();
                const StageLine& l = view.lines()[static_cast<std::size_t>(i)];
                // Both ends are compared in order, so a line drawn from its other end would count
                // as different.
                QVERIFY(l.from.x == px[0].toArray()[0].toInt() && l.from.y == px[0].toArray()[1].toInt() &&
                        l.to.x == px[1].toArray()[0].toInt() && l.to.y == px[1].toArray()[1].toInt());
            }
        };
        struct Case {
            const char* what;
            int field;  // a field to type into first (0: none)
            const char* text;
            bool parallel;
        };
        const Case cases[] = {
            {"perspective", 0, "", false},
            {"orthographic", 0, "", true},
            {"oblique", 10, "10", true},
            {"clipped", 15, "-10", false},  // a narrow window cuts the house
        };
        // All cases use one viewer and nothing resets the fields, so what a case types stays for
        // those after it: the last one still has the 10 of the oblique case in field 10. A new
        // case has to allow for what came before.
        for (const Case& c : cases) {
            if (c.field > 0) type_into(run.panel().field(c.field), QString::fromLatin1(c.text));
            QTest::mouseClick(run.panel().findChild<QRadioButton*>(
                                  c.parallel ? QStringLiteral("RadioGroup1Item1") : QStringLiteral("RadioGroup1Item0")),
                              Qt::LeftButton);
            run.click_redraw();
            // Without motion each step is at rest when it is compared; a frame between two steps
            // has no counterpart in the renderer's stage pictures.
            stages.set_reduced_motion(true);
            same_as_renderer(stages.world(), QString::fromLatin1(c.what) + " world");
            std::vector<StageLine> before;
            // Stops before the last position, since the device picture is no stage with an
            // observer and labels.
            for (int position = 0; position + 1 < stages.step_count(); ++position) {
                stages.set_step(position);
                stages.flush();
                same_as_renderer(stages.step_view(), QString::fromLatin1(c.what));
                // The first step has none before it to differ from. `before` starts empty for each
                // case, so steps of different cameras are never compared.
                QVERIFY2(position == 0 || stages.step_view().lines() != before,
                         qPrintable(QStringLiteral("%1: step %2 looks as the step before").arg(c.what).arg(position)));
                before = stages.step_view().lines();
            }
        }
    }

    void saved_stages_and_traces_are_the_renderers_bytes()
    {
        if (qEnvironmentVariable("MIRADOR_RENDER").isEmpty()) QSKIP("run by CTest, which names mirador3d-render");
        QTemporaryDir dir;
        Running run;
        StagesWindow& stages = run.open();
        // An oblique parallel camera, turned and zoomed in "Etapas".
        type_into(run.panel().field(10), QStringLiteral("10"));
        QTest::mouseClick(run.panel().findChild<QRadioButton*>(QStringLiteral("RadioGroup1Item1")), Qt::LeftButton);
        stages.flush();
        auto& view = stages.step_view();
        QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(100, 100));
        // An uneven drag, 17 pixels right and 7 up, gives an observer unlike the default one. The
        // renderer gets the angles and zoom read back from the view, so the test does not depend
        // on how pixels become angles.
        QMouseEvent move(QEvent::MouseMove, QPointF(117, 93), QPointF(117, 93), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&view, &move);
        QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(117, 93));
        const ViewParams& c = run.viewer.state().params;
        // Arguments for the device picture and the traces: the viewer's own camera at the
        // viewport's size. The stage pictures below take another size and an observer as well.
        const QStringList camera{"--parallel", "--prp", exact(c.prp.x), exact(c.prp.y), exact(c.prp.z),
                                 "--size", QStringLiteral("%1x%2").arg(c.viewport.x_max).arg(c.viewport.y_max)};
        // A handout at a side the user picks: the renderer's lines at that
        // side, with the window's Spanish labels and legend.
        const int handout = 333;
        run.dialogs.side = handout;
        const QString side = QStringLiteral("%1x%1").arg(handout);
        // Keeps only the lines of the SVG that draw a segment. Labels and legend are checked on
        // their own below.
        const auto lines_of = [](const QByteArray& svg) {
            QByteArrayList out;
            for (const QByteArray& line : svg.split('\n')) {
                if (line.startsWith("<line") && !line.contains("<text")) out << line;
            }
            return out;
        };
        // The first, a middle and the last of the six parallel steps.
        for (const int step : {0, 3, 5}) {
            stages.set_step(step);
            const QString key = QString::fromUtf8(stage_step_row(*stages.current_step()).key.data());
            const QStringList stage{"--stage", key, "--observer", exact(view.view().azimuth), exact(view.view().elevation),
                                    exact(view.view().zoom), "--size", side, "--language", "es"};
            const QStringList args = QStringList{"--parallel", "--prp", exact(c.prp.x), exact(c.prp.y), exact(c.prp.z)} + stage;
            const QString svg = dir.filePath(key + ".svg");
            // The name must be in the queue before the command runs, or the save counts as
            // cancelled. Its ending tells the format: the same command writes SVG here and PNG
            // below.
            run.dialogs.answers << svg;
            stages.save_stage_command();
            QVERIFY2(run.dialogs.errors.isEmpty(), qPrintable(run.dialogs.errors.join(' ')));
            const QByteArray saved = file_bytes(svg);
            const QByteArray reference = rendered(dir.filePath("reference"), args + QStringList{"--format", "svg"});
            QVERIFY(saved.contains(QStringLiteral("width=\"%1\"").arg(handout).toUtf8()));
            QVERIFY(!lines_of(saved).isEmpty());
            QCOMPARE(lines_of(saved), lines_of(reference));
            QVERIFY(saved.contains(QByteArray(app::legend_name(SegmentKind::Model).data())));
            // These are texts of the English labels and legend. None of them may turn up in a file
            // saved from the Spanish window.
            QVERIFY(!saved.contains("(eye)") && !saved.contains(">window<") && !saved.contains("kept by clipping"));
            if (step == 0) QVERIFY(saved.contains(">ventana<"));
            // The PNG: the same lines, the labels written over them, and
            // the legend in a band below.
            const QString png = dir.filePath(key + ".png");
            run.dialogs.answers << png;
            stages.save_stage_command();
            QVERIFY2(run.dialogs.errors.isEmpty(), qPrintable(run.dialogs.errors.join(' ')));
            const QImage picture(png);
            // The renderer's labelled picture in Spanish, byte for byte.
            QCOMPARE(file_bytes(png), rendered(dir.filePath("reference"), args + QStringList{"--format", "png"}));
            // The same picture without labels, as the ground against which the labels can be
            // counted.
            QImage bare;
            QVERIFY(bare.loadFromData(
                rendered(dir.filePath("reference"), args + QStringList{"--format", "png", "--no-labels"})));
            QCOMPARE(picture.width(), handout);
            // The legend adds its band below the picture, so the image is higher than the chosen
            // side. The loop after this stays within the upper square, which is the picture alone.
            QVERIFY(picture.height() > handout);
            int same = 0;
            int differ = 0;
            for (int y = 0; y < handout; ++y) {
                for (int x = 0; x < handout; ++x) (picture.pixel(x, y) == bare.pixel(x, y) ? same : differ)++;
            }
            QVERIFY2(differ > 100, "the labels are drawn into the picture");
            // The square has 333 * 333 = 110889 pixels and nine tenths of that is 99800 in whole
            // numbers. More than 100 pixels must differ, or no labels were written; at most 11088
            // may, or something other than labels has changed.
            QVERIFY(same > handout * handout * 9 / 10);
        }
        // The saves that follow use the proposed side again, not the handout's 333.
        run.dialogs.side.reset();
        // The device picture, as the renderer draws the scene.
        stages.set_step(stages.step_count() - 1);
        run.dialogs.answers << dir.filePath("device.png");
        stages.save_stage_command();
        QCOMPARE(file_bytes(dir.filePath("device.png")),
                 rendered(dir.filePath("reference"), camera + QStringList{"--format", "png"}));
        // The trace as text, and as JSON for a ".json" name.
        for (const auto& [name, format] : {std::pair{"trace.txt", "trace"}, std::pair{"trace.json", "json"}}) {
            // The ending of the name chooses the format here as well: ".txt" gives the renderer's
            // "trace" output and ".json" its "json" output.
            run.dialogs.answers << dir.filePath(QString::fromLatin1(name));
            stages.save_trace_command();
            QVERIFY2(run.dialogs.errors.isEmpty(), qPrintable(run.dialogs.errors.join(' ')));
            QCOMPARE(file_bytes(dir.filePath(QString::fromLatin1(name))),
                     rendered(dir.filePath("reference"), camera + QStringList{"--format", QString::fromLatin1(format)}));
        }
        // A name that cannot be written: the error box, and nothing else.
        run.dialogs.answers << dir.filePath("no-such/trace.txt");
        // The folder does not exist and is not created, so the file cannot be opened. The failure
        // has to end in a single error box whose main text names the path.
        stages.save_trace_command();
        QCOMPARE(run.dialogs.errors.size(), 1);
        QVERIFY(run.dialogs.errors[0].contains(QStringLiteral("no-such")));
    }
};

// Supplies main() with a QApplication, which the widgets need, and runs the slots in the order
// they are declared. The included .moc file holds the meta-object code, needed here because the
// Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(StagesWindowTest)
#include "stages_window_test.moc"
