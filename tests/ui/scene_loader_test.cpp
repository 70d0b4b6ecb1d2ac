// SPDX-License-Identifier: MIT
// Opening a scene file off the event loop, through the real windows on the
// offscreen platform: a long load keeps the windows living, shows its
// progress dialog after half a second, and "Cancelar" leaves model, camera,
// fields and picture exactly as they were. Large files are sparse: they take
// no disk space, and reading their holes gives NUL bytes, which separate
// numbers in a scene file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "ui/control_panel.h"
#include "ui/scene_loader.h"
#include "ui/scene_window.h"
#include "ui/user_dialogs.h"
#include "ui/viewer.h"
#include "core/viewer_state.h"

using namespace mirador;
using mirador::ui::ControlPanel;
using mirador::ui::Viewer;

namespace {

// Records the error boxes; no file dialog is ever asked for.
class RecordedDialogs : public ui::UserDialogs {
public:
    QStringList errors;
    std::optional<QString> choose_file_to_open(QWidget*) override { return std::nullopt; }
    std::optional<QString> choose_file_to_save(QWidget*) override { return std::nullopt; }
    void show_error(QWidget*, const QString& text, const QString&) override { errors << text; }
};

// A viewer with its windows shown and its first redraw done.
struct Running {
    RecordedDialogs dialogs;
    Viewer viewer{dialogs, QStringLiteral(".")};
    QSignalSpy redraws{&viewer.panel(), &ControlPanel::redraw_command_finished};

    Running()
    {
        viewer.show();
        if (!QTest::qWaitFor([this] { return redraws.count() >= 1; }, 5000)) {
            qWarning("the first repaint made no redraw");
        }
    }
    ControlPanel& panel() { return viewer.panel(); }
    QStringList field_texts()
    {
        QStringList texts;
        for (int n = 1; n <= kFieldCount; ++n) {
            texts << panel().field(n)->text();
        }
        return texts;
    }
};

// A file of `size` bytes: `head` at its start, `tail` at its end and a hole
// between them.
QString sparse_file(const QTemporaryDir& dir, const char* name, off_t size, const QByteArray& head = {},
                    const QByteArray& tail = {})
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    bool written = fd >= 0 && ::ftruncate(fd, size) == 0 &&
                   ::pwrite(fd, head.constData(), static_cast<std::size_t>(head.size()), 0) == head.size() &&
                   ::pwrite(fd, tail.constData(), static_cast<std::size_t>(tail.size()), size - tail.size()) ==
                       tail.size();
    if (fd >= 0) {
        written = ::close(fd) == 0 && written;
    }
    if (!written) {
        qFatal("cannot write %s", qPrintable(path));
    }
    return path;
}

// Counts the times a progress dialog is shown, and keeps the last one.
class ProgressWatch : public QObject {
public:
    ProgressWatch() { qApp->installEventFilter(this); }
    ~ProgressWatch() override { qApp->removeEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QProgressDialog*>(watched) != nullptr) {
            ++shown;
        }
        return false;
    }
};

// The bytes this process has read so far, by every thread.
qint64 bytes_read_by_process()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar: ")) {
            return line.mid(7).toLongLong();
        }
    }
    return -1;
}

// The progress dialog on the screen, or null.
QProgressDialog* visible_progress()
{
    auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
    return dialog != nullptr && dialog->isVisible() ? dialog : nullptr;
}

}  // namespace

class SceneLoaderTest : public QObject {
    Q_OBJECT

private slots:
    // "Cancelar" pressed once the thread has finished, before its result was
    // taken: the file is not opened.
    void cancel_after_the_thread_finished_opens_nothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tri.scene"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("3\n0 0 0\n1 0 0\n0 1 0\n3\n1 2\n2 3\n3 1\n");
        file.close();
        ViewerState state;
        initialize_viewer_state(state);
        const ViewerState before = state;
        ui::SceneLoader loader(state, QFile::encodeName(path).toStdString(), ".");
        loader.start();
        QVERIFY(QTest::qWaitFor([&] { return loader.done(); }, 5000));
        loader.cancel();
        QVERIFY_THROWS_EXCEPTION(SceneLoadCancelled, (void)loader.commit(state));
        QCOMPARE(state.model, before.model);
        QCOMPARE(state.params, before.params);
        // Not cancelled, the same load opens.
        ui::SceneLoader second(state, QFile::encodeName(path).toStdString(), ".");
        second.start();
        QVERIFY(QTest::qWaitFor([&] { return second.done(); }, 5000));
        (void)second.commit(state);
        QCOMPARE(state.model.vertex_count, 3);
    }

    // Cancelled while it reads a 20 GB file of NUL bytes: the open returns
    // soon after "Cancelar", and nothing has changed.
    void cancel_leaves_everything_as_it_was()
    {
        QTemporaryDir dir;
        const QString path = sparse_file(dir, "huge.scene", off_t{20} << 30);
        Running run;
        QTest::mouseClick(run.panel().findChild<QRadioButton*>(QStringLiteral("RadioGroup1Item1")),
                          Qt::LeftButton);
        const ViewerState before = run.viewer.state();
        const QStringList texts = run.field_texts();
        const QImage canvas = run.viewer.scene().screen();
        const int redraws = run.redraws.count();

        // The event loop runs throughout: a timer keeps firing.
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(20);
        QString title, label, cancel;
        int ticks_before_dialog = -1;
        qint64 shown_after = -1;
        qint64 cancelled_at = -1;
        QElapsedTimer clock;
        // Watches for the dialog without ever waiting inside a timer: the
        // load's own event loop has to go on.
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            QProgressDialog* dialog = visible_progress();
            if (dialog == nullptr || cancelled_at >= 0) {
                return;
            }
            auto* button = dialog->findChild<QPushButton*>();
            if (shown_after < 0) {
                shown_after = clock.elapsed();
                ticks_before_dialog = ticks;
                title = dialog->windowTitle();
                label = dialog->labelText();
                cancel = button != nullptr ? button->text() : QString();
            } else if (clock.elapsed() - shown_after >= 300 && button != nullptr) {
                cancelled_at = clock.elapsed();
                QTest::mouseClick(button, Qt::LeftButton);
            }
        });
        watcher.start(20);
        clock.start();
        run.panel().open_file(QFile::encodeName(path).toStdString());
        const qint64 returned_at = clock.elapsed();

        QCOMPARE(title, QStringLiteral("Mirador 3D"));
        QCOMPARE(label, QStringLiteral("Abriendo huge.scene..."));
        QCOMPARE(cancel, QStringLiteral("Cancelar"));
        QVERIFY2(shown_after >= ui::kProgressDelayMs - 50 && shown_after < 5000,
                 qPrintable(QString::number(shown_after)));
        QVERIFY2(ticks_before_dialog >= 5, qPrintable(QString::number(ticks_before_dialog)));
        QVERIFY(cancelled_at > 0);
        QVERIFY2(returned_at - cancelled_at < 2000, qPrintable(QString::number(returned_at - cancelled_at)));
        QVERIFY(visible_progress() == nullptr);
        // The reading has stopped too: a reader still at it reads hundreds
        // of megabytes in this time.
        const qint64 read_then = bytes_read_by_process();
        QTest::qWait(500);
        const qint64 read_since = bytes_read_by_process() - read_then;
        QVERIFY2(read_then >= 0 && read_since < (qint64{8} << 20), qPrintable(QString::number(read_since)));

        QVERIFY2(run.dialogs.errors.isEmpty(), qPrintable(run.dialogs.errors.join(' ')));
        QCOMPARE(run.viewer.state().model, before.model);
        QCOMPARE(run.viewer.state().box, before.box);
        QCOMPARE(run.viewer.state().params, before.params);
        QCOMPARE(run.field_texts(), texts);
        QCOMPARE(run.viewer.scene().screen(), canvas);
        QCOMPARE(run.redraws.count(), redraws);
        QVERIFY(run.panel().findChild<QRadioButton*>(QStringLiteral("RadioGroup1Item1"))->isChecked());
    }

    // A load that runs past the delay (none here, so that the dialog
    // appears whatever the machine's speed) shows its progress, then opens
    // the model as a short one does.
    void long_load_shows_progress_then_opens()
    {
        QTemporaryDir dir;
        const QByteArray tetrahedron =
            "0 0 0\r\n1 0 0\r\n0 1 0\r\n0 0 1\r\n6\r\n1 2\r\n2 3\r\n3 1\r\n1 4\r\n2 4\r\n3 4\r\n";
        const QString far = sparse_file(dir, "far.scene", off_t{1} << 30, "4\r\n", tetrahedron);
        const QString near = sparse_file(dir, "near.scene", 64 * 1024, "4\r\n", tetrahedron);
        QWidget parent;
        parent.show();
        ViewerState state;
        initialize_viewer_state(state);
        state.params.viewport = {0, 400, 0, 400};
        ProgressWatch watch;
        int highest = -1;
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, [&highest] {
            if (QProgressDialog* dialog = visible_progress()) {
                highest = std::max(highest, dialog->value());
            }
        });
        sampler.start(10);
        const ui::OpenOutcome opened =
            ui::open_scene_with_progress(&parent, state, QFile::encodeName(far).toStdString(), ".", 0);
        QVERIFY(!opened.cancelled);
        const std::optional<FieldTexts>& texts = opened.texts;
        sampler.stop();
        QCOMPARE(watch.shown, 1);
        QVERIFY2(highest >= 0 && highest <= 1000, qPrintable(QString::number(highest)));
        QVERIFY(visible_progress() == nullptr);
        QVERIFY(texts.has_value());
        QCOMPARE(state.model.vertex_count, 4);
        QCOMPARE(state.model.edge_count, 6);

        // The same model from a small file through the panel, with the
        // viewer's delay: no dialog, the same fit.
        Running run;
        run.panel().open_file(QFile::encodeName(near).toStdString());
        QVERIFY2(run.dialogs.errors.isEmpty(), qPrintable(run.dialogs.errors.join(' ')));
        QCOMPARE(watch.shown, 1);
        QCOMPARE(run.viewer.state().model.vertex_count, 4);
        QCOMPARE(run.viewer.state().box, state.box);
        QStringList fitted;
        for (const std::string& text : *texts) {
            fitted << QString::fromStdString(text);
        }
        QCOMPARE(run.field_texts(), fitted);
    }

    // A load that fails after its dialog appeared throws once the dialog is
    // gone, and changes nothing.
    void long_load_that_fails_throws_after_the_dialog()
    {
        QTemporaryDir dir;
        const QString path = sparse_file(dir, "bad.scene", off_t{1} << 30, "3\r\n", "0 0 x\r\n");
        QWidget parent;
        parent.show();
        ViewerState state;
        initialize_viewer_state(state);
        const ViewerState before = state;
        ProgressWatch watch;
        QString failure;
        bool over_progress = true;
        try {
            (void)ui::open_scene_with_progress(&parent, state, QFile::encodeName(path).toStdString(), ".", 0);
        } catch (const Failure& f) {
            failure = QString::fromStdString(f.what());
            over_progress = visible_progress() != nullptr;
        }
        QCOMPARE(watch.shown, 1);
        QCOMPARE(failure, QStringLiteral("Invalid numeric input"));
        QVERIFY(!over_progress);
        QCOMPARE(state.model, before.model);
        QCOMPARE(state.params, before.params);
    }
};

QTEST_MAIN(SceneLoaderTest)
#include "scene_loader_test.moc"
