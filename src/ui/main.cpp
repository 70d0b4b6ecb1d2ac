// SPDX-License-Identifier: MIT
// mirador3d: the viewer. "mirador3d FILE" opens FILE after start-up as a drop
// does (a camera file's camera, any other file as "Abrir..." opens it);
// --help and --version answer on the terminal, before any window or display
// is needed. A command line that cannot be understood exits with status 2.
// None of the command line is passed on to Qt.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>
#include <QTranslator>

#include "app/texts.h"
#include "ui/control_panel.h"
#include "ui/qt_user_dialogs.h"
#include "ui/viewer.h"

namespace {

constexpr int kUsageError = 2;

// The desktop entry's name without ".desktop": docks and task bars match the
// windows to the launcher by it.
const QString kDesktopFileName = QStringLiteral("example.mirador3d.Mirador3D");

void set_application_names()
{
    QCoreApplication::setApplicationName(QStringLiteral("mirador3d"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MIRADOR_VERSION));
}

// What the command line asks for: to run, with the file to open if any, or
// to exit at once with `exit_code` (after --help, --version or an error).
struct CommandLine {
    std::optional<int> exit_code;
    std::optional<std::string> file;
};

// The arguments that are not options, as the bytes given: the viewer's
// options take no values, so these are the words that do not start with "-"
// ("-" alone included) and every word after "--".
std::vector<std::string> operands(int argc, char* argv[])
{
    std::vector<std::string> found;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!options_ended && arg == "--") {
            options_ended = true;
        } else if (options_ended || arg == "-" || !arg.starts_with('-')) {
            found.emplace_back(arg);
        }
    }
    return found;
}

CommandLine parse_command_line(int argc, char* argv[])
{
    // Qt's parser and its Spanish texts need an application object; this one
    // goes before the viewer's is made.
    int core_argc = 1;
    char* core_argv[] = {argv[0], nullptr};
    QCoreApplication core(core_argc, core_argv);
    set_application_names();
    QTranslator spanish;
    mirador::ui::install_spanish_qt_texts(spanish);

    QCommandLineParser parser;
    const mirador::app::CommandLineTexts& texts = mirador::app::command_line();
    const auto q = [](const std::string& s) { return QString::fromStdString(s); };
    parser.setApplicationDescription(q(texts.description));
    // Qt's own help option would also offer --help-all with Qt's options,
    // which the viewer does not take.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  q(texts.help));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("V"), QStringLiteral("version")},
                                     q(texts.version));
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(q(texts.file_name), q(texts.file), QStringLiteral("[%1]").arg(q(texts.file_name)));

    QStringList args;
    for (int i = 0; i < argc; ++i) {
        args << QString::fromLocal8Bit(argv[i]);
    }
    CommandLine line;
    const std::vector<std::string> files = operands(argc, argv);
    if (!parser.parse(args) || files.size() > 1) {
        const QString error = files.size() > 1 && parser.errorText().isEmpty()
                                  ? q(mirador::app::extra_operand(QString::fromLocal8Bit(files[1]).toStdString()))
                                  : parser.errorText();
        std::fprintf(stderr, "mirador3d: %s\n%s", error.toLocal8Bit().constData(),
                     texts.try_help.c_str());
        line.exit_code = kUsageError;
        return line;
    }
    if (parser.isSet(help)) {
        std::fputs(parser.helpText().toLocal8Bit().constData(), stdout);
        line.exit_code = std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
        return line;
    }
    if (parser.isSet(version)) {
        std::fputs("mirador3d " MIRADOR_VERSION "\n", stdout);
        line.exit_code = std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
        return line;
    }
    if (!files.empty()) {
        line.file = files.front();  // the name's bytes as given, never re-encoded
    }
    return line;
}

// Qt ends the program by abort() when no display can take the windows; this
// says so and exits 1 instead. Every other message goes on as before.
QtMessageHandler g_qt_messages = nullptr;
void on_start_message(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg) {
        std::fputs(mirador::app::command_line().no_display.c_str(), stderr);
        std::_Exit(1);
    }
    if (g_qt_messages != nullptr) g_qt_messages(type, context, message);
}

}  // namespace

int main(int argc, char* argv[])
{
    const CommandLine line = parse_command_line(argc, argv);
    if (line.exit_code) {
        return *line.exit_code;
    }
    int qt_argc = 1;
    char* qt_argv[] = {argv[0], nullptr};
    g_qt_messages = qInstallMessageHandler(on_start_message);
    QApplication app(qt_argc, qt_argv);
    qInstallMessageHandler(g_qt_messages);
    set_application_names();
    QGuiApplication::setDesktopFileName(kDesktopFileName);
    QTranslator spanish;
    mirador::ui::install_spanish_qt_texts(spanish);

    mirador::ui::QtUserDialogs dialogs;
    mirador::ui::Viewer viewer(dialogs, mirador::ui::locale_decimal_separator());
    if (line.file) {
        viewer.panel().open_after_start(*line.file);
    }
    viewer.show();
    return QApplication::exec();
}
