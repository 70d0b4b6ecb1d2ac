// SPDX-License-Identifier: MIT
// The scene window's picture saved by "Guardar imagen..." (compared with the
// renderer's own files) and copied with Ctrl+C, on the offscreen platform.
#include "control_panel_fixture.h"

// Saves the scene picture through the panel's menu action with a scripted file name, then compares
// the file byte for byte with one written by the external renderer, run as a child process with
// the same camera as arguments. PNG files are also decoded and compared with what the scene window
// shows. Both comparisons need the renderer's path in MIRADOR_RENDER and are skipped without it;
// the failure and clipboard tests run regardless. A dialog answer has to be queued before the
// action that asks for it is triggered.
class ControlPanelPictureTest : public QObject {
    Q_OBJECT

private slots:
    // "Guardar imagen..." writes the very file mirador3d-render writes for
    // the same camera, as PNG or SVG.
    void save_picture_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("edits");  // field number, text, ...
        QTest::addColumn<QStringList>("camera");
        // No edits and no camera arguments: the panel and the renderer must start from the same
        // camera.
        QTest::newRow("house, PNG") << "house.png" << QStringList{} << QStringList{};
        // The upper-case suffix checks that the format is chosen without regard to case.
        QTest::newRow("house, SVG") << "house.SVG" << QStringList{} << QStringList{};
        // Fields 15 and 17 are u-min and u-max, so only the width changes; -5 and 35 repeat the
        // start-up v range, which the renderer's option also takes.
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
        // The redraw reads the typed texts into the camera before the picture is saved.
        run.click_redraw();
        const QString saved = dir.filePath(name);
        run.dialogs.answers.push_back(saved);
        run.find<QAction>("GuardarImagen1")->trigger();
        QVERIFY2(run.dialogs.errors.isEmpty(), qPrintable(run.dialogs.errors.join(' ')));

        const bool svg = name.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive);
        const QString reference = dir.filePath(QStringLiteral("reference"));
        QProcess render;
        // The reference name has no suffix, so the format is passed explicitly.
        render.start(renderer, camera + QStringList{"--format", svg ? "svg" : "png", "--output", reference});
        QVERIFY(render.waitForFinished(30000));
        QCOMPARE(render.exitCode(), 0);
        QFile a(saved), b(reference);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        const QByteArray bytes = a.readAll();
        // Keeps two empty or stub files from passing as equal.
        QVERIFY(bytes.size() > 100);
        QCOMPARE(bytes, b.readAll());
        if (!svg) {
            // QImage equality requires equal pixel formats, hence the conversion.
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
        // A spread of 8 gives 64 steps each way, so a centre of 16 yields 8 to 24 in eighths. The
        // 17 digits carry a double exactly.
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
                // Only the VPN and VUP components, indices 3 to 8, get the small spread. The wide
                // one still keeps the ranges in order: F is at least -7 and B at most -21, u-min
                // at most -12 and u-max at least 12.
                texts << near(initial[n], n < 3 || n >= 9 ? 8 : 1);
            }
            const bool parallel = i % 3 == 0;
            for (int n = 1; n <= kFieldCount; ++n) type_into(run.edit(n), texts[n - 1]);
            QTest::mouseClick(run.radio(parallel ? 1 : 0), Qt::LeftButton);
            // Changing the projection redraws by itself and may already have reported a fault;
            // only the errors of the explicit redraw below decide whether this camera counts.
            run.dialogs.errors.clear();
            run.click_redraw();
            if (!run.dialogs.errors.isEmpty()) continue;  // a fault: nothing to save

            const QString saved = dir.filePath(QStringLiteral("saved.png"));
            run.dialogs.answers.push_back(saved);
            run.find<QAction>("GuardarImagen1")->trigger();
            QVERIFY2(run.dialogs.errors.isEmpty(), qPrintable(run.dialogs.errors.join(' ')));

            const auto t = [&](int edit) { return texts[edit - 1]; };
            // Field numbers start at 1. The renderer takes both u limits before both v limits,
            // hence 15, 17, 16, 18.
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
        // Faulting cameras are skipped, so at least half of the 60 must have been compared for the
        // test to mean anything.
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

        // The parent folders do not exist, so the file cannot be created.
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
        // An image left by an earlier copy must not satisfy the check.
        QGuiApplication::clipboard()->clear();
        run.scene().activateWindow();
        // Qt matches window shortcuts against the active window, so activation has to finish
        // before the key press.
        QVERIFY(QTest::qWaitForWindowActive(&run.scene()));
        QTest::keyClick(&run.scene(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
                 drawn(kHousePerspective));
    }
};

QTEST_MAIN(ControlPanelPictureTest)
#include "control_panel_picture_test.moc"
