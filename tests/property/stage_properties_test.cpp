// SPDX-License-Identifier: MIT
// The step pictures are never cut by their own observer, fitted to the step
// or steady over the steps of its scale: over generated cameras and models,
// and observers from several directions, every segment
// a step draws is wholly inside the observer's volume (the observer's
// clipper keeps each one unchanged) and every label is placed.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "canvas/step_picture.h"
#include "case_generator.h"
#include "recording_surface.h"
#include "viewing/stages.h"
#include "viewing/trace.h"

namespace mirador::property {
namespace {

// The default passed to replay_settings, which decides the first case and the number of cases run.
// Both tests in this file share it.
constexpr int kCases = 150;

// Tallies what draw_stage reports. An outcome other than Inside counts as cut, so a segment that
// is merely shortened fails the test just as one that vanishes does.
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

// Discards the lines, since the verdict comes from the observer. Its height of 300 matches the 300
// by 300 viewport the cameras below are built for.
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
        // The name is mixed into the seed, so this test and the label test draw from separate
        // generators even at the same index.
        Rng rng(case_seed(replay.seed, "stage-observer", i));
        // Remembered because it decides below which failures are tolerated: about one case in four
        // is degenerate and may fail at any step.
        const bool sensible = !one_in(rng, 4);
        Case c = sensible ? sensible_camera(rng, one_in(rng, 2)) : degenerate_case(rng);
        if (c.model.vertex_count == 0) fill_model(rng, c.params.vrp, c.model);
        SCOPED_TRACE(describe(c.params, c.client_height));
        testing::RecordingSurface surface(c.client_height);
        TraceRecorder recorder;
        try {
            // The recorder is what matters here, not the surface. If the redraw throws, the test
            // carries on with whatever trace was recorded up to then.
            redraw(c.params, c.model, surface, &recorder);
        } catch (const Failure&) {
        }
        // One fixed view and one drawn per case. Elements of a braced list are evaluated left to
        // right, so the two draws have a fixed order and a replayed case gets the same view.
        const StageView views[] = {kStepStageView,
                                   {static_cast<double>(uniform(rng, -180, 180)),
                                    static_cast<double>(uniform(rng, -89, 89)), 1}};
        // The steady observers all at once are those one by one.
        const auto all = steady_step_cameras(c.params, c.model, recorder.trace(), views[0], {0, 300, 0, 300});
        for (const StageStep step : stage_steps(c.params.projection)) {
            // Stays empty when the single call throws, so the comparison also demands that the
            // combined result has no camera for exactly those steps.
            std::optional<ViewParams> one;
            try {
                one = steady_step_camera(step, c.params, c.model, recorder.trace(), views[0], {0, 300, 0, 300});
            } catch (const Failure&) {
            }
            EXPECT_EQ(all[static_cast<std::size_t>(step)], one) << stage_step_row(step).key;
        }
        // Runs over every step number, whereas the loop above follows the list for the case's
        // projection.
        for (int k = 0; k < kStageStepCount; ++k) {
            const auto step = static_cast<StageStep>(k);
            SCOPED_TRACE(std::string(stage_step_row(step).key));
            StepStage stage;
            try {
                stage = step_stage(step, c.params, c.model, recorder.trace());
            } catch (const Failure&) {
                // A sensible camera may fail to give a stage only at the Canonical step. A
                // degenerate one may fail anywhere, and the step is then skipped.
                EXPECT_FALSE(sensible && step != StageStep::Canonical) << "a sensible camera's step failed";
                continue;
            }
            for (const StageView& view : views) {
                // False takes the observer fitted to this step's own stage, true the steady one.
                // With two views, a step gives up to four drawings.
                for (const bool steady : {false, true}) {
                    Outcomes outcomes;
                    Nothing target;
                    try {
                        const ViewParams observer =
                            steady ? steady_step_camera(step, c.params, c.model, recorder.trace(), view, {0, 300, 0, 300})
                                   : step_camera(stage, view, {0, 300, 0, 300});
                        draw_stage(observer, stage.segments, target, &outcomes);
                        EXPECT_EQ(place_labels(observer, stage.labels, 300).size(), stage.labels.size());
                    } catch (const Failure& f) {
                        EXPECT_FALSE(sensible) << f.what();
                        continue;
                    }
                    // Checked along with the cut count, because a segment that was never reported
                    // would otherwise leave that count at zero and pass unnoticed.
                    EXPECT_EQ(outcomes.edges, static_cast<int>(stage.segments.size())) << "steady " << steady;
                    EXPECT_EQ(outcomes.cut, 0) << "steady " << steady;
                    ++drawn;
                }
            }
            if (::testing::Test::HasFailure()) return;
        }
    }
    // Guards against a run that passes by skipping nearly everything: 150 cases need at least 151
    // completed drawings.
    EXPECT_GT(drawn, replay.case_count);
}

// The longest text of each label kind, English or Spanish, at any step.
constexpr const char* kLongestLabels[kLabelKindCount] = {"VRP", "ojo (PRP)", "u", "v", "n", "x", "y",
                                                         "z", "F: z = 0", "B: z = -1", "ventana"};

// Over generated cameras, each step through its steady observer at two
// sizes: every label has a box, inside the picture, clear of every other
// box and never on another label's point.
TEST(StageProperties, LabelBoxesAreDisjointAndInside)
{
    const Replay replay = replay_settings(kCases);
    int pictures = 0;
    for (int i = replay.first_case; i < replay.first_case + replay.case_count; ++i) {
        std::ostringstream name;
        name << "case " << i << " of seed 0x" << std::hex << replay.seed;
        SCOPED_TRACE(name.str());
        Rng rng(case_seed(replay.seed, "stage-labels", i));
        Case c = sensible_camera(rng, one_in(rng, 2));
        if (c.model.vertex_count == 0) fill_model(rng, c.params.vrp, c.model);
        SCOPED_TRACE(describe(c.params, c.client_height));
        testing::RecordingSurface surface(c.client_height);
        TraceRecorder recorder;
        try {
            redraw(c.params, c.model, surface, &recorder);
        } catch (const Failure&) {
            continue;
        }
        // The third number is 2.5 in about one case in three, so that label placement is also
        // tried with a value other than 1.
        const StageView view{static_cast<double>(uniform(rng, -180, 180)), static_cast<double>(uniform(rng, -60, 60)),
                             one_in(rng, 3) ? 2.5 : 1};
        for (const StageStep step : stage_steps(c.params.projection)) {
            SCOPED_TRACE(std::string(stage_step_row(step).key));
            for (const int side : {240, 600}) {
                const DeviceViewport viewport{0, side, 0, side};
                StepPicture picture;
                try {
                    const StepStage stage = step_stage(step, c.params, c.model, recorder.trace());
                    const ViewParams observer =
                        steady_step_camera(step, c.params, c.model, recorder.trace(), view, viewport);
                    std::vector<SvgLabel> labels;
                    for (const PlacedLabel& l : place_labels(observer, stage.labels, side)) {
                        // Keeps the placed point but swaps in the longest text of that kind, so
                        // the boxes are tested at their widest. The table is indexed by the kind's
                        // numeric value and must keep that order.
                        labels.push_back({kLongestLabels[static_cast<int>(l.kind)], l.at});
                    }
                    picture = step_picture(side, side, stage_lines(observer, stage.segments, side), labels, {});
                } catch (const Failure&) {
                    continue;
                }
                ++pictures;
                const std::vector<PictureLabel>& placed = picture.labels;
                for (std::size_t a = 0; a < placed.size(); ++a) {
                    const LabelBox& b = placed[a].box;
                    // An assertion rather than an expectation: it leaves the test at once, since
                    // the checks below mean nothing for a box without width.
                    ASSERT_GT(b.width, 0) << placed[a].text << " has no room at " << side;
                    // Touching the border is allowed: at side 240, a box with x 200 and width 40
                    // ends at 240 and passes.
                    EXPECT_TRUE(b.x >= 0 && b.y >= 0 && b.x + b.width <= side && b.y + b.height <= side)
                        << placed[a].text;
                    for (std::size_t k = 0; k < placed.size(); ++k) {
                        if (k == a) continue;
                        // Overlap is symmetric, so each pair is tested once. The point check below
                        // is not, so it runs for both orders.
                        if (k > a) {
                            EXPECT_FALSE(boxes_overlap(b, placed[k].box)) << placed[a].text << " on " << placed[k].text;
                        }
                        const Pixel p = placed[k].at;
                        // Labels that share a pixel are exempt, as a box may cover its own point.
                        if (p != placed[a].at) {
                            // The box is half-open: with x 10 and width 20 it covers columns 10 to
                            // 29, and a point at 30 is clear.
                            EXPECT_FALSE(p.x >= b.x && p.x < b.x + b.width && p.y >= b.y && p.y < b.y + b.height)
                                << placed[a].text << " covers the point of " << placed[k].text;
                        }
                    }
                }
                if (::testing::Test::HasFailure()) return;
            }
        }
    }
    EXPECT_GT(pictures, replay.case_count);
}

}  // namespace
}  // namespace mirador::property
