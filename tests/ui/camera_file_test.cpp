// SPDX-License-Identifier: MIT
// "Abrir cámara..." and "Guardar cámara...", a camera file dropped or given
// on the command line: through the real windows on the offscreen platform,
// with the file dialogs replaced by a script. A saved camera draws, through
// mirador3d-render, the very pixels the scene window shows.
#include <deque>
#include <optional>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProcess>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include "ui/control_panel.h"
#include "ui/scene_window.h"
#include "ui/user_dialogs.h"
#include "ui/viewer.h"

using namespace mirador;
using mirador::ui::ControlPanel;
using mirador::ui::Viewer;

namespace {

// Each test queues answers for the camera dialogs, triggers a menu action or sends an event, then
// compares field texts, recorded errors, files on disk or pixels. The queue and the error list
// live in the scripted dialogs, which a running viewer is given at construction. Answers must be
// queued before the action that consumes them, since the checks follow the trigger directly. Pixel
// tests hand the saved or given camera file to the external renderer and need its path in the
// environment; without it they are skipped.
class ScriptedDialogs : public ui::UserDialogs {
public:
    std::deque<QString> cameras;  // each answer of a camera dialog in turn
    // Only the main text of each error box is kept, oldest first; the informative text is dropped.
    QStringList errors;

    // The scene dialogs always cancel, so a test here can open a scene or save a picture only by a
    // path it passes itself.
    std::optional<QString> choose_file_to_open(QWidget*) override { return std::nullopt; }
    std::optional<QString> choose_file_to_save(QWidget*) override { return std::nullopt; }
    std::optional<QString> choose_camera_to_open(QWidget*) override { return next(); }
    std::optional<QString> choose_camera_to_save(QWidget*) override { return next(); }
    void show_error(QWidget*, const QString& text, const QString&) override { errors << text; }

private:
    // Open and save dialogs draw from the same queue, so answers must stand in the order the test
    // triggers them.
    std::optional<QString> next()
    {
        // An empty queue counts as a cancelled dialog; a test that wants a cancel simply queues
        // nothing.
        if (cameras.empty()) {
            return std::nullopt;
        }
        QString answer = cameras.front();
        cameras.pop_front();
        return answer;
    }
};

// Member order matters: the viewer is constructed with the dialogs and the spy with the viewer's
// panel, so each must be declared after what it uses. Destruction then runs the other way, the spy
// first.
struct Running {
    ScriptedDialogs dialogs;
    Viewer viewer;
    QSignalSpy redraws;

    explicit Running(const QString& separator)
        : viewer(dialogs, separator), redraws(&viewer.panel(), &ControlPanel::redraw_command_finished)
    {
        viewer.show();
        // Runs the event loop until the first repaint has made its redraw, so that later redraw
        // counts start from a settled viewer. After 5 seconds it only warns, and the test goes on
        // to its own checks.
        if (!QTest::qWaitFor([this] { return redraws.count() >= 1; }, 5000)) {
            qWarning("the first repaint made no redraw");
        }
    }
    ControlPanel& panel() { return viewer.panel(); }
    // Fields count from 1 to kFieldCount, so a zero-based list is indexed with n - 1.
    QLineEdit* edit(int n) { return panel().field(n); }
    // Looks the entry up by object name, not by its visible text, so translating or rewording a
    // menu entry does not disturb it.
    QAction* action(const char* name) { return panel().findChild<QAction*>(QString::fromLatin1(name)); }
    QRadioButton* parallel() { return panel().findChild<QRadioButton*>(QStringLiteral("RadioGroup1Item1")); }
    QStringList texts()
    {
        QStringList all;
        for (int n = 1; n <= kFieldCount; ++n) all << edit(n)->text();
        return all;
    }
};

QByteArray contents(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty bytes, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString& path, const QByteArray& bytes)
{
    // The file is closed, and its buffer written out, when this local goes out of scope, so the
    // viewer can read it as soon as the call returns. An existing file is truncated first.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The scene window's picture as mirador3d-render draws it from `camera`.
QImage rendered(const QString& camera, const QString& png, QSize size)
{
    QProcess render;
    render.start(qEnvironmentVariable("MIRADOR_RENDER"),
                 {"--camera", camera, "--size", QStringLiteral("%1x%2").arg(size.width()).arg(size.height()),
                  "--output", png});
    // A renderer that does not start, takes over 30 seconds or exits with a nonzero code gives a
    // null image, which makes the caller's comparison fail; its error output goes to the test log.
    if (!render.waitForFinished(30000) || render.exitCode() != 0) {
        qWarning("%s", render.readAllStandardError().constData());
        return {};
    }
    // QImage equality also compares the pixel format, so the loaded PNG is brought to RGB32 before
    // it is compared with the window's picture.
    return QImage(png).convertToFormat(QImage::Format_RGB32);
}

}  // namespace

// Qt Test runs initTestCase first and then the other private slots in order. The temporary
// directory is a member so that the MIME data placed in it lasts through all of them.
class CameraFileTest : public QObject {
    Q_OBJECT

    QTemporaryDir data_;

private slots:
    // The camera files' MIME type as the package installs it, before the
    // system's database is first read.
    void initTestCase()
    {
        // The shared MIME database looks for package files in mime/packages under each data
        // directory, hence this layout.
        const QString packages = data_.filePath(QStringLiteral("mime/packages"));
        QVERIFY(QDir().mkpath(packages));
        QVERIFY(QFile::copy(QStringLiteral(MIRADOR_MIME_XML), packages + QStringLiteral("/mirador3d.xml")));
        // The temporary directory goes in front of the system's list rather than replacing it;
        // when the variable is unset, the standard default directories are spelled out, as setting
        // it would otherwise hide them.
        const QString system = qEnvironmentVariable("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
        qputenv("XDG_DATA_DIRS", (data_.path() + QLatin1Char(':') + system).toLocal8Bit());
    }

    void entries_after_the_menus_own()
    {
        Running run(QStringLiteral("."));
        QStringList names;
        for (QAction* entry : run.panel().menuBar()->findChild<QMenu*>(QStringLiteral("Archivo1"))->actions()) {
            names << entry->objectName();
        }
        // Compares the whole list, so an entry added, removed or moved in this menu must be
        // reflected here.
        QCOMPARE(names, (QStringList{"Abrir1", "N1", "Salir1", "N2", "GuardarImagen1", "AbrirCamara1", "GuardarCamara1", "N3",
                                   "AbrirEjercicio1"}));
        QCOMPARE(run.action("AbrirCamara1")->text(), QStringLiteral("Abrir &cámara..."));
        QCOMPARE(run.action("GuardarCamara1")->text(), QStringLiteral("Guardar cá&mara..."));
    }

    // Typed with the locale's separator, saved with ".", drawn by the
    // renderer: the same pixels, in both projections.
    void saved_camera_draws_the_same_pixels_data()
    {
        // Qt Test pairs this function with the test of the same name without _data and runs that
        // once per row; the column names must match the QFETCH names.
        QTest::addColumn<QString>("separator");
        QTest::addColumn<bool>("parallel");
        QTest::newRow("comma, perspective") << "," << false;
        QTest::newRow("point, parallel") << "." << true;
    }
    void saved_camera_draws_the_same_pixels()
    {
        QFETCH(QString, separator);
        QFETCH(bool, parallel);
        if (qEnvironmentVariableIsEmpty("MIRADOR_RENDER")) {
            QSKIP("run by CTest, which names mirador3d-render");
        }
        Running run(separator);
        const QString s = separator;
        // The second text has a leading space and the last an exponent, to show that texts are
        // saved as typed. With a comma, " 0,7" is saved as " 0.7", and "3,5e1" as "3.5e1", not as
        // 35.
        const QStringList typed = {"15" + s + "3", " 0" + s + "7", "53", "1", "0" + s + "1", "1", "0", "1", "0",
                                   "0" + s + "5", "24" + s + "9", "28" + s + "28", "1", "-29", "-19" + s + "75",
                                   "-5", "20" + s + "125", "3" + s + "5e1"};
        for (int n = 1; n <= kFieldCount; ++n) run.edit(n)->setText(typed[n - 1]);
        if (parallel) run.parallel()->click();
        // Draws from the typed fields before saving, so the window's picture and the saved file
        // describe the same camera.
        run.panel().redraw_command();
        QVERIFY(run.dialogs.errors.isEmpty());

        QTemporaryDir dir;
        const QString camera = dir.filePath("typed.camera");
        run.dialogs.cameras.push_back(camera);
        run.action("GuardarCamara1")->trigger();
        QVERIFY2(run.dialogs.errors.isEmpty(), qPrintable(run.dialogs.errors.join(' ')));
        const QByteArray text = contents(camera);
        // The newline in front ties the match to the start of a line, and the one behind rules out
        // extra digits.
        QVERIFY(text.contains("\nvrp.x=15.3\nvrp.y= 0.7\n"));
        QVERIFY(text.contains("\nvmax=3.5e1\n"));
        QVERIFY(text.endsWith(parallel ? "projection=parallel\n" : "projection=perspective\n"));

        // The renderer is given the window picture's own size, since pictures of different sizes
        // never compare equal.
        const QImage shown = run.viewer.scene().screen();
        QCOMPARE(rendered(camera, dir.filePath("r.png"), shown.size()), shown);
    }

    // A camera file read back shows its texts with the locale's separator and
    // selects its projection; the picture is the renderer's.
    void opened_camera_takes_fields_and_projection()
    {
        if (qEnvironmentVariableIsEmpty("MIRADOR_RENDER")) {
            QSKIP("run by CTest, which names mirador3d-render");
        }
        QTemporaryDir dir;
        const QString camera = dir.filePath("given.camera");
        // Only three names are given; the other fields must show their start-up values, such as 54
        // in field 3 and 35 in field 18.
        write(camera, "# handed out\nvrp.x=10.5\nprp.z=30\nprojection=parallel\n");
        Running run(QStringLiteral(","));
        run.dialogs.cameras.push_back(camera);
        const int before = run.redraws.count();
        run.action("AbrirCamara1")->trigger();
        QVERIFY(run.dialogs.errors.isEmpty());
        // Opening a camera must redraw exactly once, although it changes several fields and the
        // projection.
        QCOMPARE(run.redraws.count(), before + 1);
        QStringList expected = {"10,5", "0", "54", "1", "0", "1", "0", "1", "0",
                                "0", "25", "30", "1", "-29", "-20", "-5", "20", "35"};
        QCOMPARE(run.texts(), expected);
        QVERIFY(run.parallel()->isChecked());
        QCOMPARE(run.viewer.state().params.projection, Projection::Parallel);
        const QImage shown = run.viewer.scene().screen();
        QCOMPARE(rendered(camera, dir.filePath("r.png"), shown.size()), shown);
    }

    void bad_camera_file_changes_nothing()
    {
        QTemporaryDir dir;
        const QString camera = dir.filePath("bad.camera");
        // The first line is valid on its own; the repeated name on the second makes the whole file
        // fail, and the message must name both lines.
        write(camera, "vrp.x=1\nvrp.x=2\n");
        Running run(QStringLiteral("."));
        const QStringList before = run.texts();
        run.dialogs.cameras.push_back(camera);
        run.action("AbrirCamara1")->trigger();
        QCOMPARE(run.dialogs.errors,
                 QStringList{camera + ", línea 2: 'vrp.x' aparece dos veces, antes en la línea 1."});
        QCOMPARE(run.texts(), before);
        QVERIFY(!run.parallel()->isChecked());
        // The system's reason in Spanish too.
        run.dialogs.cameras.push_back(dir.filePath("missing.camera"));
        run.action("AbrirCamara1")->trigger();
        QCOMPARE(run.dialogs.errors.size(), 2);
        // Errors accumulate over the test, so the newest is the last.
        QCOMPARE(run.dialogs.errors.back(),
                 "No se puede leer " + dir.filePath("missing.camera") + ": no existe el archivo o la carpeta.");
        QCOMPARE(run.texts(), before);
    }

    void fields_that_do_not_read_are_not_saved()
    {
        QTemporaryDir dir;
        const QString camera = dir.filePath("kept.camera");
        write(camera, "old");
        Running run(QStringLiteral(","));
        run.edit(4)->setText(QStringLiteral("1.5"));  // a point where the locale has a comma
        // The answer is queued so that a save reaching the dialog would have a real path to
        // overwrite.
        run.dialogs.cameras.push_back(camera);
        run.action("GuardarCamara1")->trigger();
        QCOMPARE(run.dialogs.errors, QStringList{"'1.5' is not a valid floating point value."});
        QCOMPARE(contents(camera), QByteArray("old"));
        // The directory must hold nothing but the old file: a refused save leaves no partial or
        // temporary file beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"kept.camera"});
    }

    void cancelled_dialogs_change_nothing()
    {
        // No answer is queued, so both dialogs report a cancel.
        Running run(QStringLiteral("."));
        const QStringList before = run.texts();
        const int redraws = run.redraws.count();
        run.action("AbrirCamara1")->trigger();
        run.action("GuardarCamara1")->trigger();
        QCOMPARE(run.texts(), before);
        QCOMPARE(run.redraws.count(), redraws);
        QVERIFY(run.dialogs.errors.isEmpty());
    }

    // A camera file on the command line or dropped on either window is a
    // camera; the scene stays the house.
    void dropped_or_given_camera_file()
    {
        QTemporaryDir dir;
        // The upper-case extension checks that a camera file is recognised whatever its letter
        // case.
        const QString camera = dir.filePath("dropped.CAMERA");
        write(camera, "front=2\n");
        Running run(QStringLiteral("."));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(camera)});
        QWidget* target = &run.viewer.scene();
        const QPoint at(target->width() / 2, target->height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        // The drop may take effect after sendEvent returns, so the field is polled for up to 5
        // seconds instead of being read at once.
        QVERIFY(QTest::qWaitFor([&run] { return run.edit(13)->text() == QStringLiteral("2"); }, 5000));
        QCOMPARE(run.viewer.state().model.vertex_count, 10);

        Running given(QStringLiteral("."));
        write(camera, "back=-20\n");
        given.panel().open_after_start(camera.toStdString());
        given.panel().redraw_command();
        QCOMPARE(given.edit(14)->text(), QStringLiteral("-20"));
        QVERIFY(given.dialogs.errors.isEmpty());

        // By the first line that camera files start with, whatever the name:
        // none, another's extension, after a byte-order mark, and chosen in
        // "Abrir..." too.
        const QString handed_out = dir.filePath("week-3");
        // This and the next two files give vmax 30, 31 and 32, so a value left by the previous
        // step cannot pass for the new one.
        write(handed_out, "# Mirador 3D camera\nvmax=30\n");
        given.panel().open_path(handed_out.toStdString());
        QCOMPARE(given.edit(18)->text(), QStringLiteral("30"));
        const QString misnamed = dir.filePath("week-4.scene");
        write(misnamed, "\xEF\xBB\xBF# Mirador 3D camera\r\nvmax=31\r\n");
        given.panel().open_path(misnamed.toStdString());
        QCOMPARE(given.edit(18)->text(), QStringLiteral("31"));
        write(misnamed, "# Mirador 3D camera\nvmax=32\n");
        given.panel().open_file(misnamed.toStdString());
        QCOMPARE(given.edit(18)->text(), QStringLiteral("32"));
        QCOMPARE(given.viewer.state().model.vertex_count, 10);
        QVERIFY2(given.dialogs.errors.isEmpty(), qPrintable(given.dialogs.errors.join(' ')));
    }
};

// Supplies a main that creates the QApplication and runs the class. The moc file is included below
// because a class with Q_OBJECT is defined in this source file, not in a header.
QTEST_MAIN(CameraFileTest)
#include "camera_file_test.moc"
