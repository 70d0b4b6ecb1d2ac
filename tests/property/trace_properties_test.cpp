// SPDX-License-Identifier: MIT
// The trace agrees with the drawing on generated cameras and models: the
// same calls with and without an observer, the trace's pixels are exactly
// the drawn segments, and a fault that ends the drawing ends the trace.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

#include "case_generator.h"
#include "recording_surface.h"
#include "geometry/numeric.h"
#include "viewing/stages.h"
#include "viewing/trace.h"

namespace mirador::property {
namespace {

constexpr int kCases = 2000;

void check(const Case& c)
{
    SCOPED_TRACE(describe(c.params, c.client_height));
    testing::RecordingSurface plain(c.client_height);
    std::optional<std::string> plain_fault;
    try {
        redraw(c.params, c.model, plain);
    } catch (const FloatFault& f) {
        plain_fault = f.what();
    }
    testing::RecordingSurface observed(c.client_height);
    TraceRecorder recorder;
    std::optional<std::string> observed_fault;
    try {
        redraw(c.params, c.model, observed, &recorder);
    } catch (const FloatFault& f) {
        observed_fault = f.what();
    }
    ASSERT_EQ(observed.calls(), plain.calls());
    ASSERT_EQ(observed_fault, plain_fault);
    const Trace& t = recorder.trace();
    ASSERT_EQ(t.fault.has_value(), plain_fault.has_value());
    if (t.fault) {
        EXPECT_EQ(t.fault->message, *plain_fault);
    }

    std::size_t call = 0;
    for (const TracedEdge& e : t.edges) {
        if (!e.from_pixel) continue;
        ASSERT_LT(call + 1, plain.calls().size());
        EXPECT_EQ(*e.from_pixel, plain.calls()[call].at);
        EXPECT_EQ(*e.to_pixel, plain.calls()[call + 1].at);
        EXPECT_TRUE(e.outcome.fate == EdgeFate::Inside || e.outcome.fate == EdgeFate::Clipped);
        call += 2;
    }
    // A fault between an edge's clip and its pixels leaves that edge drawn
    // nowhere: every call is a traced segment.
    EXPECT_EQ(call, plain.calls().size());
}

TEST(TraceProperties, TracePixelsAreTheDrawnSegments)
{
    const Replay replay = replay_settings(kCases);
    for (int i = replay.first_case; i < replay.first_case + replay.case_count; ++i) {
        std::ostringstream name;
        name << "case " << i << " of seed 0x" << std::hex << replay.seed;
        SCOPED_TRACE(name.str());
        Rng rng(case_seed(replay.seed, "trace-pixels", i));
        Case c = one_in(rng, 4) ? degenerate_case(rng) : sensible_camera(rng, one_in(rng, 2));
        if (c.model.vertex_count == 0) fill_model(rng, c.params.vrp, c.model);
        check(c);
        if (::testing::Test::HasFailure()) return;
    }
}

}  // namespace
}  // namespace mirador::property
