// SPDX-License-Identifier: MIT
// Opening a scene file off the event loop. The load and the fit run on a
// thread of their own, on a copy of the viewer's state, and reach the state
// only once they have succeeded; meanwhile the windows go on painting. A load
// that takes longer than kProgressDelayMs shows a progress dialog with
// "Cancelar"; cancelling leaves the model, the camera and the fields exactly
// as they were.
#pragma once

#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include <QObject>

#include "model/scene_reader.h"
#include "view_settings/fields.h"
#include "core/viewer_state.h"

class QWidget;

namespace mirador::ui {

// How long a load runs before its progress dialog appears.
inline constexpr int kProgressDelayMs = 500;

// One open of a scene file on a thread of its own. The thread works on a job
// it shares with the loader, so that a loader given up while the thread is
// still held in a read (a stalled network file system) returns at once; the
// thread then ends on its own, and its result is dropped.
class SceneLoader : public QObject {
    Q_OBJECT

public:
    // Copies `state` (the load starts from its model, and fits on its
    // viewport); start() begins.
    SceneLoader(const ViewerState& state, std::string path, std::string decimal_separator);
    // Cancels a load still running and lets its thread go.
    ~SceneLoader() override;
    SceneLoader(const SceneLoader&) = delete;
    SceneLoader& operator=(const SceneLoader&) = delete;

    void start();
    // Asks the load to stop; it does at its next refill.
    void cancel() noexcept;
    [[nodiscard]] bool cancelled() const noexcept;
    // True once the thread has finished, whatever the outcome.
    [[nodiscard]] bool done() const noexcept;
    // How much of the file has been read, 0 to 1; nothing where its size is
    // unknown.
    [[nodiscard]] std::optional<double> progress() const noexcept;

    // Once done: commits the loaded model, its box and the fitted camera to
    // `state` and returns what open_scene() returns (the fields' texts, or
    // none for a model without vertices), or throws the load's failure
    // (SceneLoadCancelled after cancel(), or before the load is done),
    // leaving `state` as it was.
    std::optional<FieldTexts> commit(ViewerState& state);

signals:
    // In the loader's own thread, once the load's thread has finished.
    void finished();

private:
    struct Job;
    std::shared_ptr<Job> job_;
    std::thread worker_;
};

// How an open that did not fail ended: cancelled (and nothing changed), or
// opened with what open_scene() returns.
struct OpenOutcome {
    bool cancelled = false;
    std::optional<FieldTexts> texts;
};

// Opens `path` as open_scene() does, through a SceneLoader, with the progress
// dialog over `parent` once the load has run for `delay_ms`; the dialog is
// modal, so that no other command runs meanwhile. Throws the load's failure.
OpenOutcome open_scene_with_progress(QWidget* parent, ViewerState& state,
                                                   const std::string& path,
                                                   std::string_view decimal_separator,
                                                   int delay_ms = kProgressDelayMs);

}  // namespace mirador::ui
