// mirador3d: the viewer. "--version" prints the version; any other command
// line starts the viewer as usual, and none of it is passed on to Qt.
#include <cstdio>
#include <string_view>

#include <QApplication>

#include "viewer.h"
#include "qt_user_dialogs.h"

int main(int argc, char* argv[])
{
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::fputs("mirador3d " MIRADOR_VERSION "\n", stdout);
        return 0;
    }
    int qt_argc = 1;
    char* qt_argv[] = {argv[0], nullptr};
    QApplication app(qt_argc, qt_argv);
    QApplication::setApplicationName(QStringLiteral("mirador3d"));
    QApplication::setApplicationVersion(QStringLiteral(MIRADOR_VERSION));

    mirador::ui::QtUserDialogs dialogs;
    mirador::ui::Viewer viewer(dialogs, mirador::ui::locale_decimal_separator());
    viewer.show();
    return QApplication::exec();
}
