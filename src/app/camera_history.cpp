// SPDX-License-Identifier: MIT
#include "app/camera_history.h"

#include <utility>

namespace mirador::app {

void CameraHistory::step_from(const CameraTexts& before)
{
    if (undo_.size() == kLimit) undo_.pop_front();
    undo_.push_back(before);
    redo_.clear();
}

void CameraHistory::drew(const CameraTexts& drawn)
{
    if (drawn == current_) return;
    if (!gesture_) step_from(current_);
    current_ = drawn;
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
