// SPDX-License-Identifier: MIT
// Properties of the whole drawing pipeline over thousands of generated
// cameras and models. A failure names the run's seed and the case's index;
// see case_generator.h for replaying one case alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "case_generator.h"
#include "recording_surface.h"
#include "geometry/numeric.h"
#include "viewing/clipper.h"
#include "viewing/drawing.h"
#include "viewing/viewing.h"

namespace mirador::property
{
namespace
{

constexpr int kCases = 4000;

// Runs `body` on `kCases` generated cases of `property`, each with its own
// generator, and stops at the first case that fails.
void for_each_case(const std::string& property, const std::function<void(Rng&)>& body)
{
    const Replay replay = replay_settings(kCases);
    for (int i = replay.first_case; i < replay.first_case + replay.case_count; ++i) {
        std::ostringstream trace;
        trace << property << ": case " << i << " of seed 0x" << std::hex << replay.seed
              << " (replay with MIRADOR_PROPERTY_SEED=0x" << replay.seed << std::dec
              << " MIRADOR_PROPERTY_CASE=" << i << ")";
        SCOPED_TRACE(trace.str());
        Rng rng(case_seed(replay.seed, property, i));
        try {
            body(rng);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "unexpected exception: " << e.what();
        }
        if (::testing::Test::HasFailure()) return;
    }
}

// What one redraw did: its calls on the surface, and the fault that ended
// it, if any.
struct Outcome {
    std::vector<testing::RecordingSurface::Call> calls;
    std::optional<FaultKind> fault;
    std::string message;
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

Outcome draw(const Case& c)
{
    testing::RecordingSurface surface(c.client_height);
    Outcome out;
    try {
        redraw(c.params, c.model, surface);
    } catch (const FloatFault& fault) {
        out.fault = fault.kind();
        out.message = fault.what();
    }
    out.calls = surface.calls();
    return out;
}

// The three messages, as the error box shows them without the full stop.
::testing::AssertionResult is_known_fault(FaultKind kind, const std::string& message)
{
    const char* expected = kind == FaultKind::InvalidOperation ? "Invalid floating point operation"
                           : kind == FaultKind::DivisionByZero ? "Floating point division by zero"
                           : kind == FaultKind::Overflow       ? "Floating point overflow"
                                                               : nullptr;
    if (expected == nullptr) return ::testing::AssertionFailure() << "unknown fault kind";
    if (message != expected) {
        return ::testing::AssertionFailure()
               << "message \"" << message << "\" instead of \"" << expected << '"';
    }
    return ::testing::AssertionSuccess();
}

// Every stored number of a parameter set or a model, bit for bit, so that a
// change from +0 to -0 counts as a change.
std::vector<std::uint64_t> bits_of(const ViewParams& p)
{
    std::vector<std::uint64_t> bits;
    ViewParams copy = p;
    for (const FieldDescriptor& field : kFields)
        bits.push_back(std::bit_cast<std::uint64_t>(field.value(copy)));
    for (const std::int32_t edge :
         {p.viewport.x_min, p.viewport.x_max, p.viewport.y_min, p.viewport.y_max})
        bits.push_back(std::bit_cast<std::uint32_t>(edge));
    bits.push_back(p.projection == Projection::Parallel ? 1 : 0);
    return bits;
}

std::vector<std::uint64_t> bits_of(const WireModel& m)
{
    std::vector<std::uint64_t> bits;
    for (const Vec4& v : m.vertices) {
        for (const double c : {v.x, v.y, v.z, v.w})
            bits.push_back(std::bit_cast<std::uint64_t>(c));
    }
    bits.push_back(std::bit_cast<std::uint32_t>(m.vertex_count));
    bits.push_back(std::bit_cast<std::uint32_t>(m.edge_count));
    for (const Edge& e : m.edges)
        bits.push_back(std::uint64_t(e.from) << 8 | e.to);
    return bits;
}

bool finite(const Vec4& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

::testing::AssertionResult all_finite(const ViewParams& p, const WireModel& m)
{
    const std::vector<std::uint64_t> bits = bits_of(p);
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        if (!std::isfinite(std::bit_cast<double>(bits[i]))) {
            return ::testing::AssertionFailure() << "parameter number " << i << " is not finite";
        }
    }
    for (std::size_t i = 0; i < m.vertices.size(); ++i) {
        if (!finite(m.vertices[i]))
            return ::testing::AssertionFailure() << "vertex " << i + 1 << " is not finite";
    }
    return ::testing::AssertionSuccess();
}

// Every pixel a redraw hands to the surface lies in 0..W and 0..H for the
// viewport (0, W, 0, H) and client height H, and calls come in move/line
// pairs, at most one pair per edge.
TEST(PipelineProperty, EveryDrawnPixelLiesInTheViewport)
{
    int drawing_cases = 0, clipped_cases = 0;
    for_each_case("pixels-in-viewport", [&](Rng& rng) {
        const Case c = sensible_camera(rng, one_in(rng, 2));
        SCOPED_TRACE(describe(c.params, c.client_height));
        const Outcome out = draw(c);
        ASSERT_FALSE(out.fault) << "a sensible camera faulted: " << out.message;
        ASSERT_EQ(out.calls.size() % 2, 0u);
        ASSERT_LE(out.calls.size(), 2u * std::size_t(std::max(c.model.edge_count, 0)));
        const auto width = c.params.viewport.x_max, height = c.client_height;
        bool on_border = false;
        for (std::size_t i = 0; i < out.calls.size(); ++i) {
            const auto& call = out.calls[i];
            ASSERT_EQ(call.kind,
                      i % 2 == 0 ? testing::RecordingSurface::Call::MoveTo : testing::RecordingSurface::Call::LineTo);
            ASSERT_TRUE(call.at.x >= 0 && call.at.x <= width && call.at.y >= 0 &&
                        call.at.y <= height)
                << "call " << i << " at (" << call.at.x << ", " << call.at.y << ") outside 0.."
                << width << " x 0.." << height;
            on_border = on_border || call.at.x == 0 || call.at.x == width || call.at.y == 0 ||
                        call.at.y == height;
        }
        drawing_cases += !out.calls.empty();
        clipped_cases += on_border;
    });
    RecordProperty("drawing_cases", drawing_cases);
    RecordProperty("clipped_cases", clipped_cases);
    // The generated cases are worth something only if many of them draw and
    // some of them clip.
    if (!HasFailure() && replay_settings(kCases).case_count == kCases) {
        EXPECT_GT(drawing_cases, kCases / 4);
        EXPECT_GT(clipped_cases, kCases / 20);
    }
}

// In parallel projection only the direction from PRP to the window's centre
// counts: moving PRP along that line, to PRP' = CW - s DOP for s = +-2^k,
// draws exactly the same calls. The numbers are dyadic, so the moved PRP and
// its direction are exact.
TEST(PipelineProperty, ParallelProjectionIgnoresPrpAlongTheProjection)
{
    int drawing_cases = 0;
    for_each_case("parallel-prp-along-dop", [&](Rng& rng) {
        const Case a = sensible_camera(rng, true);
        const ViewParams& p = a.params;
        const double cw_x = (p.window.u_min + p.window.u_max) / 2;
        const double cw_y = (p.window.v_min + p.window.v_max) / 2;
        const Vec3 dop = {cw_x - p.prp.x, cw_y - p.prp.y, 0 - p.prp.z};
        int k = int(uniform(rng, -3, 3));
        const bool flip = one_in(rng, 2);
        if (k == 0 && !flip) k = 1;
        const double s = flip ? -std::ldexp(1.0, k) : std::ldexp(1.0, k);

        Case b = a;
        b.params.prp = {cw_x - s * dop.x, cw_y - s * dop.y, 0 - s * dop.z};
        SCOPED_TRACE(describe(a.params, a.client_height) + " moved by " + std::to_string(s));
        // The generator's numbers keep every step above exact.
        ASSERT_EQ(Extended(cw_x) - Extended(b.params.prp.x), Extended(s) * Extended(dop.x));
        ASSERT_EQ(Extended(cw_y) - Extended(b.params.prp.y), Extended(s) * Extended(dop.y));
        ASSERT_EQ(-Extended(b.params.prp.z), Extended(s) * Extended(dop.z));

        EXPECT_EQ(
            normalizing_matrix(Projection::Parallel, p.prp, p.window, p.planes),
            normalizing_matrix(Projection::Parallel, b.params.prp, p.window, p.planes));
        const Outcome before = draw(a), after = draw(b);
        ASSERT_FALSE(before.fault) << before.message;
        EXPECT_EQ(before, after);
        drawing_cases += !before.calls.empty();
    });
    RecordProperty("drawing_cases", drawing_cases);
    if (!HasFailure() && replay_settings(kCases).case_count == kCases) {
        EXPECT_GT(drawing_cases, kCases / 4);
    }
}

// A redraw reads the model and the parameter set and changes neither, bit for
// bit, whether it ends normally or with a fault; so a second redraw does
// exactly what the first did.
TEST(PipelineProperty, RedrawChangesNeitherModelNorParameters)
{
    for_each_case("redraw-changes-nothing", [&](Rng& rng) {
        const Case c = one_in(rng, 2) ? degenerate_case(rng) : sensible_camera(rng, one_in(rng, 2));
        SCOPED_TRACE(describe(c.params, c.client_height));
        const auto params_before = bits_of(c.params);
        const auto model_before = bits_of(c.model);
        const Outcome first = draw(c);
        EXPECT_EQ(bits_of(c.params), params_before);
        EXPECT_EQ(bits_of(c.model), model_before);
        EXPECT_EQ(draw(c), first);
    });
}

// Vertices and edges beyond the counts play no part in a drawing.
TEST(PipelineProperty, EntriesBeyondTheCountsAreNotDrawn)
{
    for_each_case("entries-beyond-counts", [&](Rng& rng) {
        const Case a = one_in(rng, 2) ? degenerate_case(rng) : sensible_camera(rng, one_in(rng, 2));
        SCOPED_TRACE(describe(a.params, a.client_height));
        Case b = a;
        WireModel other;
        fill_model(rng, a.params.vrp, other);
        const int vertices = std::clamp<std::int32_t>(a.model.vertex_count, 0, kMaxVertices);
        const int edges = std::clamp<std::int32_t>(a.model.edge_count, 0, kMaxEdges);
        for (int i = vertices; i < kMaxVertices; ++i)
            b.model.vertices[std::size_t(i)] = other.vertices[std::size_t(i)];
        for (int i = edges; i < kMaxEdges; ++i)
            b.model.edges[std::size_t(i)] = other.edges[std::size_t(i)];
        EXPECT_EQ(draw(a), draw(b));
    });
}

// Degenerate and extreme cameras, models and viewports: a redraw either ends
// normally with every stored value finite, or raises one of the three faults
// with its message and leaves the model and the parameter set as they were.
TEST(PipelineProperty, AFaultNeverLeavesANonFiniteValue)
{
    int faults = 0;
    for_each_case("faults-store-finite", [&](Rng& rng) {
        const Case c = degenerate_case(rng);
        SCOPED_TRACE(describe(c.params, c.client_height));
        ASSERT_TRUE(all_finite(c.params, c.model)) << "the generator made a non-finite number";
        const auto params_before = bits_of(c.params);
        const auto model_before = bits_of(c.model);

        const Outcome out = draw(c);
        if (out.fault) {
            EXPECT_TRUE(is_known_fault(*out.fault, out.message));
            ++faults;
        }
        EXPECT_EQ(bits_of(c.params), params_before);
        EXPECT_EQ(bits_of(c.model), model_before);
        EXPECT_TRUE(all_finite(c.params, c.model));
        EXPECT_EQ(out.calls.size() % 2, 0u);
    });
    RecordProperty("faulting_cases", faults);
    // Many damaged cases should fault; if few do, the damage is not biting.
    if (!HasFailure() && replay_settings(kCases).case_count == kCases) {
        EXPECT_GT(faults, kCases / 4);
    }
}

}  // namespace
}  // namespace mirador::property
