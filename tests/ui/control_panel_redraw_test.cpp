// SPDX-License-Identifier: MIT
// The redraw command of the control panel on the offscreen platform: the
// fields read in order, the texts refused and accepted, the error boxes and
// their diagnosis, and the repaints a redraw makes and follows.
#include "control_panel_fixture.h"

class ControlPanelRedrawTest : public QObject {
    Q_OBJECT

private slots:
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

    // Redraws write nothing to the log: showing the scene window in front
    // on a platform without a window stack asks nothing of it.
    void redraws_write_no_warnings()
    {
        Running run;
        static QStringList messages;
        messages.clear();
        const QtMessageHandler before = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { messages << text; });
        for (int i = 0; i < 3; ++i) run.click_redraw();
        qInstallMessageHandler(before);
        QCOMPARE(run.scene().screen(), drawn(kHousePerspective));
        QCOMPARE(messages, QStringList{});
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
};

QTEST_MAIN(ControlPanelRedrawTest)
#include "control_panel_redraw_test.moc"
