// SPDX-License-Identifier: MIT
// The parity table played against the Qt viewer, offscreen, through its
// widgets: typing, clicks, the menus' entries and the scripted file dialogs.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "control_panel_fixture.h"
#include <QWheelEvent>

#include "parity.h"

namespace {

using mirador::parity::Action;
using mirador::parity::Observed;

// The file dialogs answer from the action; every box is recorded, and with
// it the field that takes the focus once it closes.
class ParityDialogs : public ui::UserDialogs {
public:
    // Good for one dialog: take() empties it, and an empty answer reads as a dialog closed without
    // a choice.
    std::optional<QString> answer;
    // act() clears this first, so it ends up holding the boxes of one action in the order they
    // appeared.
    std::vector<app::Box> boxes;
    // The box whose focus is not yet known: it is set after the box closes.
    bool focus_pending = false;

    // Hands over the answer and clears it, so a second dialog within the same action gets nullopt
    // instead of the same name again.
    std::optional<QString> take()
    {
        std::optional<QString> a = answer;
        answer.reset();
        return a;
    }
    std::optional<QString> choose_file_to_open(QWidget*) override { return take(); }
    std::optional<QString> choose_file_to_save(QWidget*) override { return take(); }
    std::optional<QString> choose_camera_to_open(QWidget*) override { return take(); }
    std::optional<QString> choose_camera_to_save(QWidget*) override { return take(); }
    void show_error(QWidget*, const QString& text, const QString& details) override
    {
        // Settles the previous box before this one is added, because settle_focus() writes to
        // boxes.back(), which must still be the earlier box.
        settle_focus();
        app::Box box;
        box.text = text.toStdString();
        // Splitting an empty string yields one empty line, so without this check a box with no
        // details would record a blank one.
        if (!details.isEmpty()) {
            for (const QString& line : details.split(QLatin1Char('\n'))) box.details.push_back(line.toStdString());
        }
        boxes.push_back(box);
        // The focus moves only after this call returns to the code that raised the box, so the
        // fields are read later: at the next box or at the end of act().
        focus_pending = true;
    }
    // The fields a closed box named: the one it gave the focus to first,
    // then the others, each with its whole text selected.
    void settle_focus()
    {
        if (!focus_pending || panel == nullptr) return;
        focus_pending = false;
        auto* focused = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        // An empty field is ruled out first: its selected text equals its whole text, so it would
        // otherwise count as selected.
        const auto selected = [](QLineEdit* edit) {
            return edit != nullptr && !edit->text().isEmpty() && edit->selectedText() == edit->text();
        };
        // Only a field named "Edit" plus a number counts; for "Edit13", mid(4) gives 13. If the
        // focus is elsewhere, the box keeps an empty field list.
        if (!selected(focused) || !focused->objectName().startsWith(QStringLiteral("Edit"))) return;
        const int first = focused->objectName().mid(4).toInt();
        boxes.back().fields.push_back(first);
        for (int n = 1; n <= kFieldCount; ++n) {
            if (n != first && selected(panel->field(n))) boxes.back().fields.push_back(n);
        }
    }
    // Null while the viewer is being built, since the dialogs exist before the panel does;
    // settle_focus() does nothing until it is set.
    ControlPanel* panel = nullptr;
};

// Turns each action of a sequence into widget events on a fresh viewer, then reads back the boxes,
// fields, projection and picture. start() has to come before act(), which uses run_ without
// checking it.
class QtDriver : public mirador::parity::Driver {
public:
    void start() override
    {
        // Destroys the old viewer before the new one is built; assigning alone would have both
        // alive at once.
        run_.reset();
        run_ = std::make_unique<Run>();
    }

    Observed act(const Action& action, const std::string&) override
    {
        ParityDialogs& dialogs = run_->dialogs;
        dialogs.boxes.clear();
        ControlPanel& panel = run_->viewer.panel();
        const auto trigger = [&](const char* name) {
            panel.findChild<QAction*>(QString::fromLatin1(name))->trigger();
        };
        const QString argument = QString::fromStdString(action.argument);
        std::optional<std::string> saved;
        if (action.verb == "type") {
            // "13 40" types "40" into field 13. With no space, indexOf gives -1, left(-1) keeps
            // the whole argument as the number, and the text is empty.
            const qsizetype space = argument.indexOf(QLatin1Char(' '));
            const int number = argument.left(space).toInt();
            type_into(panel.field(number), space < 0 ? QString() : argument.mid(space + 1));
        } else if (action.verb == "redraw") {
            QTest::mouseClick(panel.findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
        } else if (action.verb == "projection") {
            const char* item = argument == QStringLiteral("parallel") ? "RadioGroup1Item1" : "RadioGroup1Item0";
            QTest::mouseClick(panel.findChild<QRadioButton*>(QString::fromLatin1(item)), Qt::LeftButton);
        } else if (action.verb == "open-scene") {
            // Set before the trigger, because the dialog takes its answer while the menu entry
            // runs.
            dialogs.answer = argument;
            trigger("Abrir1");
        } else if (action.verb == "open-camera") {
            dialogs.answer = argument;
            trigger("AbrirCamara1");
        } else if (action.verb == "fit") {
            trigger("AjustarAlModelo1");
        } else if (action.verb == "initial") {
            trigger("CamaraInicial1");
        } else if (action.verb == "undo" || action.verb == "redo") {
            // The keys, wherever the keyboard is in the panel.
            QWidget* focused = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &panel;
            QTest::keyClick(focused, action.verb == "undo" ? Qt::Key_Z : Qt::Key_Y, Qt::ControlModifier);
        } else if (action.verb == "drag" || action.verb == "shift-drag") {
            // The argument is an offset from the start point: "30 -10" drags from (200, 200) to
            // (230, 190).
            const QStringList by = argument.split(QLatin1Char(' '));
            const QPointF from(200, 200);
            const QPointF to = from + QPointF(by[0].toDouble(), by[1].toDouble());
            const Qt::KeyboardModifiers shift = action.verb == "shift-drag" ? Qt::ShiftModifier : Qt::NoModifier;
            SceneWindow& scene = run_->viewer.scene();
            QMouseEvent press(QEvent::MouseButtonPress, from, scene.mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, shift);
            QCoreApplication::sendEvent(&scene, &press);
            // A move names no button of its own but reports the left one as held; the release
            // below does the reverse, as Qt does for real mice.
            QMouseEvent move(QEvent::MouseMove, to, scene.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, shift);
            QCoreApplication::sendEvent(&scene, &move);
            QMouseEvent release(QEvent::MouseButtonRelease, to, scene.mapToGlobal(to), Qt::LeftButton, Qt::NoButton, shift);
            QCoreApplication::sendEvent(&scene, &release);
        } else if (action.verb == "wheel") {
            SceneWindow& scene = run_->viewer.scene();
            const QPointF at(200, 200);
            // Qt counts 120 units of angle per wheel notch, so an argument of -2 gives -240.
            QWheelEvent wheel(at, scene.mapToGlobal(at), QPoint(), QPoint(0, 120 * argument.toInt()), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(&scene, &wheel);
        } else if (action.verb == "preset") {
            panel.findChild<QAction*>(QStringLiteral("Proyeccion_") + argument)->trigger();
        } else if (action.verb == "save-camera") {
            const QString name = run_->out.filePath(QStringLiteral("camara.camera"));
            // Removes the file of an earlier save, so that a save which writes nothing leaves
            // `saved` empty instead of returning old bytes.
            QFile::remove(name);
            dialogs.answer = name;
            trigger("GuardarCamara1");
            QFile file(name);
            if (file.open(QIODevice::ReadOnly)) saved = file.readAll().toStdString();
        }
        // Covers the action's last box, which has no later box to settle it.
        dialogs.settle_focus();
        Observed seen;
        seen.boxes = dialogs.boxes;
        seen.saved = saved;
        for (int n = 1; n <= kFieldCount; ++n) {
            seen.fields[static_cast<std::size_t>(n - 1)] = panel.field(n)->text().toStdString();
        }
        seen.projection = panel.findChild<QRadioButton*>(QStringLiteral("RadioGroup1Item1"))->isChecked()
                              ? Projection::Parallel
                              : Projection::Perspective;
        // RGB32 makes every pixel opaque, so comparing with opaque black depends on colour alone.
        // The hash sees only which pixels are black.
        const QImage image = run_->viewer.scene().grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb line = QColor(Qt::black).rgb();
        seen.picture = mirador::parity::scene_hash(400, 400, [&](int x, int y) { return image.pixel(x, y) == line; });
        return seen;
    }

private:
    // Member order matters: the viewer is given the dialogs and the spy watches the viewer's
    // panel, so each is built after what it uses and destroyed before it.
    struct Run {
        ParityDialogs dialogs;
        Viewer viewer{dialogs, QStringLiteral(".")};
        QTemporaryDir out;
        QSignalSpy redraws{&viewer.panel(), &ControlPanel::redraw_command_finished};
        Run()
        {
            dialogs.panel = &viewer.panel();
            viewer.show();
            // Actions start after the first redraw; if none comes within five seconds, this only
            // warns and the run goes on.
            if (!QTest::qWaitFor([this] { return redraws.count() >= 1; }, 5000)) qWarning("no first redraw");
        }
    };
    std::unique_ptr<Run> run_;
};

}  // namespace

class ParityQtTest : public QObject {
    Q_OBJECT

private slots:
    void theQtViewerWritesTheExpectedTranscript()
    {
        const std::string dir = MIRADOR_PARITY_DIR;
        // Lets relative names in the sequences resolve against the files folder. The change holds
        // for the whole process and `dir` is used again afterwards, so it has to be an absolute
        // path.
        QVERIFY(chdir((dir + "/files").c_str()) == 0);
        QtDriver driver;
        const std::string transcript =
            mirador::parity::play(mirador::parity::read_sequences(dir + "/sequences.txt"), driver, dir + "/files");
        // Written before the comparison, so the transcript is available even when the test fails.
        if (const char* out = std::getenv("MIRADOR_PARITY_WRITE")) std::ofstream(out, std::ios::binary) << transcript;
        QCOMPARE(QString::fromStdString(transcript),
                 QString::fromStdString(mirador::parity::file_bytes(dir + "/expected.txt")));
    }
};

QTEST_MAIN(ParityQtTest)
#include "parity_qt_test.moc"
