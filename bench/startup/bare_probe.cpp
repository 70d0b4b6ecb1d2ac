// SPDX-License-Identifier: MIT
// A bare Qt Widgets program with the viewer's two windows and controls that
// does nothing else: it ends right after the panel's first expose, where the
// viewer makes its first drawing. The baseline of the start-up benchmark.
#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QWindow>

namespace {

// Watches a QWindow and ends the program at its first real expose. The filter sees the event
// before the window does.
class ExposeQuit : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt also sends Expose when a window stops being visible, so isExposed() picks out the
        // showing case. The cast holds because main installs this filter on a QWindow only.
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            // The expose may arrive inside show(), before exec() runs, when a direct exit() would
            // have no effect; the queued call waits for the event loop.
            QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

int main(int argc, char* argv[])
{
    // QApplication keeps references to both variables, so they must outlive it.
    int qt_argc = 1;
    char* qt_argv[] = {argv[0], nullptr};
    (void)argc;
    QApplication app(qt_argc, qt_argv);

    QMainWindow panel;
    panel.setWindowTitle(QStringLiteral("Mirador 3D"));
    QMenu* menu = panel.menuBar()->addMenu(QStringLiteral("&Archivo"));
    menu->addAction(QStringLiteral("&Abrir..."));
    menu->addSeparator();
    menu->addAction(QStringLiteral("&Salir"));
    auto* client = new QWidget(&panel);
    panel.setCentralWidget(client);
    const char* labels[] = {"X          Y          Z", "VRP", "VPN", "VUP", "PRP", "F", "B",
                            "(u-min, u-max, v-min, v-max)"};
    int y = 24;
    for (const char* text : labels) {
        (new QLabel(QString::fromUtf8(text), client))->move(40, y);
        y += 20;
    }
    // Four fields to a row: i = 17 falls in column 1 of row 4, at x = 80, y = 136.
    for (int i = 0; i < 18; ++i) {
        auto* edit = new QLineEdit(QString::number(i), client);
        edit->setGeometry(40 + 40 * (i % 4), 40 + 24 * (i / 4), 33, 21);
    }
    auto* group = new QGroupBox(QStringLiteral("Tipo de proyección"), client);
    group->setGeometry(56, 216, 121, 65);
    auto* choices = new QButtonGroup(&panel);
    for (int i = 0; i < 2; ++i) {
        auto* item = new QRadioButton(i == 0 ? QStringLiteral("Perspectiva") : QStringLiteral("Paralela"), group);
        item->setGeometry(8, 18 + 22 * i, 105, 17);
        choices->addButton(item, i);
    }
    choices->button(0)->setChecked(true);
    (new QPushButton(QStringLiteral("Redibujar"), client))->setGeometry(72, 296, 75, 25);
    (new QPushButton(QStringLiteral("Salir"), client))->setGeometry(72, 336, 75, 25);
    panel.setGeometry(107, 118, 235, 438);

    QWidget scene;
    scene.setWindowTitle(QStringLiteral("Escena"));
    scene.setFixedSize(400, 400);
    scene.move(367, 108);
    scene.show();

    ExposeQuit quit;
    panel.winId();  // creates the platform window to watch
    // windowHandle() is null until winId() has made the window, and the filter must be in place
    // before show() or the first expose could be missed.
    panel.windowHandle()->installEventFilter(&quit);
    panel.show();
    return QApplication::exec();
}
