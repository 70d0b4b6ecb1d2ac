// SPDX-License-Identifier: MIT
// The real "Guardar imagen" dialog on the offscreen platform: a name typed
// for a device, a FIFO or a link to a device is saved to as it stands; any
// other name without a dot gets the format's suffix.
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "ui/control_panel.h"
#include "ui/picture_file.h"
#include "ui/qt_user_dialogs.h"
#include "ui/scene_window.h"
#include "ui/viewer.h"

using namespace mirador;

namespace {

// Types `name` into the next file dialog that opens and presses Return; a
// dialog still open after that is cancelled.
void type_into_next_dialog(const QString& name)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, name] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* edit = dialog != nullptr ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        if (edit == nullptr) {
            return;
        }
        poll->deleteLater();
        edit->setText(name);
        QTest::keyClick(edit, Qt::Key_Return);
        QTimer::singleShot(500, dialog, [dialog] {
            if (dialog->isVisible()) {
                dialog->reject();
            }
        });
    });
    poll->start(20);
}

}  // namespace

class SaveDialogTest : public QObject {
    Q_OBJECT

private slots:
    void special_files_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("special");
        QTest::newRow("a device") << "/dev/full" << true;
        QTest::newRow("a device, relative") << "../dev/null" << true;
        QTest::newRow("a link to a device") << "to-null" << true;
        QTest::newRow("a FIFO") << "fifo" << true;
        QTest::newRow("a regular file") << "plain" << false;
        QTest::newRow("a link to a regular file") << "to-plain" << false;
        QTest::newRow("a folder") << "/dev" << false;
        QTest::newRow("a name not in use") << "picture" << false;
        QTest::newRow("a dangling link") << "to-nothing" << false;
        QTest::newRow("nothing typed") << "" << false;
    }

    void special_files()
    {
        QFETCH(QString, typed);
        QFETCH(bool, special);
        QTemporaryDir dir;
        const QByteArray at = QFile::encodeName(dir.path()) + '/';
        QVERIFY(::symlink("/dev/null", at + "to-null") == 0);
        QVERIFY(::mkfifo(at + "fifo", 0600) == 0);
        QFile plain(dir.filePath(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        QVERIFY(::symlink("plain", at + "to-plain") == 0);
        QVERIFY(::symlink("nothing", at + "to-nothing") == 0);
        // "../dev/null" from a folder at the root's depth one.
        const QString folder = typed.startsWith(QStringLiteral("..")) ? QStringLiteral("/tmp") : dir.path();
        const std::optional<QString> found = ui::existing_special_file(folder, typed);
        QCOMPARE(found.has_value(), special);
        if (special) {
            QCOMPARE(*found, QDir(folder).absoluteFilePath(typed));
        }
    }

    // Through the dialog: the device's name and a link's as typed; a new
    // name with the suffix; and the picture saved to the link's device.
    void typed_names()
    {
        QTemporaryDir dir;
        const QString link = dir.filePath(QStringLiteral("to-null"));
        QVERIFY(::symlink("/dev/null", QFile::encodeName(link).constData()) == 0);
        ui::QtUserDialogs dialogs;
        QWidget parent;
        const struct {
            QString typed;
            QString chosen;
        } cases[] = {
            {QStringLiteral("/dev/full"), QStringLiteral("/dev/full")},
            {link, link},
            {dir.filePath(QStringLiteral("picture")), dir.filePath(QStringLiteral("picture.png"))},
        };
        for (const auto& c : cases) {
            type_into_next_dialog(c.typed);
            const std::optional<QString> chosen = dialogs.choose_file_to_save(&parent);
            QVERIFY2(chosen.has_value(), qPrintable(c.typed));
            QCOMPARE(*chosen, c.chosen);
        }

        ui::Viewer viewer(dialogs, QStringLiteral("."));
        viewer.show();
        QVERIFY(QTest::qWaitFor([&] { return !viewer.scene().lines().empty(); }, 5000));
        ui::save_scene_picture(viewer.scene(), link);
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("to-null")});
    }
};

QTEST_MAIN(SaveDialogTest)
#include "save_dialog_test.moc"
