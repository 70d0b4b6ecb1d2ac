// SPDX-License-Identifier: MIT
// "Archivo > Abrir ejercicio..." and the panel "Ejercicio" through the real
// windows on the offscreen platform, the dialogs replaced by a script: the
// student's camera in the fields, answers typed with a decimal comma,
// "Comprobar", "Guardar respuestas..." graded by mirador3d-exercise with the
// marks the panel showed, and what "Etapas" hides.
#include <deque>
#include <optional>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "app/homework.h"
#include "app/texts.h"
#include "exercise/exercise_file.h"
#include "exercise/key.h"
#include "exercise/variant.h"
#include "ui/control_panel.h"
#include "ui/exercise_window.h"
#include "ui/stages_window.h"
#include "ui/user_dialogs.h"
#include "ui/viewer.h"

using namespace mirador;
using mirador::ui::ControlPanel;
using mirador::ui::Viewer;

namespace {

// Path of the examples folder, set by the build through a macro. Tests append "/" and a file name
// to it, so they read the example files in place and must not write there; files they create go to
// data_.
const QString kExamples = QStringLiteral(MIRADOR_EXAMPLES_DIR);

// Stands in for the user at each dialog. A test queues the answers before it triggers a command;
// the command then takes them from the front, one for each dialog it asks for. What the dialogs
// were told (proposed names, error texts) piles up over the whole test and is not cleared, so
// tests compare the total count of errors, not just the latest one.
class ScriptedDialogs : public ui::UserDialogs {
public:
    std::deque<QString> exercises;  // each answer in turn; a null string cancels
    std::deque<QString> students;
    std::deque<QString> saves;
    QStringList proposed;  // the names the save dialog proposed
    QStringList errors;

    std::optional<QString> choose_file_to_open(QWidget*) override { return std::nullopt; }
    std::optional<QString> choose_file_to_save(QWidget*) override { return std::nullopt; }
    std::optional<QString> choose_exercise_to_open(QWidget*) override { return next(exercises); }
    std::optional<QString> ask_student(QWidget*) override { return next(students); }
    // The name is recorded before the answer is looked up, so `proposed` grows even when the
    // script cancels the dialog. It therefore also tells whether the dialog was asked for at all.
    std::optional<QString> choose_answers_to_save(QWidget*, const QString& name) override
    {
        proposed << name;
        return next(saves);
    }
    // Only the first text is kept; the second string is dropped. Nothing blocks, so the command
    // under test goes straight on.
    void show_error(QWidget*, const QString& text, const QString&) override { errors << text; }

private:
    // Takes one answer off the queue. An empty queue counts as cancelled, so a dialog the test did
    // not foresee neither hangs nor crashes. A null QString cancels too but uses up its place,
    // while an empty string that is not null is handed on as an answer.
    static std::optional<QString> next(std::deque<QString>& answers)
    {
        if (answers.empty()) return std::nullopt;
        QString answer = answers.front();
        answers.pop_front();
        if (answer.isNull()) return std::nullopt;
        return answer;
    }
};

// One viewer with its scripted dialogs, ready for commands once constructed. The order of the
// members matters: `viewer` holds on to `dialogs`, and `redraws` watches the panel inside
// `viewer`, so each must be built after the one it needs and destroyed before it.
struct Running {
    ScriptedDialogs dialogs;
    Viewer viewer;
    QSignalSpy redraws;

    // `separator` is the decimal separator the viewer works with, "." or "," in these tests. The
    // spy is connected before show(), so the first redraw cannot slip past uncounted.
    explicit Running(const QString& separator)
        : viewer(dialogs, separator), redraws(&viewer.panel(), &ControlPanel::redraw_command_finished)
    {
        viewer.show();
        // Runs the event loop until the first redraw is done, 5 seconds at most. A timeout only
        // warns: a constructor cannot fail the test, so the checks that follow run anyway.
        if (!QTest::qWaitFor([this] { return redraws.count() >= 1; }, 5000)) qWarning("no first redraw");
    }
    ControlPanel& panel() { return viewer.panel(); }
    QStringList field_texts()
    {
        // Fields are numbered from 1, so field n lands at index n - 1, the layout the comparisons
        // with texts_of() count on.
        QStringList texts;
        for (int n = 1; n <= kFieldCount; ++n) texts << panel().field(n)->text();
        return texts;
    }
    // "Archivo > Abrir ejercicio..." with `file` from the examples and `student`.
    void open_exercise(const QString& file, const QString& student)
    {
        // Both answers are queued before the trigger, because the command asks for them while it
        // runs. A null `student` plays the cancelled identifier dialog.
        dialogs.exercises.push_back(kExamples + QLatin1Char('/') + file);
        dialogs.students.push_back(student);
        panel().findChild<QAction*>(QStringLiteral("AbrirEjercicio1"))->trigger();
    }
    // Valid only after an exercise has opened. Until then the panel's pointer is null and must be
    // tested through panel().exercise_window() instead.
    ui::ExerciseWindow& window() { return *panel().exercise_window(); }
    // Replaces the whole answer of question `number`, counted from 1, through key events as a user
    // would. A failed QVERIFY here leaves only this helper; the calling test goes on, already
    // marked as failed.
    void type_answer(int number, const QString& text)
    {
        QLineEdit* field = window().findChild<QLineEdit*>(QStringLiteral("Respuesta%1").arg(number));
        QVERIFY(field != nullptr);
        field->setFocus();
        // Selects the old text, so the first key typed replaces it. Without this "0,5" typed over
        // "0,5x" would be added to it.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        // Typing an empty text sends no key at all and would leave the old answer in place, so the
        // selection has to be deleted.
        if (text.isEmpty()) {
            QTest::keyClick(field, Qt::Key_Delete);
        } else {
            QTest::keyClicks(field, text);
        }
    }
    QString mark(int number)
    {
        return window().findChild<QLabel*>(QStringLiteral("Nota%1").arg(number))->text();
    }
};

// Turns the camera's texts into the form field_texts() returns, so that the two compare with one
// QCOMPARE.
QStringList texts_of(const FieldTexts& texts)
{
    QStringList out;
    for (const std::string& t : texts) out << QString::fromStdString(t);
    return out;
}

// The key of `student`'s variant of the example `file`, each answer as a
// Spanish desktop types it.
QStringList typed_key(const QString& file, const std::string& student)
{
    const std::string path = (kExamples + QLatin1Char('/') + file).toStdString();
    // The variant is worked out here from the file and the student, apart from the window. The
    // tests rely on the same file and identifier giving the same variant both times.
    const exercise::Exercise variant = exercise::make_variant(exercise::read_exercise_file(path), student, path);
    const exercise::Key key = exercise::compute_key(variant, exercise::load_exercise_model(variant, path), path);
    QStringList typed;
    // One text per question, in order: question q is at index q - 1. An item such as 0.5 comes out
    // as "0,5", which suits only a window opened with the comma as separator.
    for (const std::vector<exercise::Item>& items : key.expected) {
        typed << QString::fromStdString(exercise::items_text(items)).replace(QLatin1Char('.'), QLatin1Char(','));
    }
    return typed;
}

}  // namespace

// The slots run in the order they are declared, each with its own viewer, so none depends on what
// another opened. They share only the temporary folder, where each file name belongs to one slot;
// the folder is deleted with this object.
class ExerciseWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir data_;

private slots:
    void entry_after_the_menus_own()
    {
        Running run(QStringLiteral("."));
        QMenu* file_menu = run.panel().menuBar()->findChild<QMenu*>(QStringLiteral("Archivo1"));
        QStringList names;
        for (QAction* action : file_menu->actions()) names << action->objectName();
        // The full list in order, so an entry added, moved or renamed anywhere in the menu fails
        // here, not just one at the end.
        QCOMPARE(names, QStringList({"Abrir1", "N1", "Salir1", "N2", "GuardarImagen1", "AbrirCamara1",
                                     "GuardarCamara1", "N3", "AbrirEjercicio1"}));
        QCOMPARE(file_menu->actions().last()->text(), QString::fromStdString(app::exercise_texts().open_menu));
    }

    void opens_the_students_camera_and_marks_the_answers()
    {
        // Skips the whole slot when the variable is unset or empty, since the last part has to
        // start that program.
        if (qEnvironmentVariableIsEmpty("MIRADOR_EXERCISE")) QSKIP("run by CTest, which names mirador3d-exercise");
        Running run(QStringLiteral(","));
        run.open_exercise(QStringLiteral("house-normalizing.exercise"), QStringLiteral("ana"));
        QVERIFY(run.dialogs.errors.isEmpty());
        QVERIFY(run.panel().exercise_window() != nullptr);
        QVERIFY(run.window().isVisible());
        QCOMPARE(run.window().windowTitle(), QStringLiteral("Ejercicio"));
        QCOMPARE(run.window().findChild<QLabel*>(QStringLiteral("TituloEjercicio"))->text(),
                 QStringLiteral("Transformación de normalización de la casa en perspectiva"));
        QCOMPARE(run.window().findChild<QLabel*>(QStringLiteral("Alumno"))->text(), QStringLiteral("Alumno: ana"));
        QCOMPARE(run.window().findChild<QLabel*>(QStringLiteral("TamanoImagen"))->text(),
                 QStringLiteral("Imagen de 400 × 400 píxeles"));
        // This exercise does not ask for the camera, so the target picture stays hidden; the last
        // slot checks the opposite case.
        QVERIFY(!run.window().findChild<QLabel*>(QStringLiteral("ImagenObjetivo"))->isVisible());

        // The fields hold ana's camera, with the decimal comma.
        const std::string path = (kExamples + QStringLiteral("/house-normalizing.exercise")).toStdString();
        const exercise::Exercise variant = exercise::make_variant(exercise::read_exercise_file(path), "ana", path);
        QCOMPARE(run.field_texts(), texts_of(field_texts_of(variant.camera, ",")));

        // Every answer typed as the key says but three: N as S SH T(-PRP)
        // would need the trace; a wrong pixel, a matrix left out, an
        // unreadable entry.
        const QStringList key = typed_key(QStringLiteral("house-normalizing.exercise"), "ana");
        QCOMPARE(key.size(), 9);
        // All nine are filled in first, then three are overwritten, so every question not named
        // below is known to be right.
        for (int q = 1; q <= 9; ++q) run.type_answer(q, key[q - 1]);
        run.type_answer(9, QStringLiteral("1 2"));
        run.type_answer(4, QString());
        run.type_answer(7, QStringLiteral("0,5x"));
        QTest::mouseClick(run.window().findChild<QPushButton*>(QStringLiteral("Comprobar1")), Qt::LeftButton);
        // The marks carry the singular "punto" for 1 and the plural "puntos" for 2, so one
        // question of each worth is checked.
        QCOMPARE(run.mark(1), QStringLiteral("Bien: 1 de 1 punto"));
        QCOMPARE(run.mark(6), QStringLiteral("Bien: 2 de 2 puntos"));
        QCOMPARE(run.mark(4), QStringLiteral("Sin respuesta: 0 de 1 punto"));
        QVERIFY2(run.mark(9).startsWith(QStringLiteral("Mal: 0 de 1 punto. ")), qPrintable(run.mark(9)));
        QVERIFY2(run.mark(7).startsWith(QStringLiteral("Mal: 0 de 1 punto. ")), qPrintable(run.mark(7)));
        // The message must quote the entry as typed, comma included.
        QVERIFY2(run.mark(7).contains(QStringLiteral("'0,5x'")), qPrintable(run.mark(7)));
        // Questions 4, 7 and 9 are worth 1 point each and lost: 11 - 3 = 8.
        QCOMPARE(run.window().findChild<QLabel*>(QStringLiteral("Total1"))->text(),
                 QStringLiteral("Total: 8 de 11 puntos"));

        // An entry that does not read keeps the answers from being saved.
        const QString saved = data_.filePath(QStringLiteral("ana.answers"));
        run.dialogs.saves.push_back(saved);
        QTest::mouseClick(run.window().findChild<QPushButton*>(QStringLiteral("GuardarRespuestas1")), Qt::LeftButton);
        // The save dialog was asked even though the save is then refused. That used up the
        // scripted path, which is why it is queued again further down.
        QCOMPARE(run.dialogs.proposed, QStringList({"ana.answers"}));
        QCOMPARE(run.dialogs.errors.size(), 1);
        QVERIFY2(run.dialogs.errors[0].contains(QStringLiteral("pregunta 7")), qPrintable(run.dialogs.errors[0]));
        QVERIFY(!QFile::exists(saved));

        // Mended, saved; mirador3d-exercise grades the file as the panel marked it.
        run.type_answer(7, QStringLiteral("0,5"));
        QTest::mouseClick(run.window().findChild<QPushButton*>(QStringLiteral("Comprobar1")), Qt::LeftButton);
        run.dialogs.saves.push_back(saved);
        QTest::mouseClick(run.window().findChild<QPushButton*>(QStringLiteral("GuardarRespuestas1")), Qt::LeftButton);
        // Still the one error from the refused save.
        QCOMPARE(run.dialogs.errors.size(), 1);
        QVERIFY(QFile::exists(saved));
        QProcess grade;
        grade.start(qEnvironmentVariable("MIRADOR_EXERCISE"),
                    {"grade", QString::fromStdString(path), saved, "--format", "json"});
        QVERIFY(grade.waitForFinished(30000));
        // Wrong answers are no failure to the program: it exits with 0 although three questions
        // earned nothing.
        QCOMPARE(grade.exitCode(), 0);
        const QJsonArray rows = QJsonDocument::fromJson(grade.readAllStandardOutput()).object()["rows"].toArray();
        // Output that is not JSON parses to an empty array and stops here, before the loop could
        // pass without comparing anything.
        QCOMPARE(rows.size(), 9);
        double points = 0;
        for (const QJsonValue& value : rows) {
            const QJsonObject row = value.toObject();
            const int q = row["question"].toInt();
            // Builds the panel's text from the graded row, with the same "," separator. The
            // question number comes from the row itself, so the order of the rows does not matter.
            // An empty "given" stands for no answer, as in question 4.
            const QString shown = QString::fromStdString(
                app::mark_text(row["right"].toBool(), !row["given"].toString().isEmpty(), row["points"].toDouble(),
                               row["of"].toDouble(), row["message"].toString().toStdString(), ","));
            QCOMPARE(run.mark(q), shown);
            points += row["points"].toDouble();
        }
        QCOMPARE(points, 8.0);
        QCOMPARE(run.window().findChild<QLabel*>(QStringLiteral("Total1"))->text(),
                 QStringLiteral("Total: 8 de 11 puntos"));
    }

    void etapas_hides_what_would_answer()
    {
        Running run(QStringLiteral("."));
        run.panel().stages_command();
        ui::StagesWindow& stages = *run.panel().stages_window();
        QPushButton* save_trace = stages.findChild<QPushButton*>(QStringLiteral("GuardarTraza"));
        // Enabled before the exercise opens, so that finding it disabled at the end shows the
        // exercise did it.
        QVERIFY(save_trace->isEnabled());
        run.open_exercise(QStringLiteral("edge-clipping.exercise"), QStringLiteral("ana"));
        QVERIFY(run.dialogs.errors.isEmpty());
        stages.flush();
        const QString hidden = QString::fromStdString(app::exercise_texts().hidden);
        const QAbstractItemModel& vertices = stages.vertex_table();
        const QAbstractItemModel& edges = stages.edge_table();
        stages.show_tab(1);
        stages.show_tab(2);
        // Vertex 2's normalized coordinates (tooltip too), edge 7's clipping;
        // vertex 1's and edge 6's stay.
        QCOMPARE(vertices.data(vertices.index(1, 3)).toString(), hidden);
        QCOMPARE(vertices.data(vertices.index(1, 3), Qt::ToolTipRole).toString(), hidden);
        // The neighbouring row shows that only the cell asked about is covered, not the whole
        // column.
        QVERIFY(vertices.data(vertices.index(0, 3)).toString() != hidden);
        QCOMPARE(edges.data(edges.index(6, 3)).toString(), hidden);
        QVERIFY(edges.data(edges.index(5, 3)).toString() != hidden);
        QVERIFY(!save_trace->isEnabled());
    }

    void bad_files_and_a_cancelled_identifier_change_nothing()
    {
        Running run(QStringLiteral("."));
        const QStringList before = run.field_texts();
        const QString bad = data_.filePath(QStringLiteral("bad.exercise"));
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The unknown kind stands on the fourth line, the number the message must give.
        file.write("title=t\nmodel=house\n[question]\nkind=picture\n");
        // Closing writes the buffered text out; the command opens the file by its path and would
        // otherwise find it empty.
        file.close();
        run.dialogs.exercises.push_back(bad);
        run.panel().findChild<QAction*>(QStringLiteral("AbrirEjercicio1"))->trigger();
        QCOMPARE(run.dialogs.errors.size(), 1);
        QCOMPARE(run.dialogs.errors[0],
                 bad + QStringLiteral(", línea 4: 'picture' no es una clase de pregunta: use vertex, matrix, edge, camera."));
        const QString missing = data_.filePath(QStringLiteral("missing.exercise"));
        run.dialogs.exercises.push_back(missing);
        run.panel().findChild<QAction*>(QStringLiteral("AbrirEjercicio1"))->trigger();
        QCOMPARE(run.dialogs.errors.size(), 2);
        // Only the path at the front is compared; the reason after it is left open.
        QVERIFY2(run.dialogs.errors[1].startsWith(missing + QStringLiteral(": ")), qPrintable(run.dialogs.errors[1]));
        // The identifier's dialog cancelled.
        run.open_exercise(QStringLiteral("house-normalizing.exercise"), QString());
        // Cancelling is not an error, so the count stays at 2.
        QCOMPARE(run.dialogs.errors.size(), 2);
        QVERIFY(run.panel().exercise_window() == nullptr);
        QVERIFY(!app::exercise_open(run.panel().homework()));
        QCOMPARE(run.field_texts(), before);
    }

    void a_dropped_or_named_exercise_opens_as_one()
    {
        // Dropped (as open_path() opens it), or named on the command line.
        Running dropped(QStringLiteral("."));
        // Only the identifier is scripted: the path is already given, so no file dialog is needed.
        dropped.dialogs.students.push_back(QStringLiteral("ana"));
        dropped.panel().open_path((kExamples + QStringLiteral("/edge-clipping.exercise")).toStdString());
        QVERIFY(dropped.dialogs.errors.isEmpty());
        QVERIFY(app::exercise_open(dropped.panel().homework()));

        // Running cannot be used here, because its constructor shows the viewer and
        // open_after_start() has to be called before show().
        ScriptedDialogs dialogs;
        dialogs.students.push_back(QStringLiteral("ana"));
        Viewer viewer(dialogs, QStringLiteral("."));
        viewer.panel().open_after_start((kExamples + QStringLiteral("/edge-clipping.exercise")).toStdString());
        viewer.show();
        // The exercise opens only once the event loop runs after show(), hence the wait.
        QVERIFY(QTest::qWaitFor([&] { return app::exercise_open(viewer.panel().homework()); }, 5000));
        QVERIFY(dialogs.errors.isEmpty());
        QVERIFY(viewer.panel().exercise_window()->isVisible());
    }

    void find_the_camera_shows_the_target_not_the_camera()
    {
        Running run(QStringLiteral(","));
        run.open_exercise(QStringLiteral("oblique-parallel.exercise"), QStringLiteral("ana"));
        QVERIFY(run.dialogs.errors.isEmpty());
        QLabel* target = run.window().findChild<QLabel*>(QStringLiteral("ImagenObjetivo"));
        QVERIFY(target->isVisible());
        const QImage picture = target->pixmap().toImage();
        QCOMPARE(picture.size(), QSize(400, 400));
        // Black lines on white.
        int black = 0;
        for (int y = 0; y < picture.height(); ++y) {
            // Counts pure black only; a grey pixel at the edge of a line does not count.
            for (int x = 0; x < picture.width(); ++x) black += picture.pixel(x, y) == qRgb(0, 0, 0) ? 1 : 0;
        }
        // A low bar, 100 of 160000 pixels: enough to rule out a blank picture without fixing the
        // drawing.
        QVERIFY(black > 100);
        const std::string path = (kExamples + QStringLiteral("/oblique-parallel.exercise")).toStdString();
        const exercise::Exercise variant = exercise::make_variant(exercise::read_exercise_file(path), "ana", path);
        // Here the camera is the answer, so the fields must not hold it, unlike in the normalizing
        // exercise, where they must.
        QVERIFY(run.field_texts() != texts_of(field_texts_of(variant.camera, ",")));
    }
};

QTEST_MAIN(ExerciseWindowTest)
#include "exercise_window_test.moc"
