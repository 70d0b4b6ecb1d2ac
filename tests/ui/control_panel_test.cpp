// SPDX-License-Identifier: MIT
// The control panel and the start-up, driven through the real windows on the
// offscreen platform: clicks and typing in, canvas pixels and state out. The
// file dialog and the error box are replaced by a script and a record.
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
#include "ui/viewer_messages.h"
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

QColor background()
{
    return QApplication::palette().color(QPalette::Button);
}

// The image that drawing `segments` in order with a 1-pixel black pen gives.
QImage drawn(const PixelLines& segments)
{
    return mirador::testing::drawn_segments(segments, QSize(400, 400), background().rgb());
}

// The segments the core draws for a parameter set and model.
PixelLines core_segments(const ViewParams& params, const WireModel& model)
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
void type_into(QLineEdit* edit, const QString& text)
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
void expose(ControlPanel& panel)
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
QString write_scene(const QTemporaryDir& dir, const char* name, const QByteArray& contents)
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
std::string write_scene_bytes(const QTemporaryDir& dir, const QByteArray& name,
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
bool drop_url(QWidget* target, const QUrl& url)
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
void inspect_next_modal(const std::function<void(QWidget*)>& inspect)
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

class ControlPanelTest : public QObject {
    Q_OBJECT

private slots:
    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        struct Row {
            const char* name;
            int left, top, width, height;
            const char* text;
        };
        const Row rows[] = {
            {"Edit1", 72, 40, 33, 21, "16"},     {"Edit2", 112, 40, 33, 21, "0"},
            {"Edit3", 152, 40, 33, 21, "54"},    {"Edit4", 72, 64, 33, 21, "1"},
            {"Edit5", 112, 64, 33, 21, "0"},     {"Edit6", 152, 64, 33, 21, "1"},
            {"Edit7", 72, 88, 33, 21, "0"},      {"Edit8", 112, 88, 33, 21, "1"},
            {"Edit9", 152, 88, 33, 21, "0"},     {"Edit10", 72, 112, 33, 21, "0"},
            {"Edit11", 112, 112, 33, 21, "25"},  {"Edit12", 152, 112, 33, 21, "28.28"},
            {"Edit13", 72, 136, 33, 21, "1"},    {"Edit14", 152, 136, 33, 21, "-29"},
            {"Edit15", 40, 184, 33, 21, "-20"},  {"Edit16", 120, 184, 33, 21, "-5"},
            {"Edit17", 80, 184, 33, 21, "20"},   {"Edit18", 160, 184, 33, 21, "35"},
            {"Button1", 72, 296, 75, 25, "Redibujar"},
            {"Button2", 72, 336, 75, 25, "Salir"},
            {"RadioGroup1", 56, 216, 121, 65, "Tipo de proyección"},
        };
        for (const Row& row : rows) {
            QTest::newRow(row.name) << QString::fromLatin1(row.name)
                                    << QRect(row.left, row.top, row.width, row.height)
                                    << QString::fromUtf8(row.text);
        }
    }

    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        ScriptedDialogs dialogs;
        Viewer viewer(dialogs, QStringLiteral("."));
        QWidget* control = viewer.panel().findChild<QWidget*>(name);
        QVERIFY(control != nullptr);
        QCOMPARE(control->geometry(), geometry);
        QCOMPARE(control->parentWidget(), viewer.panel().centralWidget());
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            QCOMPARE(edit->text(), text);
        } else if (auto* button = qobject_cast<QPushButton*>(control)) {
            QCOMPARE(button->text(), text);
            QVERIFY(button->shortcut().isEmpty());
        } else {
            QCOMPARE(qobject_cast<QGroupBox*>(control)->title(), text);
        }
    }

    void labels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<QSize>("least_size");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Label1") << "Label1" << QPoint(88, 24) << QSize(81, 13)
                                << "X          Y          Z";
        QTest::newRow("Label2") << "Label2" << QPoint(40, 40) << QSize(22, 13) << "VRP";
        QTest::newRow("Label3") << "Label3" << QPoint(40, 64) << QSize(22, 13) << "VPN";
        QTest::newRow("Label4") << "Label4" << QPoint(40, 88) << QSize(22, 13) << "VUP";
        QTest::newRow("Label5") << "Label5" << QPoint(40, 112) << QSize(22, 13) << "PRP";
        QTest::newRow("Label6") << "Label6" << QPoint(56, 140) << QSize(6, 13) << "F";
        QTest::newRow("Label7") << "Label7" << QPoint(136, 140) << QSize(7, 13) << "B";
        QTest::newRow("Label8") << "Label8" << QPoint(48, 168) << QSize(130, 13)
                                << "(u-min, u-max, v-min, v-max)";
    }

    // Labels stand where laid out and grow, if anything, to show their text.
    void labels()
    {
        QFETCH(QString, name);
        QFETCH(QPoint, position);
        QFETCH(QSize, least_size);
        QFETCH(QString, caption);
        ScriptedDialogs dialogs;
        Viewer viewer(dialogs, QStringLiteral("."));
        auto* label = viewer.panel().findChild<QLabel*>(name);
        QVERIFY(label != nullptr);
        QCOMPARE(label->text(), caption);
        QCOMPARE(label->pos(), position);
        QVERIFY(label->width() >= least_size.width());
        QVERIFY(label->height() >= least_size.height());
        QVERIFY(label->width() >= label->sizeHint().width());
    }

    void projection_items()
    {
        Running run;
        QCOMPARE(run.radio(0)->text(), QStringLiteral("Perspectiva"));
        QCOMPARE(run.radio(1)->text(), QStringLiteral("Paralela"));
        QVERIFY(run.radio(0)->isChecked());
        QCOMPARE(run.radio(0)->parentWidget()->objectName(), QStringLiteral("RadioGroup1"));
    }

    void menu()
    {
        ScriptedDialogs dialogs;
        Viewer viewer(dialogs, QStringLiteral("."));
        ControlPanel& panel = viewer.panel();
        QCOMPARE(panel.menuBar()->objectName(), QStringLiteral("MainMenu1"));
        auto* archivo = panel.findChild<QMenu*>(QStringLiteral("Archivo1"));
        QVERIFY(archivo != nullptr);
        QCOMPARE(archivo->title(), QStringLiteral("&Archivo"));
        const QList<QAction*> items = archivo->actions();
        QCOMPARE(items.size(), 6);
        QCOMPARE(items[0]->objectName(), QStringLiteral("Abrir1"));
        QCOMPARE(items[0]->text(), QStringLiteral("&Abrir..."));
        QCOMPARE(items[1]->objectName(), QStringLiteral("GuardarImagen1"));
        QCOMPARE(items[1]->text(), QStringLiteral("&Guardar imagen..."));
        // The camera's entries (camera_file_test.cpp) come before the separator.
        QCOMPARE(items[4]->objectName(), QStringLiteral("N1"));
        QVERIFY(items[4]->isSeparator());
        QCOMPARE(items[5]->objectName(), QStringLiteral("Salir1"));
        QCOMPARE(items[5]->text(), QStringLiteral("&Salir"));
        for (QAction* item : items) {
            QVERIFY(item->shortcuts().isEmpty());
        }
        auto* ver = panel.findChild<QMenu*>(QStringLiteral("Ver1"));
        QVERIFY(ver != nullptr);
        QCOMPARE(ver->title(), QStringLiteral("&Ver"));
        const QList<QAction*> views = ver->actions();
        QCOMPARE(views.size(), 4);
        QCOMPARE(views[0]->objectName(), QStringLiteral("AjustarAlModelo1"));
        QCOMPARE(views[0]->text(), QStringLiteral("&Ajustar al modelo"));
        QCOMPARE(views[1]->objectName(), QStringLiteral("CamaraInicial1"));
        QCOMPARE(views[1]->text(), QStringLiteral("&Cámara inicial"));
        QVERIFY(views[2]->isSeparator());
        QCOMPARE(views[3]->objectName(), QStringLiteral("EtapasDelProceso1"));  // stages_window_test.cpp
        QCOMPARE(panel.menuBar()->actions(),
                 (QList<QAction*>{archivo->menuAction(), ver->menuAction()}));
    }

    // The error box's informative text is the diagnosis; after OK, the
    // fields it names have the focus (the first) and their text selected.
    void diagnosis_in_the_error_box_data()
    {
        QTest::addColumn<QList<int>>("edits");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("details");
        QTest::addColumn<QList<int>>("named");
        QTest::newRow("window without width")
            << QList<int>{15, 17} << QStringList{"20", "20"}
            << QStringLiteral("Floating point division by zero.")
            << QStringLiteral("u-min y u-max valen los dos 20: la ventana no tiene anchura.")
            << QList<int>{15, 17};
        QTest::newRow("comma in PRP z")
            << QList<int>{12} << QStringList{"28,28"}
            << QStringLiteral("'28,28' is not a valid floating point value.")
            << QStringLiteral("El texto de PRP z no es un número.\n'28,28' se leería con ',' como "
                              "separador decimal, pero este sistema usa '.'.")
            << QList<int>{12};
        QTest::newRow("PRP on the view plane")
            << QList<int>{10, 12} << QStringList{"5", "0"}
            << QStringLiteral("Floating point division by zero.")
            << QStringLiteral("PRP z es 0: el PRP (5, 25, 0) está en el plano de vista, y la "
                              "recta del PRP al centro de la ventana (0, 15) no tiene profundidad.")
            << QList<int>{12};
    }

    void diagnosis_in_the_error_box()
    {
        QFETCH(QList<int>, edits);
        QFETCH(QStringList, texts);
        QFETCH(QString, error);
        QFETCH(QString, details);
        QFETCH(QList<int>, named);
        Running run;
        for (qsizetype i = 0; i < edits.size(); ++i) {
            run.edit(edits[i])->setText(texts[i]);
        }
        run.find<QPushButton>("Button1")->setFocus();
        run.panel().redraw_command();
        QCOMPARE(run.dialogs.errors.value(run.dialogs.errors.size() - 1), error);
        QCOMPARE(run.dialogs.details.value(run.dialogs.details.size() - 1), details);
        QCOMPARE(run.panel().focusWidget(), run.edit(named.front()));
        for (int n = 1; n <= kFieldCount; ++n) {
            QCOMPARE(run.edit(n)->selectedText(), named.contains(n) ? run.edit(n)->text() : QString());
            if (named.contains(n)) {
                QCOMPARE(run.edit(n)->cursorPosition(), 0);  // the start of the text shows
            }
        }
    }

    void tab_order()
    {
        ScriptedDialogs dialogs;
        Viewer viewer(dialogs, QStringLiteral("."));
        QStringList expected = {"Button1", "RadioGroup1Item0", "RadioGroup1Item1"};
        for (int n = 1; n <= 18; ++n) {
            expected << QStringLiteral("Edit%1").arg(n);
        }
        expected << "Button2";
        QStringList chain;
        QWidget* w = viewer.panel().findChild<QWidget*>(QStringLiteral("Button1"));
        for (int i = 0; i < expected.size(); ++i) {
            chain << w->objectName();
            do {
                w = w->nextInFocusChain();
            } while (w->focusPolicy() == Qt::NoFocus || !(w->focusPolicy() & Qt::TabFocus));
        }
        QCOMPARE(chain, expected);
    }

    void window_settings()
    {
        Running run;
        ControlPanel& panel = run.panel();
        QCOMPARE(panel.windowTitle(), QStringLiteral("Mirador 3D"));
        QCOMPARE(panel.frameGeometry(), QRect(107, 118, 235, 438));
        QVERIFY(panel.minimumSize() != panel.maximumSize());
        // Resizing leaves the controls where they are.
        panel.resize(400, 500);
        QCOMPARE(run.edit(18)->geometry(), QRect(160, 184, 33, 21));
    }

    // Creation sets up the state before anything is shown or drawn.
    void creation_sets_up_the_state()
    {
        ScriptedDialogs dialogs;
        Viewer viewer(dialogs, QStringLiteral("."));
        ViewerState expected;
        initialize_viewer_state(expected);
        QCOMPARE(viewer.state().model, expected.model);
        QCOMPARE(viewer.state().box, expected.box);
        QCOMPARE(viewer.state().params, expected.params);
        QCOMPARE(viewer.state().params.prp.z, 28.284271247461902);
        QCOMPARE(viewer.state().params.viewport, DeviceViewport{});
        QVERIFY(viewer.scene().isVisible());
        QVERIFY(!viewer.panel().isVisible());
    }

    // The first repaint draws the house from the fields, pixel for pixel.
    void first_repaint_draws_the_house()
    {
        Running run;
        QCOMPARE(run.redraws.count(), 1);
        QVERIFY(run.dialogs.errors.isEmpty());
        QCOMPARE(run.state().params.prp.z, 28.28);
        QCOMPARE(run.state().params.viewport, (DeviceViewport{0, 400, 0, 400}));
        const QImage& canvas = run.scene().screen();
        QCOMPARE(canvas, drawn(kHousePerspective));
        for (const auto& [a, b] : kHousePerspective) {
            QCOMPARE(canvas.pixel(a), qRgb(0, 0, 0));
            QCOMPARE(canvas.pixel(b), qRgb(0, 0, 0));
        }
        // Showing the scene window starts no chain of repaints and redraws.
        QTest::qWait(300);
        QCOMPARE(run.redraws.count(), 1);
    }

    void repaints_before_the_redraw_make_one()
    {
        Running run;
        run.redraws.clear();
        expose(run.panel());
        expose(run.panel());
        expose(run.panel());
        QCOMPARE(run.redraws.count(), 0);  // never inside the repaint itself
        QTRY_COMPARE(run.redraws.count(), 1);
        QTest::qWait(100);
        QCOMPARE(run.redraws.count(), 1);
    }

    void projection_choice()
    {
        Running run;
        run.redraws.clear();
        QTest::mouseClick(run.radio(1), Qt::LeftButton);
        QCOMPARE(run.redraws.count(), 1);
        QCOMPARE(run.state().params.projection, Projection::Parallel);
        QCOMPARE(run.scene().screen(), drawn(kHouseParallel));

        // Choosing the item already chosen raises no event.
        QTest::mouseClick(run.radio(1), Qt::LeftButton);
        QCOMPARE(run.redraws.count(), 1);

        // "Redibujar" keeps the projection kind.
        run.click_redraw();
        QCOMPARE(run.redraws.count(), 2);
        QCOMPARE(run.state().params.projection, Projection::Parallel);

        QTest::mouseClick(run.radio(0), Qt::LeftButton);
        QCOMPARE(run.redraws.count(), 3);
        QCOMPARE(run.state().params.projection, Projection::Perspective);
        QCOMPARE(run.scene().screen(), drawn(kHousePerspective));
    }

    // A rejected field ends the redraw there: fields earlier in the read
    // order are stored, the rest keep their values, nothing is erased.
    void rejected_field_data()
    {
        QTest::addColumn<int>("bad_field");
        QTest::addColumn<QString>("bad_text");
        QTest::addColumn<QString>("message");
        QTest::newRow("VRP x, a letter") << 1 << "a" << "'a' is not a valid floating point value.";
        QTest::newRow("VUP y, blanks kept") << 8 << " 1 2 " << "' 1 2 ' is not a valid floating point value.";
        QTest::newRow("F, empty") << 13 << "" << "'' is not a valid floating point value.";
        QTest::newRow("u-max, before v-min") << 17 << "1,5" << "'1,5' is not a valid floating point value.";
        QTest::newRow("v-min, after u-max") << 16 << "-" << "'-' is not a valid floating point value.";
        QTest::newRow("v-max, beyond extended") << 18 << "1e5000" << "'1e5000' is not a valid floating point value.";
        QTest::newRow("VPN y, overflow") << 5 << "1e400" << "Floating point overflow.";
        QTest::newRow("B, negative overflow") << 14 << "-2e308" << "Floating point overflow.";
    }

    void rejected_field()
    {
        QFETCH(int, bad_field);
        QFETCH(QString, bad_text);
        QFETCH(QString, message);
        Running run;
        const QImage before = run.scene().screen();
        ViewParams old = run.state().params;

        // New valid numbers everywhere, then the bad text in one field.
        ViewParams typed = old;
        for (int n = 1; n <= kFieldCount; ++n) {
            const double value = 100 + n;
            field_descriptor(n).value(typed) = value;
            type_into(run.edit(n), QString::number(value));
        }
        type_into(run.edit(bad_field), bad_text);
        run.scene().close();
        run.click_redraw();

        QCOMPARE(run.dialogs.errors, QStringList{message});
        QVERIFY(run.scene().isVisible());
        QCOMPARE(run.scene().screen(), before);
        bool reached = false;
        ViewParams& now = run.state().params;
        for (int n : kFieldReadOrder) {
            if (n == bad_field) {
                reached = true;
                QCOMPARE(field_descriptor(n).value(now), field_descriptor(n).value(old));
                continue;
            }
            QCOMPARE(field_descriptor(n).value(now), reached ? field_descriptor(n).value(old) : field_descriptor(n).value(typed));
        }
        QCOMPARE(now.viewport, old.viewport);
    }

    void accepted_texts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("blanks around") << "  12  " << 12.0;
        QTest::newRow("plus and point") << "+.5" << 0.5;
        QTest::newRow("exponent") << "1E2" << 100.0;
        QTest::newRow("lone point") << "." << 0.0;
        QTest::newRow("exponent without digits") << "2e" << 2.0;
    }

    void accepted_texts()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        Running run;
        type_into(run.edit(1), text);
        run.click_redraw();
        QVERIFY(run.dialogs.errors.isEmpty());
        QCOMPARE(run.state().params.vrp.x, value);
    }

    // A fault while drawing is reported after the erase.
    void drawing_fault()
    {
        Running run;
        type_into(run.edit(17), QStringLiteral("-20"));  // u-max = u-min
        ViewParams expected_params = run.state().params;
        expected_params.window.u_max = -20;
        QString expected;
        try {
            testing::RecordingSurface recording(400);
            redraw(expected_params, run.state().model, recording);
        } catch (const Failure& failure) {
            expected = QString::fromStdString(failure.what()) + u'.';
        }
        QVERIFY(!expected.isEmpty());
        run.click_redraw();
        QCOMPARE(run.dialogs.errors, QStringList{expected});
        QCOMPARE(run.scene().screen(), drawn({}));
    }

    // The initial texts are written with the locale's separator, so a ","
    // locale starts with the house drawn as every other does.
    void comma_locale()
    {
        Running run(QStringLiteral(","));
        QVERIFY(run.dialogs.errors.isEmpty());
        QCOMPARE(run.edit(12)->text(), QStringLiteral("28,28"));
        QCOMPARE(run.state().params.prp.z, 28.28);
        QCOMPARE(run.scene().screen(), drawn(kHousePerspective));

        type_into(run.edit(12), QStringLiteral("28.28"));
        run.click_redraw();
        QCOMPARE(run.dialogs.errors, QStringList{"'28.28' is not a valid floating point value."});
    }

    // Run by CTest under several locales: the start-up in the user's locale.
    void startup_in_the_system_locale()
    {
        const QString separator = qEnvironmentVariable("MIRADOR_EXPECTED_SEPARATOR");
        if (separator.isEmpty()) {
            QSKIP("run by CTest with a locale set");
        }
        Running run(ui::locale_decimal_separator());
        QVERIFY(run.dialogs.errors.isEmpty());
        QCOMPARE(run.edit(12)->text(), QStringLiteral("28") + separator + QStringLiteral("28"));
        QCOMPARE(run.scene().screen(), drawn(kHousePerspective));
    }

    void repeated_report_guard()
    {
        Running run;
        type_into(run.edit(12), QStringLiteral("28,28"));
        run.click_redraw();
        const QStringList once = {"'28,28' is not a valid floating point value."};
        QCOMPARE(run.dialogs.errors, once);

        // Repaints with nothing changed report nothing more, but still redraw.
        const int redraws = run.redraws.count();
        expose(run.panel());
        QTRY_COMPARE(run.redraws.count(), redraws + 1);
        expose(run.panel());
        QTRY_COMPARE(run.redraws.count(), redraws + 2);
        QCOMPARE(run.dialogs.errors, once);

        // The button always reports.
        run.click_redraw();
        QCOMPARE(run.dialogs.errors.size(), 2);
        // So does a change of the projection.
        QTest::mouseClick(run.radio(1), Qt::LeftButton);
        QCOMPARE(run.dialogs.errors.size(), 3);
        expose(run.panel());
        QTRY_COMPARE(run.redraws.count(), redraws + 5);
        QCOMPARE(run.dialogs.errors.size(), 3);

        // A changed field makes the next repaint report again, even with the
        // same message.
        type_into(run.edit(1), QStringLiteral("17"));
        expose(run.panel());
        QTRY_COMPARE(run.redraws.count(), redraws + 6);
        QCOMPARE(run.dialogs.errors.size(), 4);

        // A different message is reported by a repaint.
        type_into(run.edit(12), QStringLiteral("28.28"));
        type_into(run.edit(2), QStringLiteral("x"));
        expose(run.panel());
        QTRY_COMPARE(run.redraws.count(), redraws + 7);
        QCOMPARE(run.dialogs.errors.last(), QStringLiteral("'x' is not a valid floating point value."));
    }

    void redraw_shows_the_hidden_scene_window()
    {
        Running run;
        QVERIFY(run.scene().close());
        QVERIFY(!run.scene().isVisible());
        QVERIFY(run.panel().isVisible());
        run.click_redraw();
        QVERIFY(run.scene().isVisible());
        QCOMPARE(run.scene().screen(), drawn(kHousePerspective));

        run.scene().showMinimized();
        QVERIFY(run.scene().isMinimized());
        run.click_redraw();
        QVERIFY(!run.scene().isMinimized());
    }

    // A redraw shows the scene window but never activates it; while a modal
    // box is open a repaint's redraw leaves the box in front with the
    // keyboard.
    void modal_box_keeps_the_keyboard()
    {
        Running run;
        run.panel().activateWindow();
        QTRY_COMPARE(QGuiApplication::focusWindow(), run.panel().windowHandle());
        run.click_redraw();
        QVERIFY(run.scene().isVisible());
        QTest::qWait(50);
        QCOMPARE(QGuiApplication::focusWindow(), run.panel().windowHandle());

        QDialog box(&run.panel());
        box.setModal(true);
        box.show();
        QTRY_COMPARE(QGuiApplication::focusWindow(), box.windowHandle());
        const int redraws = run.redraws.count();
        expose(run.panel());
        QTRY_COMPARE(run.redraws.count(), redraws + 1);
        QVERIFY(run.scene().isVisible());
        QTest::qWait(50);
        QCOMPARE(QGuiApplication::focusWindow(), box.windowHandle());
        QCOMPARE(run.scene().screen(), drawn(kHousePerspective));
    }

    void cancelled_open_changes_nothing()
    {
        Running run;
        QTest::mouseClick(run.radio(1), Qt::LeftButton);
        const ViewerState before = run.state();
        const QStringList texts = run.field_texts();
        const QImage canvas = run.scene().screen();
        const int redraws = run.redraws.count();
        run.dialogs.answers.push_back(QString());
        run.open();
        QCOMPARE(run.dialogs.dialogs_run, 1);
        QCOMPARE(run.state().model, before.model);
        QCOMPARE(run.state().box, before.box);
        QCOMPARE(run.state().params, before.params);
        QCOMPARE(run.field_texts(), texts);
        QCOMPARE(run.scene().screen(), canvas);
        QVERIFY(run.radio(1)->isChecked());
        QCOMPARE(run.redraws.count(), redraws);
        QVERIFY(run.dialogs.errors.isEmpty());
    }

    // After a load the fields show the fitted texts and the drawing uses the
    // unrounded fit; the next redraw reads the texts back.
    void open_fits_and_draws()
    {
        QTemporaryDir dir;
        const QString path = write_scene(dir, "cube.txt", kOffsetCube);
        Running run;
        QTest::mouseClick(run.radio(1), Qt::LeftButton);
        run.scene().close();
        const DeviceViewport viewport = run.state().params.viewport;
        const int redraws = run.redraws.count();
        // The load replaces what the file gives and keeps entries beyond it.
        WireModel cube = run.state().model;

        run.dialogs.answers.push_back(path);
        run.open();
        QVERIFY2(run.dialogs.errors.isEmpty(), qPrintable(run.dialogs.errors.join(' ')));

        load_scene_file(path.toStdString(), cube);
        QCOMPARE(run.state().model, cube);
        QCOMPARE(run.state().box, compute_bounding_box(cube));
        const ViewParams fitted = fit_view_to_model(compute_bounding_box(cube), viewport);
        QCOMPARE(run.state().params, fitted);
        QCOMPARE(run.state().params.prp.x, 1.25);
        QCOMPARE(run.field_texts(), kOffsetCubeTexts);
        // Perspective is chosen with no redraw of its own; the scene window
        // stays hidden and the viewport is not taken again.
        QVERIFY(run.radio(0)->isChecked());
        QCOMPARE(run.state().params.projection, Projection::Perspective);
        QCOMPARE(run.redraws.count(), redraws);
        QVERIFY(!run.scene().isVisible());
        QCOMPARE(run.state().params.viewport, viewport);
        const PixelLines exact = core_segments(fitted, cube);
        QVERIFY(!exact.empty());
        QCOMPARE(run.scene().screen(), drawn(exact));

        run.click_redraw();
        ViewParams from_texts = fitted;
        from_texts.prp.x = 1.3;
        from_texts.window.u_min = -0.8;
        from_texts.window.u_max = 3.3;
        QCOMPARE(run.state().params, from_texts);
        const PixelLines rounded = core_segments(from_texts, cube);
        QVERIFY(rounded != exact);
        QCOMPARE(run.scene().screen(), drawn(rounded));
    }

    // The name the dialog gives is opened by its bytes in the locale's
    // encoding. (Qt's dialog lists only names valid in that encoding; a
    // Latin-1 name under UTF-8 reaches the viewer by a drop or the command
    // line, tested above.)
    void open_by_the_dialogs_name_in_bytes()
    {
        QTemporaryDir dir;
        const std::string path = write_scene_bytes(dir, "caf\xc3\xa9 \xe2\x82\xac.scene", kOffsetCube);
        Running run;
        run.dialogs.answers.push_back(QFile::decodeName(QByteArray::fromStdString(path)));
        QVERIFY(run.dialogs.answers.front().endsWith(QStringLiteral("café €.scene")));
        run.open();
        QVERIFY2(run.dialogs.errors.isEmpty(), qPrintable(run.dialogs.errors.join(' ')));
        QCOMPARE(run.field_texts(), kOffsetCubeTexts);
    }

    void open_writes_the_locale_separator()
    {
        QTemporaryDir dir;
        const QString path = write_scene(dir, "cube.txt", kOffsetCube);
        Running run(QStringLiteral(","));
        run.dialogs.errors.clear();
        run.dialogs.answers.push_back(path);
        run.open();
        QVERIFY2(run.dialogs.errors.isEmpty(), qPrintable(run.dialogs.errors.join(' ')));
        QStringList expected = kOffsetCubeTexts;
        expected.replaceInStrings(QStringLiteral("."), QStringLiteral(","));
        QCOMPARE(run.field_texts(), expected);
        run.click_redraw();
        QVERIFY(run.dialogs.errors.isEmpty());
        QCOMPARE(run.state().params.prp.x, 1.3);
    }

    void failed_open_changes_nothing_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("missing file") << QByteArray();
        QTest::newRow("malformed count") << QByteArray("ten\r\n");
        QTest::newRow("edge to a missing vertex") << QByteArray("1\r\n0 0 0\r\n1\r\n1 2\r\n");
        QTest::newRow("coordinate overflow") << QByteArray("1\r\n1e400 0 0\r\n0\r\n");
        // Read cleanly; the box's depth then overflows in the fit.
        QTest::newRow("fit overflows")
            << QByteArray("2\r\n0 0 -1e308\r\n0 0 1e308\r\n1\r\n1 2\r\n");
    }

    void failed_open_changes_nothing()
    {
        QFETCH(QByteArray, contents);
        QTemporaryDir dir;
        const QString path = contents.isEmpty() ? dir.filePath(QStringLiteral("absent.txt"))
                                                : write_scene(dir, "bad.txt", contents);
        Running run;
        QTest::mouseClick(run.radio(1), Qt::LeftButton);
        const ViewerState before = run.state();
        const QStringList texts = run.field_texts();
        const QImage canvas = run.scene().screen();

        QString expected;
        try {
            ViewerState scratch = before;
            (void)open_scene(scratch, path.toStdString(), ".");
        } catch (const Failure& failure) {
            expected = ui::box_message(failure) + u'.';
        }
        QVERIFY(!expected.isEmpty());

        run.dialogs.answers.push_back(path);
        run.open();
        QCOMPARE(run.dialogs.errors, QStringList{expected});
        QCOMPARE(run.state().model, before.model);
        QCOMPARE(run.state().box, before.box);
        QCOMPARE(run.state().params, before.params);
        QCOMPARE(run.field_texts(), texts);
        QCOMPARE(run.scene().screen(), canvas);
        QVERIFY(run.radio(1)->isChecked());
    }

    void exit_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Salir button") << "Button2";
        QTest::newRow("Salir menu item") << "Salir1";
        QTest::newRow("closing the panel") << "close";
    }

    // Each way out ends the message loop at once, without a question.
    void exit()
    {
        QFETCH(QString, how);
        Running run;
        bool timed_out = false;
        QTimer::singleShot(0, &run.panel(), [&] {
            if (how == "Button2") {
                QTest::mouseClick(run.find<QPushButton>("Button2"), Qt::LeftButton);
            } else if (how == "Salir1") {
                run.find<QAction>("Salir1")->trigger();
            } else {
                run.panel().close();
            }
        });
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, [&] {
            timed_out = true;
            QCoreApplication::exit(1);
        });
        guard.start(10000);
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!timed_out);
        QVERIFY(run.dialogs.errors.isEmpty());
    }

    // Closing the scene window does not end the program.
    void closing_the_scene_window_keeps_running()
    {
        Running run;
        QTimer::singleShot(0, &run.scene(), [&] { run.scene().close(); });
        QTimer::singleShot(200, &run.panel(), [] { QCoreApplication::exit(7); });
        QCOMPARE(QCoreApplication::exec(), 7);
        QVERIFY(run.panel().isVisible());
    }

    void enter_in_a_field_redraws()
    {
        Running run;
        const int redraws = run.redraws.count();
        type_into(run.edit(5), QStringLiteral("y"));
        QTest::keyClick(run.edit(5), Qt::Key_Return);
        QCOMPARE(run.redraws.count(), redraws + 1);
        QCOMPARE(run.dialogs.errors, QStringList{"'y' is not a valid floating point value."});
        type_into(run.edit(5), QStringLiteral("0"));
        QTest::keyClick(run.edit(5), Qt::Key_Enter);
        QCOMPARE(run.redraws.count(), redraws + 2);
        QCOMPARE(run.scene().screen(), drawn(kHousePerspective));
    }

    // Each field's tooltip names its parameter and holds its whole text.
    void tooltips()
    {
        Running run;
        QSet<QString> parameters;
        for (int n = 1; n <= kFieldCount; ++n) {
            const QString tip = run.edit(n)->toolTip();
            parameters << tip.section(u'\n', 0, 0);
            QCOMPARE(tip.section(u'\n', 1), run.edit(n)->text());
        }
        QCOMPARE(parameters.size(), kFieldCount);
        QCOMPARE(run.edit(12)->toolTip(),
                 QStringLiteral("PRP z: punto de referencia de proyección, coordenada n\n28.28"));
        QCOMPARE(ui::field_parameter_text(15),
                 QStringLiteral("u-min: ventana en el plano de vista, coordenada u mínima"));
        type_into(run.edit(1), QStringLiteral("-12345678901234567890"));
        QCOMPARE(run.edit(1)->toolTip(), ui::field_parameter_text(1) + "\n-12345678901234567890");
        // A text too long for one line is broken into lines.
        const QString digits(200, u'7');
        QCOMPARE(ui::field_tooltip(3, digits),
                 ui::field_parameter_text(3) + u'\n' + digits.left(64) + u'\n' + digits.mid(64, 64) +
                     u'\n' + digits.mid(128, 64) + u'\n' + digits.mid(192));
    }

    // A model far from the origin: the fields show the start of their
    // texts, the sign included.
    void fitted_fields_show_their_start()
    {
        QTemporaryDir dir;
        Running run;
        run.dialogs.answers.push_back(
            write_scene(dir, "far.txt", "1\r\n-12345 -12345 -12345\r\n0\r\n"));
        run.open();
        QVERIFY(run.dialogs.errors.isEmpty());
        QCOMPARE(run.edit(3)->text(), QStringLiteral("-12344.0"));
        for (int n = 1; n <= kFieldCount; ++n) {
            QCOMPARE(run.edit(n)->cursorPosition(), 0);
        }
    }

    void tab_lands_on_the_checked_button_data()
    {
        QTest::addColumn<bool>("click_paralela");
        QTest::addColumn<bool>("initial_camera");
        QTest::addColumn<int>("checked");
        QTest::newRow("Perspectiva at start") << false << false << 0;
        QTest::newRow("Paralela clicked") << true << false << 1;
        // Qt itself would land on Paralela, the button last focused.
        QTest::newRow("Perspectiva set by Cámara inicial") << true << true << 0;
    }

    void tab_lands_on_the_checked_button()
    {
        QFETCH(bool, click_paralela);
        QFETCH(bool, initial_camera);
        QFETCH(int, checked);
        Running run;
        if (click_paralela) {
            QTest::mouseClick(run.radio(1), Qt::LeftButton);
        }
        if (initial_camera) {
            run.find<QAction>("CamaraInicial1")->trigger();
        }
        run.panel().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&run.panel()));
        auto* button1 = run.find<QPushButton>("Button1");
        button1->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), run.radio(checked));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), run.edit(1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), run.radio(checked));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), button1);
        QVERIFY(run.radio(checked)->isChecked());
    }

    // Qt's own texts are Spanish: the error box's buttons and the file
    // dialog. A message too long for the screen is shortened in the middle,
    // whole under the details.
    void spanish_boxes_within_the_screen()
    {
        QTranslator spanish;
        QVERIFY(ui::install_spanish_qt_texts(spanish));
        QWidget parent;
        ui::QtUserDialogs dialogs;

        QStringList buttons;
        QString title, main_text, informative;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        inspect_next_modal([&](QWidget* widget) {
            for (auto* button : widget->findChildren<QAbstractButton*>()) buttons << button->text();
            auto* box = qobject_cast<QMessageBox*>(widget);
            QVERIFY(box != nullptr);
            title = box->windowTitle();
            main_text = box->text();
            informative = box->informativeText();
            icon = box->icon();
        });
        // The diagnosis is the informative text, under the message.
        const QString meaning = QStringLiteral("F y B valen los dos 1.");
        dialogs.show_error(&parent, QStringLiteral("Floating point division by zero."), meaning);
        QCOMPARE(buttons, QStringList{"Aceptar"});
        QCOMPARE(title, QStringLiteral("Mirador 3D"));
        QCOMPARE(main_text, QStringLiteral("Floating point division by zero."));
        QCOMPARE(informative, meaning);
        QCOMPARE(icon, QMessageBox::Critical);

        const QString long_text =
            QStringLiteral("'") + QString(5000, u'9') + QStringLiteral("' is not a valid floating point value.");
        QString detailed, shown;
        int width = 0;
        buttons.clear();
        inspect_next_modal([&](QWidget* widget) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            QVERIFY(box != nullptr);
            detailed = box->detailedText();
            shown = box->text();
            width = box->frameGeometry().width();
            for (auto* button : box->findChildren<QAbstractButton*>()) buttons << button->text();
        });
        dialogs.show_error(&parent, long_text, QString());
        QCOMPARE(detailed, long_text);
        QVERIFY(shown.startsWith(QStringLiteral("'999")));
        QVERIFY(shown.endsWith(QStringLiteral("99' is not a valid floating point value.")));
        QVERIFY(shown.contains(QStringLiteral("…")));
        QVERIFY2(width > 0 && width <= parent.screen()->availableGeometry().width(),
                 qPrintable(QString::number(width)));
        QVERIFY(buttons.contains(QStringLiteral("Aceptar")));
        QVERIFY(buttons.contains(QStringLiteral("Mostrar los detalles...")));

        QStringList labels;
        inspect_next_modal([&](QWidget* dialog) {
            QVERIFY(qobject_cast<QFileDialog*>(dialog) != nullptr);
            for (auto* label : dialog->findChildren<QLabel*>()) labels << label->text();
            for (auto* button : dialog->findChildren<QAbstractButton*>()) labels << button->text();
        });
        QCOMPARE(dialogs.choose_file_to_open(&parent), std::nullopt);
        QVERIFY2(labels.contains(QStringLiteral("&Abrir")), qPrintable(labels.join('|')));
        QVERIFY2(labels.contains(QStringLiteral("Cancelar")), qPrintable(labels.join('|')));
    }

    void window_icons()
    {
        Running run;
        QVERIFY(!run.panel().windowIcon().isNull());
        QVERIFY(!run.scene().windowIcon().isNull());
        QVERIFY(!run.panel().windowIcon().pixmap(32).toImage().isNull());
    }

    // "mirador3d FILE": the file is opened after the first drawing, as
    // "Abrir..." opens it; the name's bytes need not be valid UTF-8.
    void open_after_start_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("cube") << QByteArray("cube.scene") << kOffsetCube;
        QTest::newRow("Latin-1 name") << QByteArray("caf\xe9.scene") << kOffsetCube;
        QTest::newRow("missing") << QByteArray("absent.scene") << QByteArray();
    }

    void open_after_start()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, contents);
        QTemporaryDir dir;
        const std::string path = contents.isEmpty()
                                     ? QFile::encodeName(dir.path()).toStdString() + "/" + name.toStdString()
                                     : write_scene_bytes(dir, name, contents);
        ScriptedDialogs dialogs;
        Viewer viewer(dialogs, QStringLiteral("."));
        QSignalSpy redraws(&viewer.panel(), &ControlPanel::redraw_command_finished);
        viewer.panel().open_after_start(path);
        viewer.show();
        QTRY_COMPARE(redraws.count(), 1);
        QCOMPARE(dialogs.dialogs_run, 0);
        if (contents.isEmpty()) {
            ViewerState scratch;
            QVERIFY_THROWS_EXCEPTION(Failure, (void)open_scene(scratch, path, "."));
            QCOMPARE(dialogs.errors, QStringList{"File not found."});
            QCOMPARE(viewer.scene().screen(), drawn(kHousePerspective));
            return;
        }
        QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join(' ')));
        QStringList texts;
        for (int n = 1; n <= kFieldCount; ++n) texts << viewer.panel().field(n)->text();
        QCOMPARE(texts, kOffsetCubeTexts);
        QCOMPARE(viewer.scene().screen(), drawn(core_segments(viewer.state().params, viewer.state().model)));
        // Only the file's opening redraws: no second redraw command.
        QTest::qWait(50);
        QCOMPARE(redraws.count(), 1);
    }

    // A file dropped on either window opens; text dropped on a field is
    // still the field's.
    void drop_opens_the_file_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("on the panel") << "panel" << QByteArray("cube.scene");
        QTest::newRow("on a field") << "field" << QByteArray("cube.scene");
        QTest::newRow("on the scene window") << "scene" << QByteArray("cube.scene");
        QTest::newRow("Latin-1 name") << "panel" << QByteArray("caf\xe9.scene");
    }

    void drop_opens_the_file()
    {
        QFETCH(QString, target);
        QFETCH(QByteArray, name);
        QTemporaryDir dir;
        const std::string path = write_scene_bytes(dir, name, kOffsetCube);
        const QUrl url = QUrl::fromEncoded("file://" + QByteArray(path.c_str()).toPercentEncoding("/"));
        Running run;
        QWidget* widget = target == "scene" ? static_cast<QWidget*>(&run.scene())
                          : target == "field" ? static_cast<QWidget*>(run.edit(7))
                                              : static_cast<QWidget*>(&run.panel());
        QVERIFY(drop_url(widget, url));
        QTRY_COMPARE(run.field_texts(), kOffsetCubeTexts);
        QVERIFY(run.dialogs.errors.isEmpty());
        QCOMPARE(run.scene().screen(), drawn(core_segments(run.state().params, run.state().model)));
        QCOMPARE(run.dialogs.dialogs_run, 0);
    }

    // "Ajustar al modelo" fits the model again on the last viewport, as the
    // open did; "Cámara inicial" brings back the start-up texts and
    // projection and redraws the model from them.
    void fit_and_initial_camera()
    {
        QTemporaryDir dir;
        Running run;
        run.dialogs.answers.push_back(write_scene(dir, "cube.txt", kOffsetCube));
        run.open();
        const ViewerState opened = run.state();
        const QImage fitted = run.scene().screen();
        type_into(run.edit(1), QStringLiteral("5"));
        type_into(run.edit(17), QStringLiteral("9"));
        QTest::mouseClick(run.radio(1), Qt::LeftButton);
        QVERIFY(run.scene().screen() != fitted);
        run.scene().close();

        run.find<QAction>("AjustarAlModelo1")->trigger();
        QVERIFY(run.dialogs.errors.isEmpty());
        QCOMPARE(run.field_texts(), kOffsetCubeTexts);
        QCOMPARE(run.state().params, opened.params);
        QVERIFY(run.radio(0)->isChecked());
        QVERIFY(run.scene().isVisible());
        QCOMPARE(run.scene().screen(), fitted);

        QTest::mouseClick(run.radio(1), Qt::LeftButton);
        const int redraws = run.redraws.count();
        run.find<QAction>("CamaraInicial1")->trigger();
        QCOMPARE(run.redraws.count(), redraws + 1);
        QStringList initial;
        for (const std::string& text : initial_field_texts(".")) initial << QString::fromStdString(text);
        QCOMPARE(run.field_texts(), initial);
        QVERIFY(run.radio(0)->isChecked());
        QCOMPARE(run.state().params.projection, Projection::Perspective);
        QCOMPARE(run.state().params, initial_field_params({0, 400, 0, 400}));
        QCOMPARE(run.state().model, opened.model);
        QCOMPARE(run.scene().screen(), drawn(core_segments(run.state().params, opened.model)));
        QVERIFY(run.dialogs.errors.isEmpty());
    }

    // "Guardar imagen..." writes the very file mirador3d-render writes for
    // the same camera, as PNG or SVG.
    void save_picture_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("edits");  // field number, text, ...
        QTest::addColumn<QStringList>("camera");
        QTest::newRow("house, PNG") << "house.png" << QStringList{} << QStringList{};
        QTest::newRow("house, SVG") << "house.SVG" << QStringList{} << QStringList{};
        QTest::newRow("narrow window, PNG")
            << "narrow.png" << QStringList{"15", "-10", "17", "10"}
            << QStringList{"--window", "-10", "10", "-5", "35"};
        QTest::newRow("narrow window, SVG")
            << "narrow.svg" << QStringList{"15", "-10", "17", "10"}
            << QStringList{"--window", "-10", "10", "-5", "35"};
    }

    void save_picture()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, edits);
        QFETCH(QStringList, camera);
        const QString renderer = qEnvironmentVariable("MIRADOR_RENDER");
        if (renderer.isEmpty()) {
            QSKIP("run by CTest, which names mirador3d-render");
        }
        QTemporaryDir dir;
        Running run;
        for (qsizetype i = 0; i + 1 < edits.size(); i += 2) {
            type_into(run.edit(edits[i].toInt()), edits[i + 1]);
        }
        run.click_redraw();
        const QString saved = dir.filePath(name);
        run.dialogs.answers.push_back(saved);
        run.find<QAction>("GuardarImagen1")->trigger();
        QVERIFY2(run.dialogs.errors.isEmpty(), qPrintable(run.dialogs.errors.join(' ')));

        const bool svg = name.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive);
        const QString reference = dir.filePath(QStringLiteral("reference"));
        QProcess render;
        render.start(renderer, camera + QStringList{"--format", svg ? "svg" : "png", "--output", reference});
        QVERIFY(render.waitForFinished(30000));
        QCOMPARE(render.exitCode(), 0);
        QFile a(saved), b(reference);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        const QByteArray bytes = a.readAll();
        QVERIFY(bytes.size() > 100);
        QCOMPARE(bytes, b.readAll());
        if (!svg) {
            QCOMPARE(QImage(saved).convertToFormat(QImage::Format_RGB32), run.scene().screen());
        }
    }

    // For seeded cameras around the first one, the saved PNG is the very file
    // mirador3d-render writes for the same field texts, and decodes to what
    // the scene window shows.
    void save_picture_generated_cameras()
    {
        const QString renderer = qEnvironmentVariable("MIRADOR_RENDER");
        if (renderer.isEmpty()) {
            QSKIP("run by CTest, which names mirador3d-render");
        }
        QTemporaryDir dir;
        Running run;
        std::mt19937_64 rng(20261222);
        const auto near = [&](double centre, double spread) {
            // Multiples of 1/8, so that ties at pixel halves come up.
            const auto steps = static_cast<long>(spread * 8);
            std::uniform_int_distribution<long> d(-steps, steps);
            return QString::number(centre + static_cast<double>(d(rng)) / 8, 'g', 17);
        };
        int compared = 0;
        for (int i = 0; i < 60; ++i) {
            const double initial[kFieldCount] = {16, 0, 54, 1, 0, 1, 0, 1, 0, 0, 25, 28.28, 1, -29, -20, -5, 20, 35};
            QStringList texts;
            for (int n = 0; n < kFieldCount; ++n) {
                texts << near(initial[n], n < 3 || n >= 9 ? 8 : 1);
            }
            const bool parallel = i % 3 == 0;
            for (int n = 1; n <= kFieldCount; ++n) type_into(run.edit(n), texts[n - 1]);
            QTest::mouseClick(run.radio(parallel ? 1 : 0), Qt::LeftButton);
            run.dialogs.errors.clear();
            run.click_redraw();
            if (!run.dialogs.errors.isEmpty()) continue;  // a fault: nothing to save

            const QString saved = dir.filePath(QStringLiteral("saved.png"));
            run.dialogs.answers.push_back(saved);
            run.find<QAction>("GuardarImagen1")->trigger();
            QVERIFY2(run.dialogs.errors.isEmpty(), qPrintable(run.dialogs.errors.join(' ')));

            const auto t = [&](int edit) { return texts[edit - 1]; };
            QStringList args{"--vrp", t(1), t(2), t(3), "--vpn", t(4), t(5), t(6),
                             "--vup", t(7), t(8), t(9), "--prp", t(10), t(11), t(12),
                             "--front", t(13), "--back", t(14),
                             "--window", t(15), t(17), t(16), t(18)};
            if (parallel) args << "--parallel";
            const QString reference = dir.filePath(QStringLiteral("reference.png"));
            QProcess render;
            render.start(renderer, args + QStringList{"--format", "png", "--output", reference});
            QVERIFY(render.waitForFinished(30000));
            QCOMPARE(render.exitCode(), 0);
            QFile a(saved), b(reference);
            QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
            QVERIFY2(a.readAll() == b.readAll(), qPrintable(args.join(' ')));
            QCOMPARE(QImage(saved).convertToFormat(QImage::Format_RGB32), run.scene().screen());
            ++compared;
        }
        QVERIFY2(compared >= 30, qPrintable(QString::number(compared)));
    }

    void save_picture_failures()
    {
        QTemporaryDir dir;
        Running run;
        // Cancelled: nothing written, nothing reported.
        run.dialogs.answers.push_back(QString());
        run.find<QAction>("GuardarImagen1")->trigger();
        QVERIFY(run.dialogs.errors.isEmpty());
        QVERIFY(QDir(dir.path()).isEmpty());

        const QString missing = dir.filePath(QStringLiteral("no/such/folder.png"));
        run.dialogs.answers.push_back(missing);
        run.find<QAction>("GuardarImagen1")->trigger();
        QCOMPARE(run.dialogs.errors.size(), 1);
        QCOMPARE(run.dialogs.errors[0],
                 QStringLiteral("No se puede escribir ") + missing + ": no existe el archivo o la carpeta.");
    }

    // Ctrl+C in the scene window puts its picture on the clipboard.
    void copy_picture()
    {
        Running run;
        QGuiApplication::clipboard()->clear();
        run.scene().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&run.scene()));
        QTest::keyClick(&run.scene(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
                 drawn(kHousePerspective));
    }

    // Every redraw command repaints the scene window once, after its last
    // line or its fault; a command that erases nothing repaints nothing.
    void one_repaint_per_redraw()
    {
        Running run;
        QTest::qWait(50);
        PaintCounter counter(run.scene());
        run.click_redraw();
        QCOMPARE(counter.paints, 1);
        QCOMPARE(run.scene().screen(), drawn(kHousePerspective));

        counter.paints = 0;
        type_into(run.edit(4), QStringLiteral("0"));
        type_into(run.edit(6), QStringLiteral("0"));
        run.click_redraw();  // a zero VPN: the drawing faults
        QCOMPARE(run.dialogs.errors.size(), 1);
        QCOMPARE(counter.paints, 1);
        QCOMPARE(run.scene().screen(), drawn({}));

        counter.paints = 0;
        type_into(run.edit(4), QStringLiteral("x"));
        run.click_redraw();
        QCOMPARE(run.dialogs.errors.size(), 2);
        QCOMPARE(counter.paints, 0);
    }

    // Run under a given locale by CTest: the system's decimal separator.
    void system_separator()
    {
        const QString expected = qEnvironmentVariable("MIRADOR_EXPECTED_SEPARATOR");
        if (expected.isEmpty()) {
            QSKIP("run by CTest with a locale set");
        }
        QCOMPARE(ui::locale_decimal_separator(), expected);
    }
};

QTEST_MAIN(ControlPanelTest)
#include "control_panel_test.moc"
