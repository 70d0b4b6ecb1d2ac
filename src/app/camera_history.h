// SPDX-License-Identifier: MIT
// "Deshacer" and "Rehacer" over the cameras the viewer drew: each entry is
// the eighteen texts and the projection, exactly as the fields held them, so
// that undoing brings back the very texts before. A gesture (a whole drag)
// is one step however many cameras it drew.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

#include "view_settings/fields.h"
#include "view_settings/view_params.h"

namespace mirador::app {

struct CameraTexts {
    FieldTexts texts;
    Projection projection = Projection::Perspective;
    friend bool operator==(const CameraTexts&, const CameraTexts&) = default;
};

class CameraHistory {
public:
    // At most this many steps are kept; the oldest go first.
    static constexpr std::size_t kLimit = 1000;

    explicit CameraHistory(CameraTexts start) : current_(std::move(start)) {}

    // The camera drawn last.
    [[nodiscard]] const CameraTexts& current() const { return current_; }

    // The viewer drew `drawn`: a step, unless it is the camera drawn last or
    // a gesture is under way. A new step forgets what could be redone.
    void drew(const CameraTexts& drawn) { drew(drawn.texts, drawn.projection); }
    void drew(const FieldTexts& texts, Projection projection);

    // A gesture begins: the cameras it draws are one step, from the camera
    // drawn before it to the last one it draws.
    void begin_gesture();
    void end_gesture();
    [[nodiscard]] bool in_gesture() const { return gesture_.has_value(); }

    [[nodiscard]] bool can_undo() const { return !undo_.empty(); }
    [[nodiscard]] bool can_redo() const { return !redo_.empty(); }

    // The camera to bring back, which becomes the current one; nothing when
    // there is none.
    std::optional<CameraTexts> undo();
    std::optional<CameraTexts> redo();

private:
    void step_from(CameraTexts before);

    CameraTexts current_;
    std::optional<CameraTexts> gesture_;  // the camera before the gesture
    // The oldest step goes at the front once the limit is reached: a deque,
    // so that a redraw then does not move the thousand steps behind it.
    std::deque<CameraTexts> undo_;
    std::vector<CameraTexts> redo_;
};

}  // namespace mirador::app
