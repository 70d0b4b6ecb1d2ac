// SPDX-License-Identifier: MIT
// The viewer's start-up as mirador3d runs it, ending once the first redraw
// command has drawn. Only for the start-up benchmark.
#include <QApplication>
#include <QTimer>

#include "ui/viewer.h"
#include "ui/control_panel.h"
#include "ui/qt_user_dialogs.h"

int main(int argc, char* argv[])
{
    int qt_argc = 1;
    char* qt_argv[] = {argv[0], nullptr};
    (void)argc;
    QApplication app(qt_argc, qt_argv);
    mirador::ui::QtUserDialogs dialogs;
    mirador::ui::Viewer viewer(dialogs, mirador::ui::locale_decimal_separator());
    QObject::connect(&viewer.panel(), &mirador::ui::ControlPanel::redraw_command_finished, &app,
                     [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    viewer.show();
    return QApplication::exec();
}
