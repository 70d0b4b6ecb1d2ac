// SPDX-License-Identifier: MIT
// What the control panel's test programs share: the scripted dialogs, a
// running viewer, typing, repaints, scene files and drops. The file dialog
// and the error box are replaced by a script and a record.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <deque>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QProcess>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QUrl>
#include <QWindow>
#include <QtTest>

#include "house_segments.h"
#include "ui/viewer.h"
#include "ui/control_panel.h"
#include "ui/field_help.h"
#include "ui/qt_user_dialogs.h"
#include "model/scene_reader.h"
#include "core/open_scene.h"
#include "recording_surface.h"
#include "ui/scene_window.h"
#include "view_settings/fit.h"
#include "ui/user_dialogs.h"
#include "app/texts.h"
#include "viewing/drawing.h"

using namespace mirador;
using mirador::ui::ControlPanel;
using mirador::ui::SceneWindow;
using mirador::ui::Viewer;

namespace {

// Answers the file dialog from a script and records every error box.
class ScriptedDialogs : public ui::UserDialogs {
public:
    // Each answer in turn; a null string cancels.
    std::deque<QString> answers;
    QStringList errors;
    QStringList details;  // the informative text of each box
    int dialogs_run = 0;

    std::optional<QString> choose_file_to_save(QWidget* parent) override
    {
        return choose_file_to_open(parent);
    }
    std::optional<QString> choose_file_to_open(QWidget*) override
    {
        ++dialogs_run;
        if (answers.empty()) {
            return std::nullopt;
        }
        const QString answer = answers.front();
        answers.pop_front();
        if (answer.isNull()) {
            return std::nullopt;
        }
        return answer;
    }
    void show_error(QWidget*, const QString& text, const QString& informative) override
    {
        errors << text;
        details << informative;
    }
};

using mirador::testing::PixelLine;
using mirador::testing::PixelLines;
const PixelLines& kHousePerspective = mirador::testing::kHousePerspectiveSegments;
const PixelLines& kHouseParallel = mirador::testing::kHouseParallelSegments;

inline QColor background()
{
    return QApplication::palette().color(QPalette::Button);
}

// The image that drawing `segments` in order with a 1-pixel black pen gives.
inline QImage drawn(const PixelLines& segments)
{
    return mirador::testing::drawn_segments(segments, QSize(400, 400), background().rgb());
}

// The segments the core draws for a parameter set and model.
inline PixelLines core_segments(const ViewParams& params, const WireModel& model)
{
    testing::RecordingSurface recording(400);
    redraw(params, model, recording);
    PixelLines segments;
    const auto& calls = recording.calls();
    for (std::size_t i = 0; i + 1 < calls.size(); i += 2) {
        segments.push_back({{calls[i].at.x, calls[i].at.y}, {calls[i + 1].at.x, calls[i + 1].at.y}});
    }
    return segments;
}

// Types `text` into a field as a user does: focus, select all, type.
inline void type_into(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty()) {
        QTest::keyClick(edit, Qt::Key_Delete);
    } else {
        QTest::keyClicks(edit, text);
    }
    QCOMPARE(edit->text(), text);
}

// Asks for a repaint of the panel as the platform does when it is uncovered.
inline void expose(ControlPanel& panel)
{
    QExposeEvent event{QRegion(QRect(QPoint(0, 0), panel.size()))};
    QCoreApplication::sendEvent(panel.windowHandle(), &event);
}

// One viewer with its windows shown and its first repaint's redraw done.
struct Running {
    ScriptedDialogs dialogs;
    Viewer viewer;
    QSignalSpy redraws;

    explicit Running(const QString& separator = QStringLiteral("."))
        : viewer(dialogs, separator),
          redraws(&viewer.panel(), &ControlPanel::redraw_command_finished)
    {
        viewer.show();
        if (!QTest::qWaitFor([this] { return redraws.count() >= 1; }, 5000)) {
            qWarning("the first repaint made no redraw");
        }
    }
    ControlPanel& panel() { return viewer.panel(); }
    SceneWindow& scene() { return viewer.scene(); }
    ViewerState& state() { return viewer.state(); }
    QLineEdit* edit(int n) { return panel().field(n); }
    template <typename T>
    T* find(const char* name)
    {
        return panel().findChild<T*>(QString::fromLatin1(name));
    }
    QRadioButton* radio(int item)
    {
        return find<QRadioButton>(item == 0 ? "RadioGroup1Item0" : "RadioGroup1Item1");
    }
    void click_redraw() { QTest::mouseClick(find<QPushButton>("Button1"), Qt::LeftButton); }
    void open() { find<QAction>("Abrir1")->trigger(); }
    QStringList field_texts()
    {
        QStringList texts;
        for (int n = 1; n <= kFieldCount; ++n) {
            texts << edit(n)->text();
        }
        return texts;
    }
};

// Writes a scene file (CR LF line ends) and returns its path.
inline QString write_scene(const QTemporaryDir& dir, const char* name, const QByteArray& contents)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qFatal("cannot write %s", qPrintable(path));
    }
    file.write(contents);
    return path;
}

// A box from x 0.25 to 2.25: its fit has PRP x 1.25 ("1.3") and u-min -0.75
// ("-0.8"), so the texts read back differ from the fitted numbers.
const QByteArray kOffsetCube =
    "8\r\n0.25 0 1\r\n2.25 0 1\r\n2.25 2 1\r\n0.25 2 1\r\n"
    "0.25 0 3\r\n2.25 0 3\r\n2.25 2 3\r\n0.25 2 3\r\n"
    "12\r\n1 2\r\n2 3\r\n3 4\r\n4 1\r\n5 6\r\n6 7\r\n7 8\r\n8 5\r\n1 5\r\n2 6\r\n3 7\r\n4 8\r\n";

const QStringList kOffsetCubeTexts = {
    "0", "0", "4.0", "0", "0", "1", "0", "1", "0", "1.3", "1.0", "4.0",
    "0", "-4.0", "-0.8", "-1.0", "3.3", "3.0"};

// Writes `contents` to a file whose name is the bytes `name` (which need not
// be valid UTF-8) in `dir`, and returns the path's bytes.
inline std::string write_scene_bytes(const QTemporaryDir& dir, const QByteArray& name,
                              const QByteArray& contents)
{
    const std::string path = QFile::encodeName(dir.path()).toStdString() + '/' + name.toStdString();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, contents.data(), static_cast<std::size_t>(contents.size())) !=
                      contents.size()) {
        qFatal("cannot write %s", path.c_str());
    }
    ::close(fd);
    return path;
}

// Drags `url` onto `target` and drops it there, as a file manager does.
inline bool drop_url(QWidget* target, const QUrl& url)
{
    QMimeData data;
    data.setUrls({url});
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) {
        return false;
    }
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
};

// Runs `inspect` on the modal box the next exec() opens, then closes it.
inline void inspect_next_modal(const std::function<void(QWidget*)>& inspect)
{
    QTimer::singleShot(0, [inspect] {
        QWidget* box = nullptr;
        (void)QTest::qWaitFor(
            [&box] { return (box = QApplication::activeModalWidget()) != nullptr; },
                        5000);
        if (box != nullptr) {
            inspect(box);
            if (auto* dialog = qobject_cast<QDialog*>(box)) {
                dialog->reject();
            }
        }
    });
}

}  // namespace

Q_DECLARE_METATYPE(PixelLines)
