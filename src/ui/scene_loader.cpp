// SPDX-License-Identifier: MIT
#include "ui/scene_loader.h"

#include <limits>

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include "core/open_scene.h"
#include "core/printable.h"
#include "ui/qt_user_dialogs.h"

namespace mirador::ui {

namespace {

// The progress bar's steps.
constexpr int kProgressSteps = 1000;
// How often the bar follows the load.
constexpr int kProgressTickMs = 100;

}  // namespace

SceneLoader::SceneLoader(const ViewerState& state, std::string path, std::string decimal_separator)
    : path_(std::move(path)), decimal_separator_(std::move(decimal_separator)), loaded_(state)
{
}

SceneLoader::~SceneLoader()
{
    cancel();
    wait();
}

void SceneLoader::start()
{
    worker_ = std::thread([this] { run(); });
}

void SceneLoader::run() noexcept
{
    try {
        texts_ = open_scene(loaded_, path_, decimal_separator_, &control_);
    } catch (...) {
        failure_ = std::current_exception();
    }
    done_.store(true);
    // Queued to the loader's thread; dropped if the loader is gone by then.
    QMetaObject::invokeMethod(this, [this] { emit finished(); }, Qt::QueuedConnection);
}

void SceneLoader::cancel() noexcept { control_.cancelled.store(true); }

bool SceneLoader::cancelled() const noexcept { return control_.cancelled.load(); }

bool SceneLoader::done() const noexcept { return done_.load(); }

void SceneLoader::wait()
{
    if (worker_.joinable()) worker_.join();
}

std::optional<double> SceneLoader::progress() const noexcept
{
    const std::uint64_t size = control_.size.load(std::memory_order_relaxed);
    if (size == 0) return std::nullopt;
    const std::uint64_t read = control_.bytes_read.load(std::memory_order_relaxed);
    return read >= size ? 1.0 : static_cast<double>(read) / static_cast<double>(size);
}

FieldTexts SceneLoader::commit(ViewerState& state)
{
    wait();
    if (cancelled()) throw SceneLoadCancelled();
    if (failure_) std::rethrow_exception(failure_);
    state = loaded_;
    return texts_;
}

std::optional<FieldTexts> open_scene_with_progress(QWidget* parent, ViewerState& state, const std::string& path,
                                                   std::string_view decimal_separator, int delay_ms)
{
    SceneLoader loader(state, path, std::string(decimal_separator));
    QEventLoop loop;
    QObject::connect(&loader, &SceneLoader::finished, &loop, &QEventLoop::quit);
    loader.start();

    // A short load passes as a blocking one would: the windows paint, and
    // what the user does meanwhile waits until it is over.
    QTimer delay;
    delay.setSingleShot(true);
    QObject::connect(&delay, &QTimer::timeout, &loop, &QEventLoop::quit);
    delay.start(delay_ms);
    if (!loader.done()) loop.exec(QEventLoop::ExcludeUserInputEvents);

    if (!loader.done()) {
        // The file's name as messages print it.
        const std::string base = path.substr(path.find_last_of('/') + 1);
        const QString name = QString::fromStdString(printable(base));
        QProgressDialog dialog(QStringLiteral("Abriendo %1...").arg(name), QStringLiteral("Cancelar"), 0,
                               kProgressSteps, parent);
        dialog.setObjectName(QStringLiteral("ProgressDialog1"));
        dialog.setWindowTitle(kApplicationTitle);
        dialog.setWindowModality(Qt::ApplicationModal);
        // Shown and closed here, never by the dialog's own timing.
        dialog.setMinimumDuration(std::numeric_limits<int>::max());
        dialog.setAutoClose(false);
        dialog.setAutoReset(false);
        QObject::connect(&dialog, &QProgressDialog::canceled, &loop, [&loader, &loop] {
            loader.cancel();
            loop.quit();
        });
        QTimer ticker;
        const auto follow = [&loader, &dialog] {
            const std::optional<double> done = loader.progress();
            // Without a size the bar only shows that the load is busy.
            if (!done) {
                dialog.setRange(0, 0);
            } else {
                dialog.setValue(static_cast<int>(*done * kProgressSteps));
            }
        };
        QObject::connect(&ticker, &QTimer::timeout, &dialog, follow);
        follow();
        ticker.start(kProgressTickMs);
        dialog.show();
        if (!loader.done() && !loader.cancelled()) loop.exec();
        ticker.stop();
        dialog.hide();
    }
    // Ended without an answer (the user cancelled, or the application is
    // quitting): the thread stops at its next refill.
    if (!loader.done()) loader.cancel();
    loader.wait();
    try {
        return loader.commit(state);
    } catch (const SceneLoadCancelled&) {
        return std::nullopt;
    }
}

}  // namespace mirador::ui
