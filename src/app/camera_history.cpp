// SPDX-License-Identifier: MIT
#include "app/camera_history.h"

#include <utility>

namespace mirador::app {

void CameraHistory::step_from(CameraTexts before)
{
    if (undo_.size() == kLimit) undo_.pop_front();
    undo_.push_back(std::move(before));
    redo_.clear();
}

void CameraHistory::drew(const FieldTexts& texts, Projection projection)
{
    // Compared where it stands: a redraw of the camera drawn last copies
    // nothing, and a new step moves the one before into the history.
    if (current_.texts == texts && current_.projection == projection) return;
    if (!gesture_) step_from(std::move(current_));
    current_.texts = texts;
    current_.projection = projection;
}

void CameraHistory::begin_gesture()
{
    if (!gesture_) gesture_ = current_;
}

void CameraHistory::end_gesture()
{
    if (!gesture_) return;
    const CameraTexts before = std::move(*gesture_);
    gesture_.reset();
    if (before != current_) step_from(before);
}

std::optional<CameraTexts> CameraHistory::undo()
{
    end_gesture();
    if (undo_.empty()) return std::nullopt;
    redo_.push_back(std::move(current_));
    current_ = std::move(undo_.back());
    undo_.pop_back();
    return current_;
}

std::optional<CameraTexts> CameraHistory::redo()
{
    end_gesture();
    if (redo_.empty()) return std::nullopt;
    undo_.push_back(std::move(current_));
    current_ = std::move(redo_.back());
    redo_.pop_back();
    return current_;
}

}  // namespace mirador::app
