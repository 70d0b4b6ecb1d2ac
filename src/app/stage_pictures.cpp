// SPDX-License-Identifier: MIT
#include "app/stage_pictures.h"

#include <utility>
#include <vector>

#include "app/stages_view.h"
#include "app/texts.h"
#include "core/failure.h"

namespace mirador::app {

namespace {

// Turns a step's stage into a labelled picture seen by an observer, and keeps the observers so
// that redrawing the same view does not work them out again. picture and frame both get their
// observers through of, which relies on form; form holds the last two views and forgets them, with
// the stages of a running move, when the trace changes. stage_step_picture then places the lines
// and labels for the observer it is given.
bool same_view(const StageView& a, const StageView& b)
{
    return a.azimuth == b.azimuth && a.elevation == b.elevation && a.zoom == b.zoom;
}

// Compared exactly, as the views are: a viewport that differs at all has its observers formed
// anew.
bool same_viewport(const DeviceViewport& a, const DeviceViewport& b)
{
    return a.x_min == b.x_min && a.x_max == b.x_max && a.y_min == b.y_min && a.y_max == b.y_max;
}

}  // namespace

ShownStepPicture stage_step_picture(const StepStage& stage, StageStep label_step, Projection projection,
                                    const ViewParams& observer, int width, int height, Language language,
                                    int least_font_size)
{
    ShownStepPicture out;
    out.stage = stage;
    out.observer = observer;
    // Labels and lines are placed with the same observer and height, which keeps each label at its
    // place in the drawing.
    out.placed = place_labels(observer, stage.labels, height);
    std::vector<SvgLabel> labels;
    for (const PlacedLabel& l : out.placed) {
        labels.push_back({std::string(picture_label(l.kind, label_step, projection, language)), l.at});
    }
    out.picture = step_picture(width, height, stage_lines(observer, stage.segments, height), labels,
                               stage_legend(language), least_font_size);
    return out;
}

// The result refers into kept_[0], which a later call may swap or replace, so callers copy what
// they need before calling again.
const SteadyObservers::Observers& SteadyObservers::form(const StagesView& stages, StageStep step,
                                                       const StageView& view, DeviceViewport viewport,
                                                       const StepStage* stage)
{
    if (!stages.drawn()) throw Failure("the redraw ended before this step");
    if (trace_ != stages.shared_trace()) {
        kept_ = {};
        move_.reset();
        trace_ = stages.shared_trace();
    }
    // kept_.size() stands for "not found".
    std::size_t at = kept_.size();
    for (std::size_t i = 0; i < kept_.size(); ++i) {
        if (kept_[i] && same_view(kept_[i]->view, view) && same_viewport(kept_[i]->viewport, viewport)) at = i;
    }
    if (at == kept_.size()) {
        // The view used last is at the front, and a new one pushes out the other: after A, B and C
        // the slots hold C and B. Had A been used again before C, they would hold C and A.
        kept_[1] = std::move(kept_[0]);
        kept_[0] = Kept{view, viewport, {}, {}};
    } else if (at != 0) {
        std::swap(kept_[0], kept_[at]);
    }
    Kept& kept = *kept_[0];
    const auto index = static_cast<std::size_t>(step);
    if (!kept.formed[index]) {
        // One computation serves each step that steady_steps names, and all of them are marked as
        // formed. A step left without an observer is marked too, so it is not tried again here; of
        // then asks for it alone.
        const Observers formed =
            stage != nullptr
                ? steady_step_cameras(step, *stage, stages.camera(), stages.model(), stages.trace(), view, viewport)
                : steady_step_cameras(step, stages.camera(), stages.model(), stages.trace(), view, viewport);
        for (const StageStep s : steady_steps(step, stages.camera().projection)) {
            kept.observers[static_cast<std::size_t>(s)] = formed[static_cast<std::size_t>(s)];
            kept.formed[static_cast<std::size_t>(s)] = true;
        }
        kept.formed[index] = true;
    }
    return kept.observers;
}

ViewParams SteadyObservers::of(const StagesView& stages, StageStep step, const StageView& view,
                               DeviceViewport viewport)
{
    return of(stages, step, view, viewport, nullptr);
}

ViewParams SteadyObservers::of(const StagesView& stages, StageStep step, const StageView& view,
                               DeviceViewport viewport, const StepStage* stage)
{
    const std::optional<ViewParams>& kept = form(stages, step, view, viewport, stage)[static_cast<std::size_t>(step)];
    if (kept) return *kept;
    // A step that cannot be drawn says why, as the one-step form does.
    return steady_step_camera(step, stages.camera(), stages.model(), stages.trace(), view, viewport);
}

ShownStepPicture SteadyObservers::picture(const StagesView& stages, StageStep step, const StageView& view,
                                          int width, int height, Language language, int least_font_size)
{
    // The step's stage, formed once for its observer and its picture (it
    // throws as the observer would for a step the redraw did not reach).
    const StepStage stage = stages.stage_of(step);
    // For the same size this is the viewport frame uses, so both share the kept observers.
    const ViewParams observer = of(stages, step, view, {0, width, 0, height}, &stage);
    return stage_step_picture(stage, step, stages.camera().projection, observer, width, height, language,
                              least_font_size);
}

std::optional<ShownStepPicture> SteadyObservers::frame(const StagesView& stages, StageStep from, StageStep to,
                                                       double t, const StageView& view, int width, int height,
                                                       int least_font_size)
{
    const DeviceViewport viewport{0, width, 0, height};
    // Must come before the test of move_: through form it resets move_ when the trace has changed,
    // and stages of an earlier redraw would otherwise be reused.
    const ViewParams a = of(stages, from, view, viewport);
    const ViewParams b = of(stages, to, view, viewport);
    if (!move_ || move_->from != from || move_->to != to) {
        move_.reset();
        // Both stages are kept for the whole move, so later frames only work out what lies between
        // them.
        move_ = Move{from, to, stages.stage_of(from), stages.stage_of(to)};
    }
    const std::optional<StepStage> between = between_steps(move_->a, move_->b, t);
    if (!between) return std::nullopt;
    // The labels keep the wording of `from` until t reaches 1: at 0.99 they are still those of
    // `from`.
    return stage_step_picture(*between, t < 1 ? from : to, stages.camera().projection, between_observers(a, b, t),
                              width, height, Language::Spanish, least_font_size);
}

}  // namespace mirador::app
