// SPDX-License-Identifier: MIT
// What the end-to-end tests share: a private Xvfb display driven with
// xdotool and captured with ImageMagick's import, checks that print as they
// go, and a pixel comparison.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

namespace mirador::testing {

inline int failures = 0;

inline void check(bool ok, const char* what)
{
    std::printf("%s: %s\n", ok ? "ok  " : "FAIL", what);
    std::fflush(stdout);
    if (!ok) {
        ++failures;
    }
}

inline bool wait_until(const std::function<bool()>& condition, int timeout_ms = 30000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeout_ms) {
            return false;
        }
        QThread::msleep(100);
    }
    return true;
}

class XvfbSession {
public:
    // A screen of `screen` pixels and depth, such as "800x600x24".
    explicit XvfbSession(QString screen = QStringLiteral("800x600x24")) : screen_(std::move(screen)) {}
    ~XvfbSession()
    {
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            server_.waitForFinished(5000);
        }
    }

    // Starts Xvfb on a free display number that it picks itself.
    bool start()
    {
        int fds[2];
        if (pipe(fds) != 0) {
            return false;
        }
        server_.start(QStringLiteral("Xvfb"),
                      {QStringLiteral("-displayfd"), QString::number(fds[1]),
                       QStringLiteral("-screen"), QStringLiteral("0"),
                       screen_, QStringLiteral("-nolisten"),
                       QStringLiteral("tcp"), QStringLiteral("-noreset")});
        close(fds[1]);
        std::string number;
        pollfd reader{fds[0], POLLIN, 0};
        while (poll(&reader, 1, 30000) > 0) {
            char c = 0;
            if (read(fds[0], &c, 1) != 1 || c == '\n') {
                break;
            }
            number += c;
        }
        close(fds[0]);
        if (number.empty()) {
            return false;
        }
        name_ = QStringLiteral(":") + QString::fromStdString(number);
        return true;
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), name_);
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        return env;
    }

    QString run(const QString& program, const QStringList& args) const
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(program, args);
        p.waitForFinished(30000);
        return QString::fromLocal8Bit(p.readAllStandardOutput());
    }

    void xdotool(const QStringList& args) const { run(QStringLiteral("xdotool"), args); }
    void click(QPoint at) const
    {
        xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    }
    void type(const QString& text) const { xdotool({"type", "--delay", "30", text}); }
    void key(const QString& keys) const { xdotool({"key", keys}); }

    QStringList visible_windows(const QString& name_pattern) const
    {
        return run(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", name_pattern})
            .split(u'\n', Qt::SkipEmptyParts);
    }

    QImage screenshot(const QString& path) const
    {
        run(QStringLiteral("import"), {"-window", "root", path});
        return QImage(path).convertToFormat(QImage::Format_RGB32);
    }

    // The frame of window `id` on the screen, as the window manager reports
    // it; an empty rectangle when the window is not there.
    QRect window_frame(const QString& id) const
    {
        const QString out = run(QStringLiteral("xdotool"), {"getwindowgeometry", "--shell", id});
        int x = 0, y = 0, w = 0, h = 0;
        for (const QString& line : out.split(u'\n', Qt::SkipEmptyParts)) {
            const QString value = line.section(u'=', 1);
            if (line.startsWith(QStringLiteral("X="))) x = value.toInt();
            if (line.startsWith(QStringLiteral("Y="))) y = value.toInt();
            if (line.startsWith(QStringLiteral("WIDTH="))) w = value.toInt();
            if (line.startsWith(QStringLiteral("HEIGHT="))) h = value.toInt();
        }
        return QRect(x, y, w, h);
    }

private:
    QString screen_;
    QProcess server_;
    QString name_;
};

// What CTest reads as a skipped test.
inline constexpr int kSkipped = 77;

// Starts `display` once every tool of `tools` is installed. False, with the
// reason printed, when a tool is missing or the server did not start: the
// test is then skipped.
inline bool start_with_tools(XvfbSession& display, std::initializer_list<const char*> tools)
{
    for (const char* tool : tools) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::printf("skipped: %s is not installed\n", tool);
            return false;
        }
    }
    if (!display.start()) {
        std::printf("skipped: Xvfb did not start\n");
        return false;
    }
    return true;
}

// openbox managing `display`, with its settings in a home of its own; ends
// when it goes out of scope.
class WindowManager {
public:
    explicit WindowManager(const XvfbSession& display)
    {
        const QProcessEnvironment env = display.environment();
        QProcessEnvironment wm_env = env;
        wm_env.insert(QStringLiteral("HOME"), home_.path());
        wm_env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
        process_.setProcessEnvironment(wm_env);
        process_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        check(process_.waitForStarted(10000), "openbox starts");
        // xdotool reads the current desktop from the window manager, and says
        // so on its error output while there is none.
        check(wait_until([&] {
                  QProcess query;
                  query.setProcessEnvironment(env);
                  query.start(QStringLiteral("xdotool"), {QStringLiteral("get_desktop")});
                  return query.waitForFinished(10000) && query.exitCode() == 0 &&
                         query.readAllStandardError().isEmpty();
              }, 10000),
              "openbox manages the display");
    }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    ~WindowManager()
    {
        process_.terminate();
        process_.waitForFinished(5000);
    }

private:
    QTemporaryDir home_;
    QProcess process_;
};

// Pixel by pixel, ignoring what a format keeps in the unused alpha byte.
inline bool same_pixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace mirador::testing
