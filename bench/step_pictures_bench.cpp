// SPDX-License-Identifier: MIT
// What a step picture costs a face that follows every redraw, for the house
// and the 100-vertex, 100-edge grid: the step's own observer (step_camera),
// beside the steady observer of one step (steady_step_camera) and of every
// step at once (steady_step_cameras), and the labels' layout of one picture
// (step_picture) beside the lines it lays them out over (stage_lines).
#include <benchmark/benchmark.h>

#include "canvas/step_picture.h"
#include "model/scene_reader.h"
#include "model/wire_model.h"
#include "view_settings/fields.h"
#include "view_settings/fit.h"
#include "viewing/stages.h"
#include "viewing/trace.h"
#include "viewing/viewing.h"

#ifndef MIRADOR_EXAMPLES_DIR
// Fallback for a build that does not define the directory: a relative path, so the grid cases then
// depend on the directory the program is run from.
#define MIRADOR_EXAMPLES_DIR "examples"
#endif

namespace {

using namespace mirador;

// Discards the drawing: redraw() needs a surface, but here it runs only to fill the trace.
class NoSurface : public Surface {
public:
    void move_to(Pixel) override {}
    void line_to(Pixel) override {}
    // The same 400 as in the viewports that scene() gives the camera; change them together.
    std::int32_t client_height() const override { return 400; }
};

// The trace records a redraw of this very camera and model, so changing either one calls for a new
// trace.
struct Scene {
    ViewParams camera;
    WireModel model;
    Trace trace;
};

// Runs before each timed loop, so loading, fitting and the traced redraw stay out of the figures.
Scene scene(bool grid)
{
    Scene s;
    s.camera = initial_field_params({0, 400, 0, 400});
    if (grid) {
        load_scene_file(MIRADOR_EXAMPLES_DIR "/grid100.scene", s.model);
        // Replaces the initial camera, and has to follow the load because the box is computed from
        // the model; the house keeps the initial one.
        s.camera = fit_view_to_model(compute_bounding_box(s.model), {0, 400, 0, 400});
    } else {
        load_house_model(s.model);
    }
    NoSurface surface;
    TraceRecorder recorder;
    redraw(s.camera, s.model, surface, &recorder);
    s.trace = recorder.trace();
    return s;
}

// Its 360 is repeated as the picture size in the calls below.
constexpr DeviceViewport kPicture{0, 360, 0, 360};

void own_observer(benchmark::State& state, bool grid)
{
    const Scene s = scene(grid);
    for (auto _ : state) {
        // Built inside the loop because step_camera works from the stage, so the figure covers
        // both.
        const StepStage stage = step_stage(StageStep::Shear, s.camera, s.model, s.trace);
        benchmark::DoNotOptimize(step_camera(stage, kStepStageView, kPicture));
    }
}

void steady_observer(benchmark::State& state, bool grid)
{
    const Scene s = scene(grid);
    for (auto _ : state) {
        // The steady observer does not take this stage; building it here too leaves the observer
        // as the difference from own_observer.
        benchmark::DoNotOptimize(step_stage(StageStep::Shear, s.camera, s.model, s.trace));
        benchmark::DoNotOptimize(
            steady_step_camera(StageStep::Shear, s.camera, s.model, s.trace, kStepStageView, kPicture));
    }
}

void every_steady_observer(benchmark::State& state, bool grid)
{
    const Scene s = scene(grid);
    for (auto _ : state) {
        // No stage is built in this loop, unlike the two above.
        benchmark::DoNotOptimize(steady_step_cameras(s.camera, s.model, s.trace, kStepStageView, kPicture));
    }
}

void lines(benchmark::State& state, bool grid)
{
    const Scene s = scene(grid);
    const StepStage stage = step_stage(StageStep::Shear, s.camera, s.model, s.trace);
    const ViewParams observer = steady_step_camera(StageStep::Shear, s.camera, s.model, s.trace, kStepStageView, kPicture);
    for (auto _ : state) benchmark::DoNotOptimize(stage_lines(observer, stage.segments, 360));
}

void labelled_picture(benchmark::State& state, bool grid)
{
    const Scene s = scene(grid);
    const StepStage stage = step_stage(StageStep::Shear, s.camera, s.model, s.trace);
    const ViewParams observer = steady_step_camera(StageStep::Shear, s.camera, s.model, s.trace, kStepStageView, kPicture);
    const std::vector<StageLine> drawn = stage_lines(observer, stage.segments, 360);
    std::vector<SvgLabel> labels;
    // Each label gets the same text at its own place, so the layout's input varies only in number
    // and position.
    for (const PlacedLabel& l : place_labels(observer, stage.labels, 360)) labels.push_back({"ventana", l.at});
    // Lines and labels are ready beforehand; only the layout is timed.
    for (auto _ : state) benchmark::DoNotOptimize(step_picture(360, 360, drawn, labels, {}));
}

BENCHMARK_CAPTURE(own_observer, house, false);
BENCHMARK_CAPTURE(steady_observer, house, false);
BENCHMARK_CAPTURE(every_steady_observer, house, false);
BENCHMARK_CAPTURE(lines, house, false);
BENCHMARK_CAPTURE(labelled_picture, house, false);
BENCHMARK_CAPTURE(own_observer, grid100, true);
BENCHMARK_CAPTURE(steady_observer, grid100, true);
BENCHMARK_CAPTURE(every_steady_observer, grid100, true);
BENCHMARK_CAPTURE(lines, grid100, true);
BENCHMARK_CAPTURE(labelled_picture, grid100, true);

}  // namespace

BENCHMARK_MAIN();
