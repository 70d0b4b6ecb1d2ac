// SPDX-License-Identifier: MIT
// The step pictures of "Etapas" as both faces show and save them: a step
// seen through its steady observer (steady_step_camera), from the direction
// and at the zoom the user turned it to, laid out by step_picture with the
// viewer's labels and legend: the same lines, observer and label boxes as
// `mirador3d-render --stage STEP --observer A E Z --size WxH` draws for the
// same camera. A move between two neighbouring steps is seen through the
// observer between theirs (between_observers), so that it ends on the step's
// own picture.
//
// The steady observers of a redraw are formed once, for the steps that
// share the observer of the step asked for (a picture of one step forms
// no other step's stage), and kept while the redraw, the direction, the
// zoom and the picture's size stay: a face that follows every redraw forms
// them once a redraw, however many of its pictures show a step.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "canvas/step_picture.h"
#include "core/language.h"
#include "view_settings/view_params.h"
#include "viewing/stages.h"

namespace mirador::app {

class StagesView;

// A step picture as a face draws it: what it was seen through and its
// layout (lines, labels in their boxes, legend below the drawing).
struct ShownStepPicture {
    StepStage stage;  // what is drawn: a step, or a frame between two
    ViewParams observer;
    StepPicture picture;
    // The labelled points, each with its kind, in the order of
    // picture.labels.
    std::vector<PlacedLabel> placed;
};

// The layout of `stage` (a step of `projection`'s pipeline, or a frame
// between two) seen through `observer` on a width x height picture, its
// labels and legend in `language`: as the renderer lays out --stage.
// `label_step` names the labels (a frame's are those of the step it
// leaves). The labels are at least `least_font_size` pixels high (0: the
// picture's own size, as step_picture picks it).
[[nodiscard]] ShownStepPicture stage_step_picture(const StepStage& stage, StageStep label_step,
                                                  Projection projection, const ViewParams& observer, int width,
                                                  int height, Language language = Language::Spanish,
                                                  int least_font_size = 0);

// The steady observers of the redraw a StagesView shows, kept between calls
// for the last two views (a window's pictures may share one).
class SteadyObservers {
public:
    // The steady observer of `step`, seen from `view`, for a picture of
    // `viewport`. Throws Failure as steady_step_camera does (a step the
    // redraw did not reach, an observer that cannot hold the points).
    [[nodiscard]] ViewParams of(const StagesView& stages, StageStep step, const StageView& view,
                                DeviceViewport viewport);
    // The picture of `step` at width x height from `view`, as above, its
    // labels at least `least_font_size` pixels high.
    [[nodiscard]] ShownStepPicture picture(const StagesView& stages, StageStep step, const StageView& view,
                                           int width, int height, Language language = Language::Spanish,
                                           int least_font_size = 0);
    // A frame of the move from step `from` to step `to` (neighbours whose
    // stages correspond), `t` of the way; empty when they do not correspond.
    [[nodiscard]] std::optional<ShownStepPicture> frame(const StagesView& stages, StageStep from, StageStep to,
                                                        double t, const StageView& view, int width, int height,
                                                        int least_font_size = 0);
    // Forgets what it keeps (the next call forms every observer again).
    void forget() { trace_.reset(); }

private:
    using Observers = std::array<std::optional<ViewParams>, kStageStepCount>;
    // The observers kept for `view` and `viewport`, those of `step`'s
    // steady steps formed (with `stage`, when given, as step's stage).
    const Observers& form(const StagesView& stages, StageStep step, const StageView& view, DeviceViewport viewport,
                          const StepStage* stage = nullptr);
    ViewParams of(const StagesView& stages, StageStep step, const StageView& view, DeviceViewport viewport,
                  const StepStage* stage);

    std::shared_ptr<const Trace> trace_;  // the redraw the observers are of
    // The observers of the last two views asked for (the window's two
    // pictures), the last first.
    struct Kept {
        StageView view;
        DeviceViewport viewport;
        Observers observers;
        std::array<bool, kStageStepCount> formed{};  // by step: its steady steps' observers formed
    };
    std::array<std::optional<Kept>, 2> kept_;
    // The two ends of the move whose frames are asked for.
    struct Move {
        StageStep from;
        StageStep to;
        StepStage a;
        StepStage b;
    };
    std::optional<Move> move_;
};

}  // namespace mirador::app
