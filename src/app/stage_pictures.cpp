// SPDX-License-Identifier: MIT
#include "app/stage_pictures.h"

#include <utility>
#include <vector>

#include "app/stages_view.h"
#include "app/texts.h"
#include "core/failure.h"

namespace mirador::app {

namespace {

bool same_view(const StageView& a, const StageView& b)
{
    return a.azimuth == b.azimuth && a.elevation == b.elevation && a.zoom == b.zoom;
}

bool same_viewport(const DeviceViewport& a, const DeviceViewport& b)
{
    return a.x_min == b.x_min && a.x_max == b.x_max && a.y_min == b.y_min && a.y_max == b.y_max;
}

}  // namespace

ShownStepPicture stage_step_picture(const StepStage& stage, StageStep label_step, Projection projection,
                                    const ViewParams& observer, int width, int height, Language language)
{
    ShownStepPicture out;
    out.stage = stage;
    out.observer = observer;
    out.placed = place_labels(observer, stage.labels, height);
    std::vector<SvgLabel> labels;
    for (const PlacedLabel& l : out.placed) {
        labels.push_back({std::string(picture_label(l.kind, label_step, projection, language)), l.at});
    }
    out.picture = step_picture(width, height, stage_lines(observer, stage.segments, height), labels,
                               stage_legend(language));
    return out;
}

void SteadyObservers::form(const StagesView& stages, const StageView& view, DeviceViewport viewport)
{
    if (!stages.drawn()) throw Failure("the redraw ended before this step");
    if (trace_ == stages.shared_trace() && same_view(view_, view) && same_viewport(viewport_, viewport)) return;
    if (trace_ != stages.shared_trace()) move_.reset();
    observers_ = steady_step_cameras(stages.camera(), stages.model(), stages.trace(), view, viewport);
    trace_ = stages.shared_trace();
    view_ = view;
    viewport_ = viewport;
}

ViewParams SteadyObservers::of(const StagesView& stages, StageStep step, const StageView& view,
                               DeviceViewport viewport)
{
    form(stages, view, viewport);
    const std::optional<ViewParams>& kept = observers_[static_cast<std::size_t>(step)];
    if (kept) return *kept;
    // A step that cannot be drawn says why, as the one-step form does.
    return steady_step_camera(step, stages.camera(), stages.model(), stages.trace(), view, viewport);
}

ShownStepPicture SteadyObservers::picture(const StagesView& stages, StageStep step, const StageView& view,
                                          int width, int height, Language language)
{
    const ViewParams observer = of(stages, step, view, {0, width, 0, height});
    return stage_step_picture(stages.stage_of(step), step, stages.camera().projection, observer, width, height,
                              language);
}

std::optional<ShownStepPicture> SteadyObservers::frame(const StagesView& stages, StageStep from, StageStep to,
                                                       double t, const StageView& view, int width, int height)
{
    const DeviceViewport viewport{0, width, 0, height};
    const ViewParams a = of(stages, from, view, viewport);
    const ViewParams b = of(stages, to, view, viewport);
    if (!move_ || move_->from != from || move_->to != to) {
        move_.reset();
        move_ = Move{from, to, stages.stage_of(from), stages.stage_of(to)};
    }
    const std::optional<StepStage> between = between_steps(move_->a, move_->b, t);
    if (!between) return std::nullopt;
    return stage_step_picture(*between, t < 1 ? from : to, stages.camera().projection, between_observers(a, b, t),
                              width, height);
}

}  // namespace mirador::app
