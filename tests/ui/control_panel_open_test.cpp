// SPDX-License-Identifier: MIT
// Scene files opened by the control panel on the offscreen platform: through
// "Abrir...", from the command line and dropped on a window; the fit, the
// fitted texts, "Ajustar al modelo" and "Cámara inicial", and failed opens
// that change nothing.
#include "control_panel_fixture.h"

class ControlPanelOpenTest : public QObject {
    Q_OBJECT

private slots:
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

    // The box's details name the file as it is named: a detail line that
    // starts with it keeps its first letter.
    void a_file_name_stands_as_given_in_the_details()
    {
        QTemporaryDir dir;
        write_scene(dir, "casa.scene", "2\n1 2 3\n4 5 6\n1\n1 9\n");
        // Named as on a command line given in its folder.
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        Running run;
        run.dialogs.answers.push_back(QStringLiteral("casa.scene"));
        run.open();
        QDir::setCurrent(before);
        QCOMPARE(run.dialogs.details.size(), 1);
        QVERIFY2(run.dialogs.details[0].startsWith(QStringLiteral("casa.scene, arista 1, ")),
                 qPrintable(run.dialogs.details[0]));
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
            expected = QString::fromStdString(app::box_message(failure)) + u'.';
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
};

QTEST_MAIN(ControlPanelOpenTest)
#include "control_panel_open_test.moc"
