// SPDX-License-Identifier: MIT
#include "ui/scene_loader.h"

#include <limits>

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>

#include "app/texts.h"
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

// What the thread works on; it keeps its own share.
struct SceneLoader::Job {
    std::string path;
    std::string decimal_separator;
    ViewerState loaded;
    SceneLoadControl control;
    std::optional<FieldTexts> texts;
    std::exception_ptr failure;
    std::atomic<bool> done{false};
    QPointer<SceneLoader> owner;  // read in the owner's thread only
};

SceneLoader::SceneLoader(const ViewerState& state, std::string path, std::string decimal_separator)
    : job_(std::make_shared<Job>())
{
    job_->path = std::move(path);
    job_->decimal_separator = std::move(decimal_separator);
    job_->loaded = state;
    job_->owner = this;
}

SceneLoader::~SceneLoader()
{
    cancel();
    if (!worker_.joinable()) return;
    if (done()) {
        worker_.join();
    } else {
        worker_.detach();
    }
}

void SceneLoader::start()
{
    worker_ = std::thread([job = job_] {
        try {
            job->texts = open_scene(job->loaded, job->path, job->decimal_separator, &job->control);
        } catch (...) {
            job->failure = std::current_exception();
        }
        job->done.store(true);
        // Told in the application's thread, to the loader if it is still there.
        if (QCoreApplication* app = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(
                app,
                [weak = std::weak_ptr<Job>(job)] {
                    if (const std::shared_ptr<Job> j = weak.lock(); j && j->owner) emit j->owner->finished();
                },
                Qt::QueuedConnection);
        }
    });
}

void SceneLoader::cancel() noexcept { job_->control.cancelled.store(true); }

bool SceneLoader::cancelled() const noexcept { return job_->control.cancelled.load(); }

bool SceneLoader::done() const noexcept { return job_->done.load(); }

std::optional<double> SceneLoader::progress() const noexcept
{
    const std::uint64_t size = job_->control.size.load(std::memory_order_relaxed);
    if (size == 0) return std::nullopt;
    const std::uint64_t read = job_->control.bytes_read.load(std::memory_order_relaxed);
    return read >= size ? 1.0 : static_cast<double>(read) / static_cast<double>(size);
}

std::optional<FieldTexts> SceneLoader::commit(ViewerState& state)
{
    if (cancelled() || !done()) throw SceneLoadCancelled();
    if (worker_.joinable()) worker_.join();
    if (job_->failure) std::rethrow_exception(job_->failure);
    state = job_->loaded;
    return job_->texts;
}

OpenOutcome open_scene_with_progress(QWidget* parent, ViewerState& state, const std::string& path,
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
        QProgressDialog dialog(QString::fromStdString(app::opening_file(printable(base))),
                               QString::fromStdString(app::cancel_caption()), 0, kProgressSteps, parent);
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
    // quitting): the commit refuses an unfinished load, and the loader's end
    // stops the thread at its next refill, or lets it go.
    try {
        return {false, loader.commit(state)};
    } catch (const SceneLoadCancelled&) {
        return {true, std::nullopt};
    }
}

}  // namespace mirador::ui
