// SPDX-License-Identifier: MIT
// mirador3d: the viewer. "--version" prints the version; "mirador3d FILE"
// opens FILE after start-up as "Abrir..." does. None of the command line is
// passed on to Qt.
#include <cstdio>
#include <string>
#include <string_view>

#include <QApplication>
#include <QTranslator>

#include "ui/control_panel.h"
#include "ui/qt_user_dialogs.h"
#include "ui/viewer.h"

int main(int argc, char* argv[])
{
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::fputs("mirador3d " MIRADOR_VERSION "\n", stdout);
        return 0;
    }
    if (argc > 2) {
        std::fputs("Usage: mirador3d [FILE]\n       mirador3d --version\n", stderr);
        return 2;
    }
    int qt_argc = 1;
    char* qt_argv[] = {argv[0], nullptr};
    QApplication app(qt_argc, qt_argv);
    QApplication::setApplicationName(QStringLiteral("mirador3d"));
    QApplication::setApplicationVersion(QStringLiteral(MIRADOR_VERSION));
    QTranslator spanish;
    mirador::ui::install_spanish_qt_texts(spanish);

    mirador::ui::QtUserDialogs dialogs;
    mirador::ui::Viewer viewer(dialogs, mirador::ui::locale_decimal_separator());
    if (argc == 2) {
        // The name's bytes as given, never re-encoded.
        viewer.panel().open_after_start(std::string(argv[1]));
    }
    viewer.show();
    return QApplication::exec();
}
