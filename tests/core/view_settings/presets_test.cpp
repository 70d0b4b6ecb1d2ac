// SPDX-License-Identifier: MIT
// The classic projections: their keys and names, each definition checked
// from the numbers of the camera's own matrices, the framing of the fit, and
// the same bits in every build.
#include "view_settings/presets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <string_view>

#include "camera_bits.h"
#include "fault_expect.h"
#include "geometry/matrix.h"
#include "recording_surface.h"
#include "view_settings/fit.h"
#include "viewing/drawing.h"
#include "viewing/viewing.h"

namespace mirador {
namespace {

using testing::same_bits;

constexpr DeviceViewport kViewport{0, 400, 0, 400};

BoundingBox house_box() { return compute_bounding_box(testing::house_model()); }

// The whole camera: normalizing x view orientation, as the redraw forms it.
Matrix4 total_matrix(const ViewParams& p)
{
    return matrix_product(normalizing_matrix(p.projection, p.prp, p.window, p.planes),
                          view_orientation_matrix(p.vrp, p.vpn, p.vup));
}

TEST(Presets, KeysAndNamesInOneTable)
{
    const char* keys[] = {"front",    "top",     "side",      "isometric", "dimetric",   "trimetric",
                          "cavalier", "cabinet", "one-point", "two-point", "three-point"};
    ASSERT_EQ(std::size(keys), kPresets.size());
    std::set<std::string_view> spanish;
    for (std::size_t i = 0; i < kPresets.size(); ++i) {
        EXPECT_EQ(kPresets[i].key, keys[i]);
        EXPECT_EQ(find_preset(keys[i]), kPresets[i].preset);
        EXPECT_EQ(&preset_row(kPresets[i].preset), &kPresets[i]);
        spanish.insert(kPresets[i].spanish);
    }
    EXPECT_EQ(spanish.size(), kPresets.size());
    EXPECT_EQ(preset_row(Preset::Isometric).spanish, "Isométrica");
    EXPECT_EQ(preset_row(Preset::Front).spanish, "Frontal (alzado)");
    for (std::string_view unknown : {"", "Front", "front ", "iso", "one point", "Planta"}) {
        EXPECT_FALSE(find_preset(unknown).has_value()) << unknown;
    }
}

// How long a unit along each world axis comes out on the view plane, in the
// window's units: the columns of the total matrix with the window's scale
// taken off. Only for the parallel presets, whose matrix is affine.
struct Foreshortening {
    double x, y, z;
};

Foreshortening foreshortening(const ViewParams& p)
{
    const Matrix4 n = normalizing_matrix(p.projection, p.prp, p.window, p.planes);
    const Matrix4 m = total_matrix(p);
    const auto along = [&](int axis) { return std::hypot(m[0][axis] / n[0][0], m[1][axis] / n[1][1]); };
    return {along(0), along(1), along(2)};
}

TEST(Presets, ParallelDefinitionsFromTheirNumbers)
{
    const double s = std::sqrt(2.0 / 3);  // the isometric's one shortening
    const double d = std::sqrt(8.0) / 3;  // the dimetric's two equal ones
    struct Case {
        Preset preset;
        Foreshortening expected;
        bool orthographic;  // projectors perpendicular to the view plane
    };
    const Case cases[] = {
        {Preset::Front, {1, 1, 0}, true},
        {Preset::Top, {1, 0, 1}, true},
        {Preset::Side, {0, 1, 1}, true},
        {Preset::Isometric, {s, s, s}, true},
        {Preset::Dimetric, {d, d, d / 2}, true},
        {Preset::Trimetric, {std::sqrt(45.0) / 7, std::sqrt(40.0) / 7, std::sqrt(13.0) / 7}, true},
        {Preset::Cavalier, {1, 1, 1}, false},    // receding lines at full length
        {Preset::Cabinet, {1, 1, 0.5}, false},   // and at half
    };
    for (const BoundingBox& box : {house_box(), BoundingBox{-3, 100, -7, 5, 140, 2}}) {
        for (const Case& c : cases) {
            const ViewParams p = preset_view(c.preset, box, kViewport);
            const std::string name(preset_row(c.preset).key);
            ASSERT_EQ(p.projection, Projection::Parallel) << name;
            const Foreshortening f = foreshortening(p);
            EXPECT_NEAR(f.x, c.expected.x, 1e-15) << name;
            EXPECT_NEAR(f.y, c.expected.y, 1e-15) << name;
            EXPECT_NEAR(f.z, c.expected.z, 1e-15) << name;
            const Matrix4 n = normalizing_matrix(p.projection, p.prp, p.window, p.planes);
            if (c.orthographic) {
                // No shear at all: x and y on the view plane do not depend on depth.
                EXPECT_EQ(n[0][2], 0) << name;
                EXPECT_EQ(n[1][2], 0) << name;
            } else {
                // The shear per unit of depth: its length is the receding
                // lines' length L, its direction 45 degrees up and to the
                // right, and the projectors meet the view plane at atan(1/L):
                // 45 degrees for the cavalier, atan 2 for the cabinet.
                const double shx = n[0][2] / n[0][0], shy = n[1][2] / n[1][1];
                EXPECT_NEAR(std::hypot(shx, shy), c.expected.z, 1e-15) << name;
                EXPECT_NEAR(std::atan2(-shy, -shx) * 180 / M_PI, kObliqueRecedingDegrees, 1e-12) << name;
                const double to_plane = std::atan(1 / std::hypot(shx, shy));
                EXPECT_NEAR(to_plane, c.preset == Preset::Cabinet ? std::atan(2.0) : M_PI / 4, 1e-14) << name;
            }
        }
    }
    // The trimetric's three differ plainly.
    const Foreshortening tri = foreshortening(preset_view(Preset::Trimetric, house_box(), kViewport));
    EXPECT_GT(std::fabs(tri.x - tri.y), 0.01);
    EXPECT_GT(std::fabs(tri.y - tri.z), 0.01);
    EXPECT_GT(std::fabs(tri.x - tri.z), 0.01);
}

// A principal axis parallel to the view plane has no vanishing point: its
// direction keeps W = 0 through the total matrix. One-point perspective
// keeps two such axes, two-point one, three-point none.
TEST(Presets, PerspectiveVanishingPoints)
{
    const struct {
        Preset preset;
        int parallel_axes;
    } cases[] = {{Preset::OnePoint, 2}, {Preset::TwoPoint, 1}, {Preset::ThreePoint, 0}};
    for (const auto& c : cases) {
        const ViewParams p = preset_view(c.preset, house_box(), kViewport);
        ASSERT_EQ(p.projection, Projection::Perspective);
        const Matrix4 m = total_matrix(p);
        int parallel = 0;
        for (int axis = 0; axis < 3; ++axis) parallel += m[3][axis] == 0;
        EXPECT_EQ(parallel, c.parallel_axes) << preset_row(c.preset).key;
    }
}

// The one-point perspective is the fit itself; the front view the same
// camera seen in parallel from in front of the window's centre.
TEST(Presets, OnePointIsTheFit)
{
    for (const BoundingBox& box : {house_box(), compute_bounding_box(testing::cube_model()),
                                   BoundingBox{-9, -8, -70, -1, 3, -40}, BoundingBox{0.1, 0.2, 0.3, 0.7, 0.8, 0.9}}) {
        const ViewParams fit = fit_view_to_model(box, kViewport);
        EXPECT_TRUE(same_bits(preset_view(Preset::OnePoint, box, kViewport), fit));
        ViewParams front = preset_view(Preset::Front, box, kViewport);
        EXPECT_EQ(front.projection, Projection::Parallel);
        front.projection = Projection::Perspective;
        front.prp = fit.prp;
        EXPECT_TRUE(same_bits(front, fit));
    }
}

// Every preset frames the house and the cube as the fit does: every vertex
// well inside the canonical volume, so every edge is drawn whole, and none
// faults.
TEST(Presets, EveryPresetDrawsTheHouseAndTheCubeWhole)
{
    for (const WireModel& model : {testing::house_model(), testing::cube_model({5, -3, 40}, 2.5)}) {
        const BoundingBox box = compute_bounding_box(model);
        for (const PresetRow& row : kPresets) {
            const ViewParams p = preset_view(row.preset, box, kViewport);
            testing::RecordingSurface surface(400);
            ASSERT_NO_THROW(redraw(p, model, surface)) << row.key;
            EXPECT_EQ(surface.calls().size(), 2u * static_cast<std::size_t>(model.edge_count)) << row.key;
            const Matrix4 m = total_matrix(p);
            for (int i = 0; i < model.vertex_count; ++i) {
                Vec4 v[1];
                transform_vertices(std::span(&model.vertices[static_cast<std::size_t>(i)], 1), m, v, 1);
                EXPECT_LT(std::fabs(v[0].x), v[0].w) << row.key;
                EXPECT_LT(std::fabs(v[0].y), v[0].w) << row.key;
                EXPECT_LT(v[0].z, 0) << row.key;
                EXPECT_GT(v[0].z, -v[0].w) << row.key;
            }
        }
    }
}

TEST(Presets, OverflowIsAFault)
{
    const double big = 1.7e308;
    const BoundingBox box{-big, -big, -big, big, big, big};
    for (const PresetRow& row : kPresets) {
        EXPECT_TRUE(testing::raises(FaultKind::Overflow, [&] { (void)preset_view(row.preset, box, kViewport); }))
            << row.key;
    }
}

// The same bits in the x87 build and the portable one: both run this table
// (the field order: VRP, VPN, VUP, PRP, F, B, window u-min, v-min, u-max, v-max).
TEST(Presets, SameBitsInEveryBuild)
{
    struct Case {
        Preset preset;
        double fields[18];
    };
    const Case cases[] = {
        {Preset::Front,
         {0x0p+0, 0x0p+0, 0x1.b8p+5, 0x0p+0, 0x0p+0, 0x1p+0,
          0x0p+0, 0x1p+0, 0x0p+0, 0x1p+3, 0x1p+3, 0x1.ap+4,
          0x0p+0, -0x1.ap+4, -0x1p+0, -0x1p+0, 0x1.1p+4, 0x1.1p+4}},
        {Preset::Top,
         {0x0p+0, 0x1.1p+4, 0x0p+0, 0x0p+0, 0x1p+0, 0x0p+0,
          0x0p+0, 0x0p+0, -0x1p+0, 0x1p+3, -0x1.5p+5, 0x1.2p+4,
          0x0p+0, -0x1.2p+4, -0x1p+0, -0x1.b8p+5, 0x1.1p+4, -0x1.dp+4}},
        {Preset::Side,
         {0x1.1p+4, 0x0p+0, 0x0p+0, 0x1p+0, 0x0p+0, 0x0p+0,
          0x0p+0, 0x1p+0, 0x0p+0, -0x1.5p+5, 0x1p+3, 0x1.2p+4,
          0x0p+0, -0x1.2p+4, -0x1.b8p+5, -0x1p+0, -0x1.dp+4, 0x1.1p+4}},
        {Preset::Isometric,
         {0x1.d3e77e4d72c46p+4, 0x1.d3e77e4d72c46p+4, 0x1.d3e77e4d72c46p+4, 0x1p+0, 0x1p+0, 0x1p+0,
          0x0p+0, 0x1p+0, 0x0p+0, -0x1.80aa84ce72f8ap+4, -0x1.bc2c9470cef03p+3, 0x1.12a725cde2cbap+5,
          0x0p+0, -0x1.12a725cde2cbap+5, -0x1.39785a67b5a75p+5, -0x1.d93cf328d5065p+4, -0x1.1cc8a99af5453p+3, 0x1.d105eb806162p+0}},
        {Preset::Dimetric,
         {0x1.3c36df841c8e8p+4, 0x1.3c36df841c8e8p+4, 0x1.a24ff077fb8f2p+5, 0x1p+0, 0x1p+0, 0x1.52a7fa9d2f8eap+1,
          0x0p+0, 0x1p+0, 0x0p+0, -0x1.d76b5bba5bdaep+2, -0x1.9fc0b7c3753a6p+2, 0x1.0ea952a3ed1cap+5,
          0x0p+0, -0x1.0ea952a3ed1cap+5, -0x1.41785a67b5a74p+4, -0x1.3b91b87aa933fp+4, 0x1.570ab22a1ee74p+2, 0x1.aec57263ba5b1p+2}},
        {Preset::Trimetric,
         {0x1.0c687d6343eb1p+4, 0x1.929cbc14e5e09p+4, 0x1.929cbc14e5e09p+5, 0x1p+1, 0x1.8p+1, 0x1.8p+2,
          0x0p+0, 0x1p+0, 0x0p+0, -0x1.6c4b5ce915232p+2, -0x1.5dd698352aa5bp+3, 0x1.1p+5,
          0x0p+0, -0x1.1p+5, -0x1.213885aecfda5p+4, -0x1.91fa83f6f4dfp+4, 0x1.ac4b5ce91523p+2, 0x1.a11f5e0e51caap+1}},
        {Preset::Cavalier,
         {0x0p+0, 0x0p+0, 0x1.b8p+5, 0x0p+0, 0x0p+0, 0x1p+0,
          0x0p+0, 0x1p+0, 0x0p+0, 0x1.19c9f49a889f9p+5, 0x1.19c9f49a889f9p+5, 0x1.ap+4,
          0x0p+0, -0x1.ap+4, -0x1p+0, -0x1p+0, 0x1.156bde009b35cp+5, 0x1.156bde009b35cp+5}},
        {Preset::Cabinet,
         {0x0p+0, 0x0p+0, 0x1.b8p+5, 0x0p+0, 0x0p+0, 0x1p+0,
          0x0p+0, 0x1p+0, 0x0p+0, 0x1.59c9f49a889f9p+4, 0x1.59c9f49a889f9p+4, 0x1.ap+4,
          0x0p+0, -0x1.ap+4, -0x1p+0, -0x1p+0, 0x1.9d6bde009b35cp+4, 0x1.9d6bde009b35cp+4}},
        {Preset::OnePoint,
         {0x0p+0, 0x0p+0, 0x1.b8p+5, 0x0p+0, 0x0p+0, 0x1p+0,
          0x0p+0, 0x1p+0, 0x0p+0, 0x1p+3, 0x1p+3, 0x1.ap+4,
          0x0p+0, -0x1.ap+4, -0x1p+0, -0x1p+0, 0x1.1p+4, 0x1.1p+4}},
        {Preset::TwoPoint,
         {0x1.1da827999fceep+5, 0x0p+0, 0x1.1da827999fceep+5, 0x1p+0, 0x0p+0, 0x1p+0,
          0x0p+0, 0x1p+0, 0x0p+0, -0x1.80aa84ce72f8ap+4, 0x1p+3, 0x1.e48c6001f0abfp+4,
          0x0p+0, -0x1.e48c6001f0abfp+4, -0x1.39785a67b5a75p+5, -0x1p+0, -0x1.1cc8a99af5453p+3, 0x1.1p+4}},
        {Preset::ThreePoint,
         {0x1.d3e77e4d72c46p+4, 0x1.d3e77e4d72c46p+4, 0x1.d3e77e4d72c46p+4, 0x1p+0, 0x1p+0, 0x1p+0,
          0x0p+0, 0x1p+0, 0x0p+0, -0x1.80aa84ce72f8ap+4, -0x1.bc2c9470cef03p+3, 0x1.12a725cde2cbap+5,
          0x0p+0, -0x1.12a725cde2cbap+5, -0x1.39785a67b5a75p+5, -0x1.d93cf328d5065p+4, -0x1.1cc8a99af5453p+3, 0x1.d105eb806162p+0}},
    };
    for (const Case& c : cases) {
        ViewParams p = preset_view(c.preset, house_box(), kViewport);
        for (std::size_t i = 0; i < kFields.size(); ++i) {
            EXPECT_EQ(testing::bits(kFields[i].value(p)), testing::bits(c.fields[i]))
                << preset_row(c.preset).key << " " << kFields[i].name;
        }
    }
}

}  // namespace
}  // namespace mirador
