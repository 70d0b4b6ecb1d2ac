// SPDX-License-Identifier: MIT
// The step pictures are never cut by their own observer: over generated
// cameras and models, and observers from several directions, every segment
// a step draws is wholly inside the observer's volume (the observer's
// clipper keeps each one unchanged) and every label is placed.
#include <gtest/gtest.h>

#include <sstream>

#include "case_generator.h"
#include "recording_surface.h"
#include "viewing/stages.h"
#include "viewing/trace.h"

namespace mirador::property {
namespace {

constexpr int kCases = 150;

class Outcomes : public DrawingObserver {
public:
    void edge(const EdgeOutcome& e) override
    {
        ++edges;
        if (e.fate != EdgeFate::Inside) ++cut;
    }
    int edges = 0;
    int cut = 0;
};

class Nothing : public StageTarget {
public:
    void stage_line(SegmentKind, std::int32_t, Pixel, Pixel) override {}
    std::int32_t client_height() const override { return 300; }
};

TEST(StageProperties, NoStepIsCutByItsObserver)
{
    const Replay replay = replay_settings(kCases);
    int drawn = 0;
    for (int i = replay.first_case; i < replay.first_case + replay.case_count; ++i) {
        std::ostringstream name;
        name << "case " << i << " of seed 0x" << std::hex << replay.seed;
        SCOPED_TRACE(name.str());
        Rng rng(case_seed(replay.seed, "stage-observer", i));
        const bool sensible = !one_in(rng, 4);
        Case c = sensible ? sensible_camera(rng, one_in(rng, 2)) : degenerate_case(rng);
        if (c.model.vertex_count == 0) fill_model(rng, c.params.vrp, c.model);
        SCOPED_TRACE(describe(c.params, c.client_height));
        testing::RecordingSurface surface(c.client_height);
        TraceRecorder recorder;
        try {
            redraw(c.params, c.model, surface, &recorder);
        } catch (const Failure&) {
        }
        const StageView views[] = {kStepStageView,
                                   {static_cast<double>(uniform(rng, -180, 180)),
                                    static_cast<double>(uniform(rng, -89, 89)), 1}};
        for (int k = 0; k < kStageStepCount; ++k) {
            const auto step = static_cast<StageStep>(k);
            SCOPED_TRACE(std::string(stage_step_row(step).key));
            StepStage stage;
            try {
                stage = step_stage(step, c.params, c.model, recorder.trace());
            } catch (const Failure&) {
                EXPECT_FALSE(sensible && step != StageStep::Canonical) << "a sensible camera's step failed";
                continue;
            }
            for (const StageView& view : views) {
                Outcomes outcomes;
                Nothing target;
                try {
                    const ViewParams observer = step_camera(stage, view, {0, 300, 0, 300});
                    draw_stage(observer, stage.segments, target, &outcomes);
                    EXPECT_EQ(place_labels(observer, stage.labels, 300).size(), stage.labels.size());
                } catch (const Failure& f) {
                    EXPECT_FALSE(sensible) << f.what();
                    continue;
                }
                EXPECT_EQ(outcomes.edges, static_cast<int>(stage.segments.size()));
                EXPECT_EQ(outcomes.cut, 0);
                ++drawn;
            }
            if (::testing::Test::HasFailure()) return;
        }
    }
    EXPECT_GT(drawn, replay.case_count);
}

}  // namespace
}  // namespace mirador::property
