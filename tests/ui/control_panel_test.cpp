// The control panel and the start-up, driven through the real windows on the
// offscreen platform: clicks and typing in, canvas pixels and state out. The
// file dialog and the error box are replaced by a script and a record.
#include <array>
#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include "house_segments.h"
#include "viewer.h"
#include "control_panel.h"
#include "model/scene_reader.h"
#include "open_scene.h"
#include "recording_surface.h"
#include "scene_window.h"
#include "view_settings/fit.h"
#include "user_dialogs.h"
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

using mirador::testing::Segment;
using mirador::testing::Segments;
const Segments& kHousePerspective = mirador::testing::kHousePerspectiveSegments;
const Segments& kHouseParallel = mirador::testing::kHouseParallelSegments;

QColor background()
{
    return QApplication::palette().color(QPalette::Button);
}

// The image that drawing `segments` in order with a 1-pixel black pen gives.
QImage drawn(const Segments& segments)
{
    return mirador::testing::drawn_segments(segments, QSize(400, 400), background().rgb());
}

// The segments the core draws for a parameter set and model.
Segments core_segments(const ViewParams& params, const WireModel& model)
{
    testing::RecordingSurface recording(400);
    redraw(params, model, recording);
    Segments segments;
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
    "0", "0", "3.0", "0", "0", "1", "0", "1", "0", "1.3", "1.0", "2.0",
    "0", "-2.0", "-0.8", "-1.0", "3.3", "3.0"};

}  // namespace

Q_DECLARE_METATYPE(Segments)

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
        QCOMPARE(items.size(), 3);
        QCOMPARE(items[0]->objectName(), QStringLiteral("Abrir1"));
        QCOMPARE(items[0]->text(), QStringLiteral("&Abrir..."));
        QCOMPARE(items[1]->objectName(), QStringLiteral("N1"));
        QVERIFY(items[1]->isSeparator());
        QCOMPARE(items[2]->objectName(), QStringLiteral("Salir1"));
        QCOMPARE(items[2]->text(), QStringLiteral("&Salir"));
        for (QAction* item : items) {
            QVERIFY(item->shortcuts().isEmpty());
        }
        QCOMPARE(panel.menuBar()->actions(), QList<QAction*>{archivo->menuAction()});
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
                              "dirección de proyección hacia el centro de la ventana (0, 15) no "
                              "tiene profundidad.")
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
        const QImage& canvas = run.scene().canvas();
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
        QCOMPARE(run.scene().canvas(), drawn(kHouseParallel));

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
        QCOMPARE(run.scene().canvas(), drawn(kHousePerspective));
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
        const QImage before = run.scene().canvas();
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
        QCOMPARE(run.scene().canvas(), before);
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
        QCOMPARE(run.scene().canvas(), drawn({}));
    }

    void comma_locale()
    {
        Running run(QStringLiteral(","));
        QCOMPARE(run.dialogs.errors,
                 QStringList{"'28.28' is not a valid floating point value."});
        QCOMPARE(run.scene().canvas(), drawn({}));
        const ViewParams& p = run.state().params;
        QCOMPARE(p.vrp.x, 16.0);
        QCOMPARE(p.prp.y, 25.0);
        QCOMPARE(p.prp.z, 28.284271247461902);
        QCOMPARE(run.state().params.viewport, (DeviceViewport{0, 400, 0, 400}));

        type_into(run.edit(12), QStringLiteral("28,28"));
        run.click_redraw();
        QCOMPARE(run.dialogs.errors.size(), 1);
        QCOMPARE(run.scene().canvas(), drawn(kHousePerspective));
    }

    void repeated_report_guard()
    {
        Running run(QStringLiteral(","));
        const QStringList once = {"'28.28' is not a valid floating point value."};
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
        type_into(run.edit(12), QStringLiteral("28,28"));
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
        QCOMPARE(run.scene().canvas(), drawn(kHousePerspective));
    }

    // A redraw activates the scene window, except while a modal box is open:
    // then a repaint's redraw leaves the box in front with the keyboard.
    void modal_box_keeps_the_keyboard()
    {
        Running run;
        run.click_redraw();
        QTRY_COMPARE(QGuiApplication::focusWindow(), run.scene().windowHandle());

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
        QCOMPARE(run.scene().canvas(), drawn(kHousePerspective));
    }

    void cancelled_open_changes_nothing()
    {
        Running run;
        QTest::mouseClick(run.radio(1), Qt::LeftButton);
        const ViewerState before = run.state();
        const QStringList texts = run.field_texts();
        const QImage canvas = run.scene().canvas();
        const int redraws = run.redraws.count();
        run.dialogs.answers.push_back(QString());
        run.open();
        QCOMPARE(run.dialogs.dialogs_run, 1);
        QCOMPARE(run.state().model, before.model);
        QCOMPARE(run.state().box, before.box);
        QCOMPARE(run.state().params, before.params);
        QCOMPARE(run.field_texts(), texts);
        QCOMPARE(run.scene().canvas(), canvas);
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
        const Segments exact = core_segments(fitted, cube);
        QVERIFY(!exact.empty());
        QCOMPARE(run.scene().canvas(), drawn(exact));

        run.click_redraw();
        ViewParams from_texts = fitted;
        from_texts.prp.x = 1.3;
        from_texts.window.u_min = -0.8;
        from_texts.window.u_max = 3.3;
        QCOMPARE(run.state().params, from_texts);
        const Segments rounded = core_segments(from_texts, cube);
        QVERIFY(rounded != exact);
        QCOMPARE(run.scene().canvas(), drawn(rounded));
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
        const QImage canvas = run.scene().canvas();

        QString expected;
        try {
            ViewerState scratch = before;
            (void)open_scene(scratch, path.toStdString(), ".");
        } catch (const Failure& failure) {
            expected = QString::fromStdString(failure.what()) + u'.';
        }
        QVERIFY(!expected.isEmpty());

        run.dialogs.answers.push_back(path);
        run.open();
        QCOMPARE(run.dialogs.errors, QStringList{expected});
        QCOMPARE(run.state().model, before.model);
        QCOMPARE(run.state().box, before.box);
        QCOMPARE(run.state().params, before.params);
        QCOMPARE(run.field_texts(), texts);
        QCOMPARE(run.scene().canvas(), canvas);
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
