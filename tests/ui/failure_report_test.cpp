// SPDX-License-Identifier: MIT
// How failures reach the user: one error box at a time, never the same
// failure again for the repaint its own box caused, a picture that always
// shows the projection chosen, "Etapas" after a redraw that failed, a model
// with nothing to frame, and a panel that keeps its layout.
#include <functional>
#include <optional>

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "ui/control_panel.h"
#include "house_segments.h"
#include "ui/scene_window.h"
#include "ui/stages_window.h"
#include "ui/text_box.h"
#include "ui/user_dialogs.h"
#include "ui/viewer.h"

using namespace mirador;
using mirador::ui::ControlPanel;
using mirador::ui::Viewer;

namespace {

// Asks for a repaint of the panel as the platform does when it is uncovered.
void expose(ControlPanel& panel)
{
    QExposeEvent event{QRegion(QRect(QPoint(0, 0), panel.size()))};
    QCoreApplication::sendEvent(panel.windowHandle(), &event);
}

// Boxes that behave as modal ones do: while one is open the event loop
// serves the windows, and closing it (or the save dialog) uncovers the panel.
class ModalDialogs : public ui::UserDialogs {
public:
    ControlPanel* panel = nullptr;
    std::optional<QString> save_answer;
    QStringList errors;
    QStringList details;
    int open_boxes = 0;
    int most_open_boxes = 0;
    // Runs once while the next box is open.
    std::function<void()> while_open;

    std::optional<QString> choose_file_to_open(QWidget*) override { return std::nullopt; }
    std::optional<QString> choose_file_to_save(QWidget*) override
    {
        uncover();
        return save_answer;
    }
    void show_error(QWidget*, const QString& text, const QString& informative) override
    {
        errors << text;
        details << informative;
        ++open_boxes;
        most_open_boxes = std::max(most_open_boxes, open_boxes);
        uncover();
        QCoreApplication::processEvents();
        if (while_open) {
            const auto run = std::move(while_open);
            while_open = nullptr;
            run();
            QCoreApplication::processEvents();
        }
        --open_boxes;
        uncover();
    }

private:
    void uncover()
    {
        if (panel != nullptr) expose(*panel);
    }
};

void type_into(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
}

QImage drawn(const testing::PixelLines& segments)
{
    return testing::drawn_segments(segments, QSize(400, 400),
                                   QApplication::palette().color(QPalette::Button).rgb());
}

struct Running {
    ModalDialogs dialogs;
    Viewer viewer{dialogs, QStringLiteral(".")};
    QSignalSpy redraws{&viewer.panel(), &ControlPanel::redraw_command_finished};

    Running()
    {
        viewer.show();
        if (!QTest::qWaitFor([this] { return redraws.count() >= 1; }, 5000)) qWarning("no first redraw");
        dialogs.panel = &viewer.panel();
    }
    ControlPanel& panel() { return viewer.panel(); }
    QLineEdit* edit(int n) { return panel().field(n); }
    QRadioButton* radio(int item)
    {
        return panel().findChild<QRadioButton*>(item == 0 ? QStringLiteral("RadioGroup1Item0")
                                                          : QStringLiteral("RadioGroup1Item1"));
    }
    void trigger(const char* action) { panel().findChild<QAction*>(QString::fromLatin1(action))->trigger(); }
    // Lets every queued redraw run.
    void settle()
    {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    QString stages_status()
    {
        // "Etapas" follows one redraw a frame: the last one now.
        panel().stages_window()->flush();
        return panel().stages_window()->findChild<mirador::ui::TextBox*>(QStringLiteral("EstadoEtapas"))->text();
    }
};

const QString kAbc = QStringLiteral("'abc' is not a valid floating point value.");

}  // namespace

class FailureReportTest : public QObject {
    Q_OBJECT

private slots:
    // A bad text, its box closed, then a picture saved into a folder that
    // does not exist: two boxes one after the other, never two at once, and
    // the bad text is not shown again by the repaints the boxes cause.
    void one_box_at_a_time()
    {
        QTemporaryDir dir;
        Running run;
        type_into(run.edit(1), QStringLiteral("abc"));
        QTest::keyClick(run.edit(1), Qt::Key_Return);
        run.settle();
        QCOMPARE(run.dialogs.errors, QStringList{kAbc});

        const QString missing = dir.filePath(QStringLiteral("no/such/folder.png"));
        run.dialogs.save_answer = missing;
        run.trigger("GuardarImagen1");
        run.settle();
        const QString save = QStringLiteral("No se puede escribir ") + missing +
                             QStringLiteral(": no existe el archivo o la carpeta.");
        QCOMPARE(run.dialogs.errors, (QStringList{kAbc, save}));
        QCOMPARE(run.dialogs.most_open_boxes, 1);

        // Repaints with nothing changed show nothing more; Enter shows it.
        expose(run.panel());
        run.settle();
        QCOMPARE(run.dialogs.errors.size(), 2);
        QTest::keyClick(run.edit(1), Qt::Key_Return);
        QCOMPARE(run.dialogs.errors, (QStringList{kAbc, save, kAbc}));
    }

    // A failure that arises while a box is open (a file dropped meanwhile)
    // waits for that box to close, and a repaint's failure shows once.
    void a_failure_waits_for_the_open_box()
    {
        QTemporaryDir dir;
        Running run;
        const std::string absent = dir.filePath(QStringLiteral("absent.scene")).toStdString();
        run.dialogs.while_open = [&] {
            QMetaObject::invokeMethod(
                &run.panel(), [&] { run.panel().open_file(absent); }, Qt::QueuedConnection);
            expose(run.panel());
        };
        type_into(run.edit(1), QStringLiteral("abc"));
        QTest::mouseClick(run.panel().findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
        run.settle();
        QCOMPARE(run.dialogs.most_open_boxes, 1);
        QCOMPARE(run.dialogs.errors.size(), 2);
        QCOMPARE(run.dialogs.errors[0], kAbc);
        QCOMPARE(run.dialogs.errors[1], QStringLiteral("File not found."));
        // The box's informative text explains the file's failure.
        QVERIFY(run.dialogs.details[1].contains(QStringLiteral("absent.scene")));
    }

    // The picture never shows the projection that is not chosen: a change of
    // projection whose redraw cannot read the fields erases the old picture.
    void the_picture_follows_the_projection_chosen()
    {
        Running run;
        QCOMPARE(run.viewer.scene().screen(), drawn(testing::kHousePerspectiveSegments));
        type_into(run.edit(1), QStringLiteral("abc"));
        QTest::mouseClick(run.radio(1), Qt::LeftButton);
        run.settle();
        QCOMPARE(run.dialogs.errors, QStringList{kAbc});
        QVERIFY(run.radio(1)->isChecked());
        QCOMPARE(run.viewer.state().params.projection, Projection::Parallel);
        QCOMPARE(run.viewer.scene().screen(), drawn({}));

        // A failure that leaves the projection as drawn keeps the picture.
        type_into(run.edit(1), QStringLiteral("16"));
        QTest::keyClick(run.edit(1), Qt::Key_Return);
        QCOMPARE(run.viewer.scene().screen(), drawn(testing::kHouseParallelSegments));
        type_into(run.edit(1), QStringLiteral("abc"));
        QTest::keyClick(run.edit(1), Qt::Key_Return);
        QCOMPARE(run.viewer.scene().screen(), drawn(testing::kHouseParallelSegments));
        QCOMPARE(run.dialogs.errors.size(), 2);
    }

    // "Etapas" after a redraw that could not read a field: it says so, with
    // the diagnosis, and shows nothing computed; open again later, the same.
    void stages_after_a_failed_redraw()
    {
        Running run;
        run.trigger("EtapasDelProceso1");
        ui::StagesWindow& stages = *run.panel().stages_window();
        QVERIFY(!stages.windowIcon().isNull());
        QCOMPARE(stages.windowIcon().cacheKey(), run.panel().windowIcon().cacheKey());
        QCOMPARE(run.stages_status(), QStringLiteral("Redibujado completo: 10 vértices, 15 aristas."));
        type_into(run.edit(1), QStringLiteral("abc"));
        QTest::keyClick(run.edit(1), Qt::Key_Return);
        const QString failed = QStringLiteral(
            "El último redibujado se detuvo antes de dibujar, al leer los campos, por un texto que no es "
            "un número (el mensaje «'abc' is not a valid floating point value.»).\nEl texto de VRP x no "
            "es un número.");
        QCOMPARE(run.stages_status(), failed);
        QCOMPARE(stages.matrix_table().rowCount(), 0);
        stages.close();
        run.trigger("EtapasDelProceso1");
        QCOMPARE(run.stages_status(), failed);

        // A camera that draws but shows nothing: its warnings, and no box.
        type_into(run.edit(1), QStringLiteral("16"));
        type_into(run.edit(13), QStringLiteral("40"));
        QTest::keyClick(run.edit(13), Qt::Key_Return);
        QCOMPARE(run.dialogs.errors.size(), 1);
        QCOMPARE(run.stages_status(),
                 QStringLiteral("Redibujado completo: 10 vértices, 15 aristas.\nAviso: F 40 está detrás del "
                                "ojo (PRP z 28.28): en perspectiva el plano delantero va entre el ojo y el plano "
                                "trasero, y así no queda nada que ver."));
        type_into(run.edit(13), QStringLiteral("1"));
        QTest::keyClick(run.edit(13), Qt::Key_Return);

        // Singular and plural.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("point.scene"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("1\n2 3 4\n1\n1 1\n");
        file.close();
        run.panel().open_file(path.toStdString());
        QCOMPARE(run.stages_status(), QStringLiteral("Redibujado completo: 1 vértice, 1 arista."));
    }

    // A model without vertices: nothing to frame, no box, the fields stay.
    void a_model_without_vertices()
    {
        QTemporaryDir dir;
        Running run;
        QStringList before;
        for (int n = 1; n <= kFieldCount; ++n) before << run.edit(n)->text();
        const QString path = dir.filePath(QStringLiteral("empty.scene"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("0\r\n0\r\n");
        file.close();
        run.panel().open_file(path.toStdString());
        run.trigger("AjustarAlModelo1");
        run.settle();
        QVERIFY(run.dialogs.errors.isEmpty());
        QStringList after;
        for (int n = 1; n <= kFieldCount; ++n) after << run.edit(n)->text();
        QCOMPARE(after, before);
        QCOMPARE(run.viewer.state().model.vertex_count, 0);
        QCOMPARE(run.viewer.scene().screen(), drawn({}));
    }

    // The panel cannot be made smaller than its layout.
    void the_panel_keeps_its_layout()
    {
        Running run;
        const QSize laid_out = run.panel().size();
        QCOMPARE(run.panel().minimumSize(), laid_out);
        run.panel().resize(150, 200);
        QCOMPARE(run.panel().size(), laid_out);
    }
};

QTEST_MAIN(FailureReportTest)
#include "failure_report_test.moc"
