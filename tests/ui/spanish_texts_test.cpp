// SPDX-License-Identifier: MIT
// Every text the viewer shows is Spanish, but for the program's fixed
// messages (the arithmetic faults, a text that is not a number, a scene file
// that cannot be read), which stand in the error box's main line as they are.
// The texts are gathered from the windows, their menus, tooltips and tables,
// "Etapas" in each of its states, and the error boxes of a row of failures,
// and searched for English words.
#include <sys/stat.h>

#include <functional>
#include <optional>

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "ui/control_panel.h"
#include "ui/field_help.h"
#include "ui/scene_window.h"
#include "ui/stages_window.h"
#include "ui/user_dialogs.h"
#include "ui/viewer.h"
#include "app/texts.h"

using namespace mirador;
using mirador::ui::ControlPanel;
using mirador::ui::Viewer;

namespace {

class RecordedDialogs : public ui::UserDialogs {
public:
    std::optional<QString> open_answer;
    std::optional<QString> save_answer;
    QStringList boxes;  // main line, then the informative text
    std::optional<QString> choose_file_to_open(QWidget*) override { return open_answer; }
    std::optional<QString> choose_file_to_save(QWidget*) override { return save_answer; }
    void show_error(QWidget*, const QString& text, const QString& informative) override
    {
        boxes << text << informative;
    }
};

// English words that no Spanish text of the viewer holds.
const QStringList kEnglish = {
    "the", "is", "not", "of", "and", "to", "cannot", "can", "write", "file", "edge", "edges", "vertex",
    "vertices", "memory", "enough", "invalid", "picture", "scene", "refers", "missing", "exceeds",
    "capacity", "regular", "too", "large", "failed", "stage", "complete", "window", "plane", "draw",
    "stopped", "reading", "beyond", "range", "numbers", "with", "has", "at", "on", "lies", "pixels",
    "such", "directory", "or", "denied", "permission", "found", "point", "floating", "operation",
    "division", "overflow", "value", "valid"};

// The program's fixed messages, which stand as they are.
const QRegularExpression kFixedMessages(QStringLiteral(
    "'[^']*' is not a valid floating point value|Invalid floating point operation|Floating point division "
    "by zero|Floating point overflow|File not found|Invalid filename|Too many open files|File access "
    "denied|Invalid numeric input|I/O error -?\\d+"));

// The English words of `text` once the fixed messages and file names are
// left out.
QStringList english_words(const QString& text)
{
    QString rest = text;
    rest.replace(kFixedMessages, QStringLiteral(" "));
    // File names are the user's.
    rest.replace(QRegularExpression(QStringLiteral("\\S*/\\S*")), QStringLiteral(" "));
    QStringList found;
    for (const QString& word : rest.split(QRegularExpression(QStringLiteral("[^\\p{L}]+")), Qt::SkipEmptyParts)) {
        if (kEnglish.contains(word.toLower())) found << word;
    }
    return found;
}

// Every text the widgets of `root` show: captions, titles, tooltips, menus,
// tabs and the cells and headers of the tables.
QStringList texts_of(QWidget* root)
{
    QStringList texts{root->windowTitle(), root->toolTip()};
    for (QWidget* w : root->findChildren<QWidget*>()) {
        texts << w->toolTip() << w->whatsThis();
        if (auto* label = qobject_cast<QLabel*>(w)) texts << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(w)) texts << button->text();
        if (auto* group = qobject_cast<QGroupBox*>(w)) texts << group->title();
        if (auto* edit = qobject_cast<QLineEdit*>(w)) texts << edit->placeholderText();
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            for (int i = 0; i < tabs->count(); ++i) texts << tabs->tabText(i) << tabs->tabToolTip(i);
        }
        if (auto* menu = qobject_cast<QMenu*>(w)) texts << menu->title();
    }
    for (QAction* action : root->findChildren<QAction*>()) texts << action->text() << action->toolTip();
    return texts;
}

QStringList cells_of(const QAbstractItemModel& model)
{
    QStringList texts;
    for (int c = 0; c < model.columnCount(); ++c) texts << model.headerData(c, Qt::Horizontal).toString();
    for (int r = 0; r < model.rowCount(); ++r) {
        for (int c = 0; c < model.columnCount(); ++c) texts << model.data(model.index(r, c)).toString();
    }
    return texts;
}

void type_into(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
}

QString write_file(const QTemporaryDir& dir, const char* name, const QByteArray& contents)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(contents);
    return path;
}

}  // namespace

class SpanishTextsTest : public QObject {
    Q_OBJECT

private slots:
    // The checker itself: it finds the English of a message and leaves the
    // fixed messages alone.
    void the_check_finds_english()
    {
        QCOMPARE(english_words(QStringLiteral("Cannot write /x/y.png: No such file or directory.")).size(), 6);
        QVERIFY(english_words(QStringLiteral("'abc' is not a valid floating point value.")).isEmpty());
        QVERIFY(english_words(QStringLiteral("No se puede escribir /x/y.png: permiso denegado")).isEmpty());
        QVERIFY(english_words(QStringLiteral("El texto de VRP x no es un número.")).isEmpty());
    }

    void every_text_is_spanish()
    {
        QTemporaryDir dir;
        RecordedDialogs dialogs;
        Viewer viewer(dialogs, QStringLiteral("."));
        QSignalSpy redraws(&viewer.panel(), &ControlPanel::redraw_command_finished);
        viewer.show();
        QVERIFY(QTest::qWaitFor([&] { return redraws.count() >= 1; }, 5000));
        ControlPanel& panel = viewer.panel();
        QStringList texts;
        QStringList stage_states;
        const auto stages_texts = [&] {
            ui::StagesWindow& stages = *panel.stages_window();
            for (int tab = 0; tab < 3; ++tab) stages.show_tab(tab);
            texts << texts_of(&stages) << cells_of(stages.matrix_table()) << cells_of(stages.vertex_table())
                  << cells_of(stages.edge_table());
        };
        const auto redraw = [&] { QTest::mouseClick(panel.findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton); };

        panel.findChild<QAction*>(QStringLiteral("EtapasDelProceso1"))->trigger();
        texts << texts_of(&panel) << texts_of(&viewer.scene());
        for (int n = 1; n <= kFieldCount; ++n) texts << ui::field_parameter_text(n);
        stages_texts();

        // A narrow window: edges clipped and rejected.
        type_into(panel.field(15), QStringLiteral("-5"));
        redraw();
        stages_texts();
        // A fault in the drawing, and one in the world stage's picture.
        type_into(panel.field(6), QStringLiteral("0"));
        type_into(panel.field(4), QStringLiteral("0"));
        redraw();
        stages_texts();
        // A text that is not a number, and a number too large.
        type_into(panel.field(4), QStringLiteral("abc"));
        redraw();
        stages_texts();
        type_into(panel.field(4), QStringLiteral("1e400"));
        redraw();
        stages_texts();
        type_into(panel.field(4), QStringLiteral("1"));
        type_into(panel.field(6), QStringLiteral("1"));
        type_into(panel.field(15), QStringLiteral("-20"));

        // Scene files that cannot be opened or read, and a save that fails.
        const QString folder = dir.filePath(QStringLiteral("folder"));
        QVERIFY(QDir().mkpath(folder));
        const QString fifo = dir.filePath(QStringLiteral("fifo"));
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        const QStringList scenes = {
            dir.filePath(QStringLiteral("absent.scene")),
            folder,
            fifo,
            write_file(dir, "many.scene", "101\n"),
            write_file(dir, "edges.scene", "1\n0 0 0\n101\n"),
            write_file(dir, "missing.scene", "1\n0 0 0\n1\n1 2\n"),
            write_file(dir, "bad.scene", "1\n0 x 0\n0\n"),
            write_file(dir, "huge.scene", "1\n1e400 0 0\n0\n"),
            write_file(dir, "deep.scene", "2\n0 0 -1e308\n0 0 1e308\n1\n1 2\n"),
        };
        for (const QString& scene : scenes) {
            dialogs.open_answer = scene;
            panel.findChild<QAction*>(QStringLiteral("Abrir1"))->trigger();
        }
        dialogs.save_answer = dir.filePath(QStringLiteral("no/such/folder/picture.png"));
        panel.findChild<QAction*>(QStringLiteral("GuardarImagen1"))->trigger();
        dialogs.save_answer = folder;
        panel.findChild<QAction*>(QStringLiteral("GuardarImagen1"))->trigger();
        QVERIFY(dialogs.boxes.size() >= 2 * 14);
        texts << dialogs.boxes;

        // Messages of failures the viewer cannot easily be made to meet.
        const auto q = [](const std::string& s) { return QString::fromStdString(s); };
        texts << q(app::box_message(std::bad_alloc())) << q(app::failure_in_words(std::bad_alloc()))
              << q(app::box_message(Failure("Cannot write the PNG picture: write error")))
              << q(app::box_message(Failure("Not enough memory for a picture of 400x400 pixels")))
              << q(app::box_message(Failure("Cannot write a picture of 0x0 pixels as PNG")));
        for (int e = 1; e < 134; ++e) texts << q(app::system_error_text(e));

        QStringList english;
        for (const QString& text : texts) {
            const QStringList words = english_words(text);
            if (!words.isEmpty()) english << text + QStringLiteral("  [") + words.join(u' ') + u']';
        }
        QVERIFY2(english.isEmpty(), qPrintable(english.join(u'\n')));
    }
};

QTEST_MAIN(SpanishTextsTest)
#include "spanish_texts_test.moc"
