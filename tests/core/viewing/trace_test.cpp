// SPDX-License-Identifier: MIT
// The trace of a redraw: the clipper's report, the house's matrices and
// vertices as the drawing formed them, the edges' outcomes, and the fault.
#include "viewing/trace.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <set>
#include <string_view>

#include "house_table.h"
#include "recording_surface.h"
#include "view_settings/fields.h"
#include "viewing/viewing.h"

namespace mirador {
namespace {

using testing::RecordingSurface;

// Checks a redraw's trace bit for bit rather than within a tolerance. The clipper is tested alone
// first, its reporting form against its plain form. The house tests then run redraw on a fresh
// RecordingSurface through trace_of and compare what the recorder kept with fixed tables, with
// products recomputed from the recorded factors, and with the calls the surface received. Later
// tests give the redraw bad edges and a camera that divides by zero, to see what the trace holds
// when drawing skips or stops. The last one reads the step tables and label functions without
// drawing.
std::array<std::uint64_t, 4> bits(const Vec4& v)
{
    return {std::bit_cast<std::uint64_t>(v.x), std::bit_cast<std::uint64_t>(v.y),
            std::bit_cast<std::uint64_t>(v.z), std::bit_cast<std::uint64_t>(v.w)};
}

// Comparing bit patterns is stricter than comparing doubles: 0.0 and -0.0 compare equal as numbers
// but differ here, and a NaN matches itself only when its bits are the same.
std::array<std::array<std::uint64_t, 4>, 4> bits(const Matrix4& m)
{
    std::array<std::array<std::uint64_t, 4>, 4> out{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out[i][j] = std::bit_cast<std::uint64_t>(m[i][j]);
    return out;
}

// The clipper's known cases, with the boundaries that moved or rejected them.
struct ReportCase {
    const char* name;
    Segment in;
    // In order: the parameters where the kept part starts and ends, the boundary that moved the
    // start, the one that moved the end, and the one that rejected the segment. An untouched
    // segment reads 0.0, 1.0 and three times None.
    ClipReport report;
};

class ClipLineReport : public ::testing::TestWithParam<ReportCase> {};

TEST_P(ClipLineReport, TellsTheBoundariesAndKeepsTheResult)
{
    const ReportCase& c = GetParam();
    ClipReport report;
    // The cases that expect None in this field fail if clip_line leaves an old value in place.
    report.rejected_by = Boundary::Top;  // overwritten by every call
    const auto told = clip_line(c.in, report);
    const auto plain = clip_line(c.in);
    EXPECT_EQ(report, c.report);
    // Both forms must agree on whether anything is left of the segment. This has to be an ASSERT,
    // because the block below dereferences plain after testing told alone.
    ASSERT_EQ(told.has_value(), plain.has_value());
    if (told) {
        EXPECT_EQ(bits(told->p0), bits(plain->p0));
        EXPECT_EQ(bits(told->p1), bits(plain->p1));
    }
}

using enum Boundary;
// The planes are x = ±w, y = ±w, z = -w and z = 0 at the front, and a point on a plane is inside.
// "beside a corner" runs from (3,0) to (0,3): x <= 1 needs t >= 2/3, y <= 1 needs t <= 1/3, so Top
// rejects it and the end stays at 1.0. "touching a corner" gets 0.5 for both and survives as a
// single point. The expected boundaries depend on the order of testing: Right comes before Top,
// and with w negative Left is named although Right fails too.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClipLineReport,
    ::testing::Values(
        ReportCase{"inside", {{0.25, -0.5, -0.5, 1}, {-0.75, 0.5, -0.25, 1}}, {0.0, 1.0, None, None, None}},
        ReportCase{"end on the right plane", {{0, 0, -0.5, 1}, {1, 0, -0.5, 1}}, {0.0, 1.0, None, None, None}},
        ReportCase{"leaves by the right", {{0, 0, -0.5, 1}, {2, 0, -0.5, 1}}, {0.0, 0.5, None, Right, None}},
        ReportCase{"enters by the front", {{0, 0, 0.5, 1}, {0, 0, -0.5, 1}}, {0.5, 1.0, Front, None, None}},
        ReportCase{"beyond the right", {{2, 0, -0.5, 1}, {3, 0, -0.5, 1}}, {0.0, 1.0, None, None, Right}},
        ReportCase{"beside a corner", {{3, 0, -0.5, 1}, {0, 3, -0.5, 1}}, {2.0 / 3, 1.0, Right, None, Top}},
        ReportCase{"touching a corner", {{2, 0, -0.5, 1}, {0, 2, -0.5, 1}}, {0.5, 0.5, Right, Top, None}},
        ReportCase{"through both sides",
                   {{-2, 0, -0.5, 1}, {2, 0, -0.5, 1}},
                   {0.25, 0.75, Left, Right, None}},
        ReportCase{"behind the eye", {{0, 0, -0.5, -1}, {0, 0, -0.5, -2}}, {0.0, 1.0, None, None, Left}}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, and they must be
        // unique within the suite. So "beside a corner" becomes beside_a_corner, and a new case
        // needs a name of its own with no other punctuation.
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

// Each call builds a new model, so a test can add edges to its own without disturbing the others.
WireModel house()
{
    WireModel m;
    load_house_model(m);
    return m;
}

ViewParams house_camera(Projection projection)
{
    // The viewport is 400 by 400, the size given to every RecordingSurface here. The Viewport row
    // of the matrix table follows from it: scale 200 and offset 200 take -1..1 to 0..400.
    ViewParams p = initial_field_params({0, 400, 0, 400});
    p.projection = projection;
    return p;
}

// For redraws that finish. If redraw throws, the local recorder is lost with its trace, so the
// fault test keeps a recorder of its own.
Trace trace_of(const ViewParams& params, const WireModel& model, RecordingSurface& surface)
{
    TraceRecorder recorder;
    redraw(params, model, surface, &recorder);
    return recorder.trace();
}

// The house's matrices as its redraw formed them (regression values).
struct MatrixRow {
    Projection projection;
    MatrixStep step;
    Matrix4 m;
};

// Hexadecimal literals give each double exactly. Some entries can be checked by hand: the parallel
// Scale has 0x1.999999999999ap-5 = 0.05 = 2/40 for a window 40 wide, and 1/30 for a depth from 1
// to -29. Regrouping the arithmetic can change last bits even where the algebra is the same: the
// last entry of the third row of Total ends in 3a0 for perspective and 3a1 for parallel.
constexpr MatrixRow kHouseMatrices[] = {
    {Projection::Perspective, MatrixStep::ViewOrientation, {{{{0x1.6a09e667f3bcdp-1, 0x0p+0, -0x1.6a09e667f3bcdp-1, 0x1.adebc19b71703p+4}, {0x0p+0, 0x1p+0, 0x0p+0, 0x0p+0}, {0x1.6a09e667f3bccp-1, 0x0p+0, 0x1.6a09e667f3bccp-1, -0x1.8bfad401b2967p+5}, {0x0p+0, 0x0p+0, 0x0p+0, 0x1p+0}}}}},
    {Projection::Perspective, MatrixStep::Scale, {{{{0x1.94738ebb10e04p-6, 0x0p+0, 0x0p+0, 0x0p+0}, {0x0p+0, 0x1.94738ebb10e04p-6, 0x0p+0, 0x0p+0}, {0x0p+0, 0x0p+0, 0x1.1e0894bcc8393p-6, 0x0p+0}, {0x0p+0, 0x0p+0, 0x0p+0, 0x1p+0}}}}},
    {Projection::Perspective, MatrixStep::PerspectiveToParallel, {{{{0x1p+0, 0x0p+0, 0x0p+0, 0x0p+0}, {0x0p+0, 0x1p+0, 0x0p+0, 0x0p+0}, {0x0p+0, 0x0p+0, 0x1.e8ca11bfd44f3p+0, 0x1.d194237fa89e6p-1}, {0x0p+0, 0x0p+0, -0x1p+0, 0x0p+0}}}}},
    {Projection::Perspective, MatrixStep::Normalizing, {{{{0x1.94738ebb10e04p-6, 0x0p+0, 0x0p+0, 0x0p+0}, {0x0p+0, 0x1.94738ebb10e04p-6, -0x1.1e0894bcc8393p-7, -0x1.7b2c55cf5fd24p-2}, {0x0p+0, 0x0p+0, 0x1.1111111111111p-5, -0x1.111111111111p-5}, {0x0p+0, 0x0p+0, -0x1.1e0894bcc8393p-6, 0x1.f9907269d5185p-2}}}}},
    {Projection::Perspective, MatrixStep::Total, {{{{0x1.1dfd85f44c1f9p-6, 0x0p+0, -0x1.1dfd85f44c1f9p-6, 0x1.539d0f121a658p-1}, {-0x1.94833210092e6p-8, 0x1.94738ebb10e04p-6, -0x1.94833210092e6p-8, 0x1.fa19479151c4p-5}, {0x1.822cb17ff2eb7p-6, 0x0p+0, 0x1.822cb17ff2eb7p-6, -0x1.aee96aac7a3ap+0}, {-0x1.94833210092e6p-7, 0x0p+0, -0x1.94833210092e6p-7, 0x1.5b9bdbfb3a4b7p+0}}}}},
    {Projection::Perspective, MatrixStep::Viewport, {{{{0x1.9p+7, 0x0p+0, 0x0p+0, 0x1.9p+7}, {0x0p+0, 0x1.9p+7, 0x0p+0, 0x1.9p+7}, {0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0}, {0x0p+0, 0x0p+0, 0x0p+0, 0x1p+0}}}}},
    {Projection::Parallel, MatrixStep::Scale, {{{{0x1.999999999999ap-5, 0x0p+0, 0x0p+0, 0x0p+0}, {0x0p+0, 0x1.999999999999ap-5, 0x0p+0, 0x0p+0}, {0x0p+0, 0x0p+0, 0x1.1111111111111p-5, 0x0p+0}, {0x0p+0, 0x0p+0, 0x0p+0, 0x1p+0}}}}},
    {Projection::Parallel, MatrixStep::Normalizing, {{{{0x1.999999999999ap-5, 0x0p+0, 0x0p+0, 0x0p+0}, {0x0p+0, 0x1.999999999999ap-5, -0x1.21acb7f1842ap-6, -0x1.8p-1}, {0x0p+0, 0x0p+0, 0x1.1111111111111p-5, -0x1.1111111111111p-5}, {0x0p+0, 0x0p+0, 0x0p+0, 0x1p+0}}}}},
    {Projection::Parallel, MatrixStep::Total, {{{{0x1.21a1851ff630bp-5, 0x0p+0, -0x1.21a1851ff630bp-5, 0x1.57efce15f459cp+0}, {-0x1.99a96fe4c9ee9p-7, 0x1.999999999999ap-5, -0x1.99a96fe4c9ee9p-7, 0x1.00454988f373cp-3}, {0x1.822cb17ff2eb7p-6, 0x0p+0, 0x1.822cb17ff2eb7p-6, -0x1.aee96aac7a3a1p+0}, {0x0p+0, 0x0p+0, 0x0p+0, 0x1p+0}}}}},

};

TEST(HouseTrace, MatricesExactly)
{
    for (const MatrixRow& row : kHouseMatrices) {
        SCOPED_TRACE(matrix_step_key(row.step));
        RecordingSurface surface(400);
        const Trace t = trace_of(house_camera(row.projection), house(), surface);
        const Matrix4* m = t.find(row.step);
        // A step that was not recorded gives null. The ASSERT leaves the whole test, so the rows
        // after it are not checked in that run.
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(bits(*m), bits(row.m));
    }
}

// The factors the trace shows are the ones multiplied: each product of the
// trace is the product of its factors, and the matrices are the drawing's.
TEST(HouseTrace, ProductsOfTheFactorsShown)
{
    for (const Projection projection : {Projection::Perspective, Projection::Parallel}) {
        RecordingSurface surface(400);
        const ViewParams p = house_camera(projection);
        const Trace t = trace_of(p, house(), surface);
        // Asserted first because the lambda below dereferences what find returns without a check.
        ASSERT_EQ(t.matrices.size(), std::size_t(kMatrixStepCount));
        const auto m = [&](MatrixStep s) { return *t.find(s); };
        using enum MatrixStep;
        // The right-hand factor acts first on a vertex. Floating-point products are not
        // associative, so these comparisons hold bit for bit only with the grouping used here, S
        // (T2 (SH T1)), and not with ((S T2) SH) T1.
        EXPECT_EQ(bits(m(ViewOrientation)), bits(matrix_product(m(Rotation), m(TranslateVrp))));
        EXPECT_EQ(bits(m(ShearT1)), bits(matrix_product(m(Shear), m(T1))));
        EXPECT_EQ(bits(m(T2ShearT1)), bits(matrix_product(m(T2), m(ShearT1))));
        EXPECT_EQ(bits(m(ScaleT2ShearT1)), bits(matrix_product(m(Scale), m(T2ShearT1))));
        EXPECT_EQ(bits(m(Normalizing)), bits(matrix_product(m(PerspectiveToParallel), m(ScaleT2ShearT1))));
        EXPECT_EQ(bits(m(Total)), bits(matrix_product(m(Normalizing), m(ViewOrientation))));
        // Ties the trace to the functions that build these matrices directly from the camera, so
        // factors that agree among themselves but belong to another camera would still fail.
        EXPECT_EQ(bits(m(ViewOrientation)), bits(view_orientation_matrix(p.vrp, p.vpn, p.vup)));
        EXPECT_EQ(bits(m(Normalizing)), bits(normalizing_matrix(p.projection, p.prp, p.window, p.planes)));
        EXPECT_EQ(bits(m(Viewport)), bits(viewport_matrix(p.viewport)));
        const bool parallel = projection == Projection::Parallel;
        // A step that a projection does not need is still recorded, as the identity, which lets
        // the same products be checked for both. Perspective moves by T1 and leaves T2 as the
        // identity; parallel does the reverse and has no perspective step to apply. Each line also
        // demands that the matrix is not the identity in the other projection.
        EXPECT_EQ(m(T1) == identity_matrix(), parallel);
        EXPECT_EQ(m(T2) == identity_matrix(), !parallel);
        EXPECT_EQ(m(PerspectiveToParallel) == identity_matrix(), parallel);
    }
}

struct VertexRow {
    Projection projection;
    // Counted from 1, so vertex n stands at index n - 1 in both the trace and the model.
    int number;
    Vec4 view_reference;
    // Taken before the division by w. Vertex 1 in perspective has w of about 0.9875, while the
    // parallel rows have exactly 1.
    Vec4 normalized;
};

// Vertex 1 in perspective has x of about 5.657 in view coordinates; times the scale 0.024686 that
// gives the 0.1396 of its normalized x. Vertex 10 appears under both projections with the same
// view coordinates, since the projection enters only with the normalizing matrix.
constexpr VertexRow kHouseVertices[] = {
    {Projection::Perspective, 1, {0x1.6a09e667f3bcbp+2, 0x0p+0, -0x1.c48c6001f0abfp+4, 0x1p+0},
     {0x1.1dfd85f44c1fap-3, -0x1.f9695a156854fp-4, -0x1.f3c8eef100b74p-1, 0x1.f99a387ef0492p-1}},
    {Projection::Perspective, 10, {-0x1.6a09e667f3bcep+3, 0x1.4p+3, -0x1.6a09e667f3bccp+3, 0x1p+0},
     {-0x1.1dfd85f44c1f8p-2, -0x1.943501672fa79p-6, -0x1.a44ed3a2150d6p-2, 0x1.61e905b8ecd7cp-1}},
    {Projection::Parallel, 5, {0x1.6a09e667f3bcbp+2, 0x1.4p+3, -0x1.c48c6001f0abfp+4, 0x1p+0},
     {0x1.21a1851ff6307p-2, 0x1.0013cbddfc6a4p-2, -0x1.f3c8eef100b76p-1, 0x1p+0}},
    {Projection::Parallel, 10, {-0x1.6a09e667f3bcep+3, 0x1.4p+3, -0x1.6a09e667f3bccp+3, 0x1p+0},
     {-0x1.21a1851ff630dp-1, -0x1.995a406cd8456p-5, -0x1.a44ed3a2150dap-2, 0x1p+0}},
};

TEST(HouseTrace, VerticesExactly)
{
    const WireModel model = house();
    for (const VertexRow& row : kHouseVertices) {
        SCOPED_TRACE(row.number);
        RecordingSurface surface(400);
        const Trace t = trace_of(house_camera(row.projection), model, surface);
        // Guards the indexing by number below.
        ASSERT_EQ(t.vertices.size(), 10u);
        const VertexStages& v = t.vertices[static_cast<std::size_t>(row.number - 1)];
        EXPECT_EQ(v.number, row.number);
        EXPECT_EQ(bits(v.world), bits(model.vertices[static_cast<std::size_t>(row.number - 1)]));
        // The view coordinates are optional in the trace, so their presence is asserted before
        // they are read.
        ASSERT_TRUE(v.view_reference);
        EXPECT_EQ(bits(*v.view_reference), bits(row.view_reference));
        EXPECT_EQ(bits(v.normalized), bits(row.normalized));
    }
}

// The pixels of the trace are the surface's calls, edge by edge, and they
// are the house's table; with the narrow window edge 2-3 is rejected.
TEST(HouseTrace, PixelsAreTheDrawnSegments)
{
    struct Run {
        Projection projection;
        // Half the window's width: the window runs from -u to u.
        double u;
        const testing::HouseLine* table;
    };
    for (const Run run : {Run{Projection::Perspective, 20, testing::kHousePerspective},
                          Run{Projection::Parallel, 20, testing::kHouseParallel},
                          Run{Projection::Perspective, 10, testing::kHouseNarrowWindow}}) {
        ViewParams p = house_camera(run.projection);
        p.window.u_min = -run.u;
        p.window.u_max = run.u;
        RecordingSurface surface(400);
        const Trace t = trace_of(p, house(), surface);
        ASSERT_EQ(t.edges.size(), 15u);
        // Index of the next surface call not yet matched. A drawn edge takes two calls, one for
        // each end, so call / 2 is also its row in the table. With the narrow window, edge 1 takes
        // calls 0 and 1 and row 0, edge 2 takes none, and edge 3 takes calls 2 and 3 and row 1.
        std::size_t call = 0;
        for (std::size_t i = 0; i < 15; ++i) {
            const TracedEdge& e = t.edges[i];
            EXPECT_EQ(e.outcome.number, int(i + 1));
            if (run.u == 10 && i == 1) {  // 2-3, not in the table
                EXPECT_EQ(e.outcome.fate, EdgeFate::Rejected);
                EXPECT_NE(e.outcome.clip.rejected_by, Boundary::None);
                EXPECT_FALSE(e.from_pixel);
                continue;
            }
            const testing::HouseLine& line = run.table[call / 2];
            EXPECT_EQ(e.outcome.from, line.from);
            EXPECT_EQ(e.outcome.to, line.to);
            ASSERT_TRUE(e.from_pixel && e.to_pixel);
            EXPECT_EQ(*e.from_pixel, surface.calls()[call].at);
            EXPECT_EQ(*e.to_pixel, surface.calls()[call + 1].at);
            EXPECT_EQ(*e.from_pixel, (Pixel{line.x0, line.y0}));
            EXPECT_EQ(*e.to_pixel, (Pixel{line.x1, line.y1}));
            call += 2;
        }
        // No call may be left over: 30 for fifteen drawn edges, 28 when 2-3 is rejected.
        EXPECT_EQ(call, surface.calls().size());
        EXPECT_FALSE(t.fault);
    }
}

TEST(Trace, EdgeFatesAndSkippedEdges)
{
    ViewParams p = house_camera(Projection::Perspective);
    p.window.u_min = -10;
    p.window.u_max = 10;
    WireModel m = house();
    // The house has 15 edges, so the two added ones take indexes 15 and 16.
    m.edge_count = 17;
    m.edges[15] = {3, 11};  // vertex 11 is beyond the count
    // Vertex numbers start at 1, so 0 is as invalid as 11.
    m.edges[16] = {0, 1};
    RecordingSurface surface(400);
    const Trace t = trace_of(p, m, surface);
    // Skipped edges keep their place in the trace, so index i still means edge i + 1.
    ASSERT_EQ(t.edges.size(), 17u);
    EXPECT_EQ(t.edges[0].outcome.fate, EdgeFate::Clipped);   // 1-2 leaves by the right
    EXPECT_EQ(t.edges[0].outcome.clip.leave_by, Boundary::Right);
    EXPECT_EQ(t.edges[11].outcome.fate, EdgeFate::Inside);   // 7-8
    EXPECT_EQ(t.edges[15].outcome.fate, EdgeFate::Skipped);
    // The invalid number is kept as the model gave it.
    EXPECT_EQ(t.edges[15].outcome.to, 11);
    EXPECT_EQ(t.edges[16].outcome.fate, EdgeFate::Skipped);
    EXPECT_FALSE(t.edges[16].from_pixel);
}

TEST(Trace, FaultEndsTheTraceWhereTheDrawingStopped)
{
    ViewParams p = house_camera(Projection::Perspective);
    // The distance prp.z - back is a divisor in the scale. It is normally 28.28 + 29 = 57.28, and
    // the perspective Scale row has 1/57.28, about 0.01746, for z; here it becomes zero.
    p.planes.back = p.prp.z;  // sx divides by zero
    RecordingSurface surface(400);
    // Declared outside the call that throws, so that what was recorded up to the fault can still
    // be read.
    TraceRecorder recorder;
    EXPECT_THROW(redraw(p, house(), surface, &recorder), FloatFault);
    const Trace& t = recorder.trace();
    ASSERT_TRUE(t.fault);
    EXPECT_EQ(t.fault->message, "Floating point division by zero");
    EXPECT_EQ(t.fault->kind, FaultKind::DivisionByZero);
    EXPECT_EQ(t.fault->site.step, FaultStep::ScaleX);
    EXPECT_NE(t.find(MatrixStep::T1), nullptr);     // formed before S
    EXPECT_EQ(t.find(MatrixStep::Scale), nullptr);  // never formed
    // Vertices and edges are handled after the matrices, so a fault while forming one leaves both
    // lists empty.
    EXPECT_TRUE(t.vertices.empty());
    EXPECT_TRUE(t.edges.empty());
    // The step belongs to the matrix that was being formed.
    EXPECT_EQ(step_row(t.fault->site.step).matrix, MatrixStep::Scale);
}

TEST(Steps, KeysOnceAndLabelsWithTheirNumber)
{
    std::set<std::string_view> keys;
    for (const MatrixStepRow& row : kMatrixSteps) {
        // insert reports false in second when the key is already there, which is how a duplicate
        // shows.
        EXPECT_TRUE(keys.insert(row.key).second) << row.key;
        EXPECT_FALSE(row.formula.empty() || row.english.empty() || row.spanish.empty()) << row.key;
    }
    // Matrix steps and fault steps are checked for duplicates separately, so a key may appear in
    // both tables.
    keys.clear();
    // The steps whose fault concerns a vertex, an edge or a field.
    const std::set<FaultStep> numbered = {FaultStep::VertexTransform, FaultStep::Clip,
                                          FaultStep::DevicePoint,     FaultStep::PixelRange,
                                          FaultStep::FieldValue,      FaultStep::SceneCoordinate};
    for (const FaultStepRow& row : kFaultSteps) {
        SCOPED_TRACE(row.key);
        EXPECT_TRUE(keys.insert(row.key).second);
        // Unknown has its key checked but is exempt from the rule on labels.
        if (row.step == FaultStep::Unknown) continue;
        const bool number = numbered.count(row.step) != 0;
        // The placeholder must be present in both languages for a numbered step and absent from
        // both for the rest. A new step that names a vertex, an edge or a field has to be added to
        // the set above.
        EXPECT_EQ(row.english.find("{0}") != std::string_view::npos, number);
        EXPECT_EQ(row.spanish.find("{0}") != std::string_view::npos, number);
    }
    EXPECT_EQ(step_label({FaultStep::Clip, 12}, Language::Spanish), "recorte de la arista 12");
    EXPECT_EQ(step_label({FaultStep::Clip, 12}, Language::English), "clipping of edge 12");
    EXPECT_EQ(step_label({FaultStep::RotationRx, 0}, Language::Spanish), "R: u = VUP × n normalizado");
    EXPECT_EQ(step_label({}, Language::Spanish), "");
    // The text after the number reads whole, and every {0} takes it.
    EXPECT_EQ(step_label({FaultStep::PixelRange, 7}, Language::English), "pixel of edge 7 beyond 32 bits");
    EXPECT_EQ(step_label({FaultStep::PixelRange, 100}, Language::Spanish), "píxel de la arista 100 fuera de 32 bits");
    EXPECT_EQ(step_label({FaultStep::SceneCoordinate, 3}, Language::English),
              "coordinate of vertex 3 of the scene file");
    // Each placeholder is replaced, and a negative number keeps its sign. An unclosed one, as in
    // the next line, stays as written.
    EXPECT_EQ(with_number("{0}-{0} {0}", -12), "-12--12 -12");
    EXPECT_EQ(with_number("{0", 5), "{0");
    // Through string_view the characters are compared; two C string pointers would be compared by
    // address.
    EXPECT_EQ(std::string_view(fault_step_key(FaultStep::MppZW)), "mpp_zw");
    EXPECT_EQ(std::string_view(matrix_step_label(MatrixStep::Normalizing)), "N = Mpp S T(-CW, -F) SH T(-PRP)");
}

}  // namespace
}  // namespace mirador
