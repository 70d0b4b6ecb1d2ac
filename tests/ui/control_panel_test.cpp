// SPDX-License-Identifier: MIT
// The control panel and the start-up on the offscreen platform: its
// controls, labels, menus, tooltips, icons and boxes, the tab order and the
// keyboard, the locale's decimal separator, and how the program ends.
#include <QScreen>
#include <QStyle>

#include "control_panel_fixture.h"

// Checks the control panel from its construction to the ways out of the program, along with the
// boxes, tooltips and locale handling around it. A method ending in _data fills a table, and
// QtTest runs the method of the same name once for each row. Tests of the layout and the initial
// state build a bare Viewer that is never shown. Tests that need input, drawing or an event loop
// use Running, which has already made its first redraw when its constructor returns. The objects
// under test are locals of each test, so no test relies on another having run first.
class ControlPanelTest : public QObject {
    Q_OBJECT

private slots:
    // Expected place and text of each control, one row per object name. The four window fields do
    // not stand in the order of their numbers: by their left edges, 40, 80, 120 and 160, they read
    // Edit15, Edit17, Edit16, Edit18, which matches the caption of Label8 (u-min, u-max, v-min,
    // v-max).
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
        // Each row is named after its control, so a failure report says which one moved. The text
        // goes through fromUtf8 because the group box title has an accented letter; the object
        // names are plain ASCII.
        for (const Row& row : rows) {
            QTest::newRow(row.name) << QString::fromLatin1(row.name)
                                    << QRect(row.left, row.top, row.width, row.height)
                                    << QString::fromUtf8(row.text);
        }
    }

    // The viewer is built but not shown, so the geometry compared is the one set at construction,
    // before any window system event could change it.
    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        // Declared before the viewer that is given it, so it is destroyed after the viewer.
        ScriptedDialogs dialogs;
        Viewer viewer(dialogs, QStringLiteral("."));
        QWidget* control = viewer.panel().findChild<QWidget*>(name);
        QVERIFY(control != nullptr);
        QCOMPARE(control->geometry(), geometry);
        // geometry() is relative to the parent, so the numbers in the table mean a fixed place
        // only if the parent is the central widget, which lies below the menu bar.
        QCOMPARE(control->parentWidget(), viewer.panel().centralWidget());
        // qobject_cast gives null for a widget of another class, so the chain finds the kind of
        // control by trying. The last branch takes whatever is left to be a group box; a row for
        // another kind of control needs a branch of its own before it.
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            QCOMPARE(edit->text(), text);
        } else if (auto* button = qobject_cast<QPushButton*>(control)) {
            QCOMPARE(button->text(), text);
            // Qt derives a button's shortcut from an ampersand in its text, so an empty shortcut
            // also shows that the text has no mnemonic.
            QVERIFY(button->shortcut().isEmpty());
        } else {
            QCOMPARE(qobject_cast<QGroupBox*>(control)->title(), text);
        }
    }

    void labels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("position");
        // A lower bound, not an exact size: labels() accepts a wider or taller label but demands
        // the exact position.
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
        // The size hint follows the font in use. With a font in which "VRP" needs more than the 22
        // pixels of the table, a label kept at 22 would meet the bound above and still cut its
        // text; this check catches that.
        QVERIFY(label->width() >= label->sizeHint().width());
    }

    void projection_items()
    {
        Running run;
        QCOMPARE(run.radio(0)->text(), QStringLiteral("Perspectiva"));
        QCOMPARE(run.radio(1)->text(), QStringLiteral("Paralela"));
        QVERIFY(run.radio(0)->isChecked());
        // The items are looked up by index, so this ties them to the group box that controls()
        // places by name.
        QCOMPARE(run.radio(0)->parentWidget()->objectName(), QStringLiteral("RadioGroup1"));
    }

    // Pins the menus by position, object name and text. The object names matter beyond this test,
    // since other tests trigger actions by them, for example "Salir1" in exit().
    void menu()
    {
        ScriptedDialogs dialogs;
        Viewer viewer(dialogs, QStringLiteral("."));
        ControlPanel& panel = viewer.panel();
        QCOMPARE(panel.menuBar()->objectName(), QStringLiteral("MainMenu1"));
        auto* file_menu = panel.findChild<QMenu*>(QStringLiteral("Archivo1"));
        QVERIFY(file_menu != nullptr);
        QCOMPARE(file_menu->title(), QStringLiteral("&Archivo"));
        const QList<QAction*> items = file_menu->actions();
        // actions() counts separators too. An entry added to this menu fails here first, and the
        // count and the indexes below must then change together.
        QCOMPARE(items.size(), 9);  // the exercise's entry is in exercise_window_test.cpp
        QCOMPARE(items[0]->objectName(), QStringLiteral("Abrir1"));
        QCOMPARE(items[0]->text(), QStringLiteral("&Abrir..."));
        QCOMPARE(items[1]->objectName(), QStringLiteral("N1"));
        QVERIFY(items[1]->isSeparator());
        QCOMPARE(items[2]->objectName(), QStringLiteral("Salir1"));
        QCOMPARE(items[2]->text(), QStringLiteral("&Salir"));
        // The entries added to the menu follow its own three, after a second
        // separator (the camera's are in camera_file_test.cpp).
        QVERIFY(items[3]->isSeparator());
        QCOMPARE(items[4]->objectName(), QStringLiteral("GuardarImagen1"));
        QCOMPARE(items[4]->text(), QStringLiteral("&Guardar imagen..."));
        // Holds for the separators as well, which have no shortcuts either. The letters after the
        // ampersands are menu mnemonics and do not count as shortcuts.
        for (QAction* item : items) {
            QVERIFY(item->shortcuts().isEmpty());
        }
        auto* view_menu = panel.findChild<QMenu*>(QStringLiteral("Ver1"));
        QVERIFY(view_menu != nullptr);
        QCOMPARE(view_menu->title(), QStringLiteral("&Ver"));
        const QList<QAction*> views = view_menu->actions();
        QCOMPARE(views.size(), 6);
        QCOMPARE(views[0]->objectName(), QStringLiteral("AjustarAlModelo1"));
        QCOMPARE(views[0]->text(), QStringLiteral("&Ajustar al modelo"));
        QCOMPARE(views[1]->objectName(), QStringLiteral("CamaraInicial1"));
        QCOMPARE(views[1]->text(), QStringLiteral("&Cámara inicial"));
        QVERIFY(views[2]->isSeparator());
        QCOMPARE(views[3]->objectName(), QStringLiteral("EtapasDelProceso1"));  // stages_window_test.cpp
        QCOMPARE(views[4]->objectName(), QStringLiteral("ProyeccionesClasicas1"));
        // The entry is itself a submenu; the count is of its direct actions, with any separators
        // included.
        QCOMPARE(views[4]->menu()->actions().size(), 11);
        QCOMPARE(views[5]->objectName(), QStringLiteral("ModoPresentacion1"));  // presentation_e2e.cpp
        QCOMPARE(views[5]->text(), QStringLiteral("Modo pre&sentación"));
        QVERIFY(views[5]->isCheckable());
        // "&Editar" comes after the window's own two menus.
        auto* edit_menu = panel.findChild<QMenu*>(QStringLiteral("Editar1"));
        QVERIFY(edit_menu != nullptr);
        // Comparing the whole list fixes both the order of the menus and that there is no fourth
        // one.
        QCOMPARE(panel.menuBar()->actions(),
                 (QList<QAction*>{file_menu->menuAction(), view_menu->menuAction(), edit_menu->menuAction()}));
        const QList<QAction*> edits = edit_menu->actions();
        QCOMPARE(edits.size(), 2);
        // The undo keys depend on the platform, so they are compared with what Qt reports for it.
        // The second entry has a fixed list instead, and its order counts: Ctrl+Y comes first.
        QCOMPARE(edits[0]->shortcuts(), QKeySequence::keyBindings(QKeySequence::Undo));
        QCOMPARE(edits[1]->shortcuts(), (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Y),
                                                              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}));
    }

    // Follows Qt's focus chain from Button1 and records the names met. The chain is circular, so
    // the starting point is a free choice, and 22 steps cover the 3 + 18 + 1 expected names.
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
            // The chain also links widgets that the Tab key never reaches, such as labels and
            // those focused only by a click. They are passed over until the next one that accepts
            // Tab.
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
        // Equal minimum and maximum sizes would make the window fixed, and the resize below would
        // then prove nothing.
        QVERIFY(panel.minimumSize() != panel.maximumSize());
        // Resizing leaves the controls where they are.
        panel.resize(400, 500);
        // The same rectangle that controls_data() gives for Edit18, now after the panel has grown.
        QCOMPARE(run.edit(18)->geometry(), QRect(160, 184, 33, 21));
    }

    // The fields draw their panel from a copy made once for each size and
    // state, over a background of their own: the panel shows the very pixels
    // the application's style draws on a plain field over the panel, with a
    // field in the keyboard's focus and selected, a long text, an empty one,
    // and the panel resized.
    void fields_show_the_styles_own_pixels()
    {
        Running run;
        ControlPanel& panel = run.panel();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // Takes what is really on the screen. The rounds of processEvents let posted layout and
        // paint events run first, or the picture could show the previous state. Converting to
        // RGB32 gives both sides of a comparison one format and leaves alpha out of it.
        const auto shown = [&panel] {
            for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
            return panel.QWidget::screen()->grabWindow(panel.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        };
        // A null style returns the fields to the application's style, and they then fill
        // themselves with the panel's window colour, so they look like plain fields lying on the
        // panel. Any other style undoes this: no automatic fill and the Base role again.
        const auto with_style = [&run](QStyle* style) {
            for (int n = 1; n <= 18; ++n) {
                QLineEdit* edit = run.edit(n);
                edit->setStyle(style);
                edit->setAutoFillBackground(style != nullptr);
                edit->setBackgroundRole(style != nullptr ? QPalette::Window : QPalette::Base);
            }
        };
        // Kept so that it can be put back after each comparison; setStyle does not take ownership,
        // so replacing it on the fields does not delete it.
        QStyle* fields = run.edit(1)->style();
        // If the fields had the panel's style, both pictures would come from the same drawing code
        // and the comparison would pass without testing anything.
        QVERIFY(fields != panel.style());
        // The states add up, since nothing undoes them: at the last one field 4 has the focus and
        // its text selected, field 7 holds the long text, field 9 is empty and the panel is 300 by
        // 480. The empty first step compares the panel as it starts.
        const std::function<void()> states[] = {
            [] {},
            [&] {
                run.edit(4)->setFocus();
                run.edit(4)->selectAll();
            },
            [&] { run.edit(7)->setText(QStringLiteral("-0.70710678118654757")); },
            [&] { run.edit(9)->clear(); },
            [&] { panel.resize(300, 480); },
        };
        // Painted larger, where no copy serves: the style draws each field
        // over the field's own background.
        const auto scaled = [&panel] {
            // Twice the panel in each direction, for example 600 by 960 in the last state, to
            // match the painter's scale of 2.
            QImage image(panel.size() * 2, QImage::Format_RGB32);
            QPainter painter(&image);
            painter.scale(2, 2);
            panel.render(&painter);
            return image;
        };
        // Both pictures with the fields' own style are taken before the switch, and that style is
        // restored before the next state is applied, so each pass starts from the fields as the
        // program shows them.
        for (const auto& state : states) {
            state();
            const QImage copied = shown();
            const QImage copied_scaled = scaled();
            with_style(nullptr);
            const QImage drawn = shown();
            const QImage drawn_scaled = scaled();
            with_style(fields);
            // Two null images compare equal, so a failed grab on both sides would otherwise pass.
            QVERIFY(!copied.isNull());
            QCOMPARE(copied, drawn);
            QCOMPARE(copied_scaled, drawn_scaled);
        }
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
        // The state holds the unrounded value, while the field shows 28.28. The first redraw reads
        // the fields back, which is why comma_locale() finds 28.28 in the same place.
        QCOMPARE(viewer.state().params.prp.z, 28.284271247461902);
        // Still the default value: no redraw has run yet to take the scene window's size.
        QCOMPARE(viewer.state().params.viewport, DeviceViewport{});
        QVERIFY(viewer.scene().isVisible());
        QVERIFY(!viewer.panel().isVisible());
    }

    // The initial texts are written with the locale's separator, so a ","
    // locale starts with the house drawn as every other does.
    void comma_locale()
    {
        Running run(QStringLiteral(","));
        QVERIFY(run.dialogs.errors.isEmpty());
        // The comma must serve both ways: the text is written with it, and the redraw must read it
        // back as 28.28 for the house to come out the same.
        QCOMPARE(run.edit(12)->text(), QStringLiteral("28,28"));
        QCOMPARE(run.state().params.prp.z, 28.28);
        QCOMPARE(run.scene().screen(), drawn(kHousePerspective));

        // With the comma as separator the point is refused, the reverse of "28,28" being refused
        // where the point is the separator.
        type_into(run.edit(12), QStringLiteral("28.28"));
        run.click_redraw();
        QCOMPARE(run.dialogs.errors, QStringList{"'28.28' is not a valid floating point value."});
    }

    // Run by CTest under several locales: the start-up in the user's locale.
    void startup_in_the_system_locale()
    {
        const QString separator = qEnvironmentVariable("MIRADOR_EXPECTED_SEPARATOR");
        // An unset variable reads as an empty string, so a run started by hand is skipped, not
        // failed.
        if (separator.isEmpty()) {
            QSKIP("run by CTest with a locale set");
        }
        // Uses the separator found in the running locale, where the other tests pass a fixed one,
        // so the start-up is checked together with the lookup.
        Running run(ui::locale_decimal_separator());
        QVERIFY(run.dialogs.errors.isEmpty());
        QCOMPARE(run.edit(12)->text(), QStringLiteral("28") + separator + QStringLiteral("28"));
        QCOMPARE(run.scene().screen(), drawn(kHousePerspective));
    }

    void exit_data()
    {
        // Either the object name of the control to use or "close", which stands for closing the
        // panel's window.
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
        // Queued with a zero delay so that it runs inside exec() below. Asking the application to
        // quit before its loop has started would have no effect, and the loop would then run on.
        QTimer::singleShot(0, &run.panel(), [&] {
            if (how == "Button2") {
                QTest::mouseClick(run.find<QPushButton>("Button2"), Qt::LeftButton);
            } else if (how == "Salir1") {
                run.find<QAction>("Salir1")->trigger();
            } else {
                run.panel().close();
            }
        });
        // If a way out fails to end the loop, the guard ends it after 10 seconds with code 1, so
        // the test fails and does not hang.
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, [&] {
            timed_out = true;
            QCoreApplication::exit(1);
        });
        guard.start(10000);
        // An ordinary quit returns 0, which tells it from the guard's 1.
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!timed_out);
        QVERIFY(run.dialogs.errors.isEmpty());
    }

    // Closing the scene window does not end the program.
    void closing_the_scene_window_keeps_running()
    {
        Running run;
        QTimer::singleShot(0, &run.scene(), [&] { run.scene().close(); });
        // The code 7 shows who ended the loop. Had closing the scene window ended the program,
        // exec() would have returned earlier with 0. The 200 ms leave time for the close, queued
        // first, to take effect.
        QTimer::singleShot(200, &run.panel(), [] { QCoreApplication::exit(7); });
        QCOMPARE(QCoreApplication::exec(), 7);
        QVERIFY(run.panel().isVisible());
    }

    // Each field's tooltip names its parameter and holds its whole text.
    void tooltips()
    {
        Running run;
        // Collects the first line of each tooltip. A set drops duplicates, so it reaches
        // kFieldCount entries only if no two fields share a description.
        QSet<QString> parameters;
        for (int n = 1; n <= kFieldCount; ++n) {
            const QString tip = run.edit(n)->toolTip();
            parameters << tip.section(u'\n', 0, 0);
            // The rest after the first line is the field's text. This holds as written because the
            // initial texts are short enough to stay on one line.
            QCOMPARE(tip.section(u'\n', 1), run.edit(n)->text());
        }
        QCOMPARE(parameters.size(), kFieldCount);
        QCOMPARE(run.edit(12)->toolTip(),
                 QStringLiteral("PRP z: punto de referencia de proyección, coordenada n\n28.28"));
        QCOMPARE(ui::field_parameter_text(15),
                 QStringLiteral("u-min: ventana en el plano de vista, coordenada u mínima"));
        // The tooltip must follow what is typed, not only the initial text. These 21 characters
        // still fit on one line.
        type_into(run.edit(1), QStringLiteral("-12345678901234567890"));
        QCOMPARE(run.edit(1)->toolTip(), ui::field_parameter_text(1) + "\n-12345678901234567890");
        // A text too long for one line is broken into lines.
        const QString digits(200, u'7');
        // Lines hold at most 64 characters, so the 200 digits come out as 64, 64, 64 and 8.
        QCOMPARE(ui::field_tooltip(3, digits),
                 ui::field_parameter_text(3) + u'\n' + digits.left(64) + u'\n' + digits.mid(64, 64) +
                     u'\n' + digits.mid(128, 64) + u'\n' + digits.mid(192));
    }

    // The two flags say what is done before the Tab key is pressed, and the last column is the
    // index of the button that must then be checked and receive the focus.
    void tab_lands_on_the_checked_button_data()
    {
        QTest::addColumn<bool>("click_parallel");
        QTest::addColumn<bool>("initial_camera");
        QTest::addColumn<int>("checked");
        QTest::newRow("Perspectiva at start") << false << false << 0;
        QTest::newRow("Paralela clicked") << true << false << 1;
        // Qt itself would land on Paralela, the button last focused.
        QTest::newRow("Perspectiva set by Cámara inicial") << true << true << 0;
    }

    void tab_lands_on_the_checked_button()
    {
        QFETCH(bool, click_parallel);
        QFETCH(bool, initial_camera);
        QFETCH(int, checked);
        Running run;
        if (click_parallel) {
            QTest::mouseClick(run.radio(1), Qt::LeftButton);
        }
        if (initial_camera) {
            run.find<QAction>("CamaraInicial1")->trigger();
        }
        // QApplication::focusWidget() reports a widget only while a window of the program is
        // active, so the comparisons below need the panel active first.
        run.panel().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&run.panel()));
        auto* button1 = run.find<QPushButton>("Button1");
        button1->setFocus(Qt::TabFocusReason);
        // Goes forward from Button1 to field 1 and back again. tab_order() finds both radio
        // buttons in the focus chain, yet the keyboard must stop at the checked one alone, in both
        // directions.
        QTest::keyClick(button1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), run.radio(checked));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), run.edit(1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), run.radio(checked));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), button1);
        // Passing through the group with the keyboard must not change the choice.
        QVERIFY(run.radio(checked)->isChecked());
    }

    // Qt's own texts are Spanish: the error box's buttons and the file
    // dialog. A message too long for the screen is shortened in the middle,
    // whole under the details.
    void spanish_boxes_within_the_screen()
    {
        // Qt removes a translator when it is destroyed, so this one has to live until the last box
        // has been inspected.
        QTranslator spanish;
        QVERIFY(ui::install_spanish_qt_texts(spanish));
        QWidget parent;
        ui::QtUserDialogs dialogs;

        QStringList buttons;
        QString title, main_text, informative;
        // Starts at a value the box must not have, so an inspection that never ran fails the
        // comparison with Critical.
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // Set up before the box opens, because the box can be examined only while show_error is
        // running. The callback copies the values out and the checks follow after the call. A
        // QVERIFY that fails inside the callback leaves only the callback, and the test itself
        // goes on.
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
        // Exactly one button: a message that fits has no button for details.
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
        // The same variables are reused, so the button list is emptied first; otherwise the
        // "Aceptar" of the previous box would satisfy the check below.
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
        // The beginning and the end survive with an ellipsis between them, so the quoted text and
        // the reason for refusing it can both be recognised.
        QVERIFY(shown.startsWith(QStringLiteral("'999")));
        QVERIFY(shown.endsWith(QStringLiteral("99' is not a valid floating point value.")));
        QVERIFY(shown.contains(QStringLiteral("…")));
        // The lower limit matters too: width stays 0 if the inspection did not run, and 0 would
        // fit on any screen.
        QVERIFY2(width > 0 && width <= parent.screen()->availableGeometry().width(),
                 qPrintable(QString::number(width)));
        QVERIFY(buttons.contains(QStringLiteral("Aceptar")));
        QVERIFY(buttons.contains(QStringLiteral("Mostrar los detalles...")));

        QStringList labels;
        // The labels and buttons are found as child widgets, which works only with Qt's own file
        // dialog; a native one has no such children.
        inspect_next_modal([&](QWidget* dialog) {
            QVERIFY(qobject_cast<QFileDialog*>(dialog) != nullptr);
            for (auto* label : dialog->findChildren<QLabel*>()) labels << label->text();
            for (auto* button : dialog->findChildren<QAbstractButton*>()) labels << button->text();
        });
        // A dialog left without a choice gives no value, which is distinct from an empty file
        // name.
        QCOMPARE(dialogs.choose_file_to_open(&parent), std::nullopt);
        QVERIFY2(labels.contains(QStringLiteral("&Abrir")), qPrintable(labels.join('|')));
        QVERIFY2(labels.contains(QStringLiteral("Cancelar")), qPrintable(labels.join('|')));
    }

    void window_icons()
    {
        Running run;
        QVERIFY(!run.panel().windowIcon().isNull());
        QVERIFY(!run.scene().windowIcon().isNull());
        // An icon that is not null may still be unable to produce a picture, for example when its
        // file cannot be read, so one is actually rendered at 32 pixels.
        QVERIFY(!run.panel().windowIcon().pixmap(32).toImage().isNull());
    }

    // Run under a given locale by CTest: the system's decimal separator.
    void system_separator()
    {
        const QString expected = qEnvironmentVariable("MIRADOR_EXPECTED_SEPARATOR");
        if (expected.isEmpty()) {
            QSKIP("run by CTest with a locale set");
        }
        // Checks the lookup by itself. If this fails, startup_in_the_system_locale() starts from
        // the same wrong separator, so look here first.
        QCOMPARE(ui::locale_decimal_separator(), expected);
    }
};

// Supplies main(), which creates the application object and runs the private slots as tests. The
// generated moc file is included after it because the class with Q_OBJECT is defined in a source
// file, not in a header.
QTEST_MAIN(ControlPanelTest)
#include "control_panel_test.moc"
