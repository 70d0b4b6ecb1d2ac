// The start-up parameters, reading the fields in their order, and the fit.
#include "view_settings/view_params.h"

#include <gtest/gtest.h>

#include <cmath>

#include "fault_expect.h"
#include "view_settings/text_to_number.h"
#include "viewer_state.h"

namespace mirador {
namespace {

using Texts = std::array<std::string_view, kFieldCount>;

// Checks the three ways in which view parameters get their values: the start-up state, the texts
// of the fields, and the fit to a model's bounding box. read_fields stores one field after
// another, so a rejected text leaves the earlier fields stored and the later ones untouched.
// fit_view_to_model returns rounded texts and an unrounded setup, and the parameters change once
// set_view_params applies that setup.
TEST(StartUp, ParametersBeforeTheFirstRedraw)
{
    ViewerState state;
    initialize_viewer_state(state);
    const ViewParams& p = state.params;
    EXPECT_EQ(p.vrp, (Vec3{16, 0, 54}));
    EXPECT_EQ(p.vpn, (Vec4{1, 0, 1, 1}));
    EXPECT_EQ(p.vup, (Vec4{0, 1, 0, 1}));
    // This z is 20 times the square root of 2, while the initial text of the field is "28.28":
    // reading the fields replaces the start-up value with a slightly different one.
    EXPECT_EQ(p.prp, (Vec3{0, 25, 28.284271247461902}));
    EXPECT_EQ((std::array{p.u_min, p.u_max, p.v_min, p.v_max, p.f, p.b}),
              (std::array<double, 6>{-20, 20, -5, 35, 1, -29}));
    EXPECT_EQ((std::array{p.xv_min, p.yv_min, p.xv_max, p.yv_max, p.zv_min, p.zv_max}),
              (std::array<double, 6>{0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(p.parallel);
    EXPECT_EQ(state.box, (BoundingBox{0, 0, 30, 16, 16, 54}));
}

TEST(ReadFields, StoresEveryFieldInItsParameter)
{
    ViewParams p;
    // Values that read_fields would have to overwrite to change, so that the checks at the end can
    // tell "left alone" from "set to the default".
    p.parallel = true;
    p.vpn.w = 7;
    Texts texts;
    // The views in texts point into these strings, so storage must outlive the call to
    // read_fields.
    std::array<std::string, kFieldCount> storage;
    for (int i = 0; i < kFieldCount; ++i) {
        storage[i] = std::to_string(i + 1);
        texts[i] = storage[i];
    }
    read_fields(p, texts, ".");
    // Each field gets its own number as its value, so two swapped fields cannot go unnoticed.
    for (int field = 1; field <= kFieldCount; ++field) EXPECT_EQ(field_value(p, field), field);
    // Field numbers alternate between the axes here: both minima come before both maxima.
    EXPECT_EQ(p.u_min, 15);
    EXPECT_EQ(p.v_min, 16);
    EXPECT_EQ(p.u_max, 17);
    EXPECT_EQ(p.v_max, 18);
    // Neither the projection, the w of the directions nor the viewport change.
    EXPECT_TRUE(p.parallel);
    EXPECT_EQ(p.vpn.w, 7);
    EXPECT_EQ(p.xv_max, 0);
}

TEST(ReadFields, StopsAtTheFirstRejectedFieldInReadOrder)
{
    // Edit16 (v-min) is read after Edit17 (u-max): a bad Edit16 leaves u-max
    // stored and v-min and v-max as they were.
    ViewParams p;
    Texts texts = kInitialFieldTexts;
    // Texts are indexed by field number minus one, so 15 is Edit16 and 17 is Edit18 (v-max).
    texts[15] = "1,5";
    texts[17] = "also bad";
    try {
        read_fields(p, texts, ".");
        FAIL() << "accepted";
    } catch (const ConversionError& e) {
        // Both texts are bad; the message quotes the one that was reached first.
        EXPECT_STREQ(e.what(), "'1,5' is not a valid floating point value");
    }
    EXPECT_EQ(p.u_min, -20);
    EXPECT_EQ(p.u_max, 20);
    EXPECT_EQ(p.v_min, 0);
    EXPECT_EQ(p.v_max, 0);
}

TEST(ReadFields, AnOverflowKeepsThatFieldsValue)
{
    ViewParams p;
    p.prp = {1, 2, 3};
    Texts texts = kInitialFieldTexts;
    // Index 10 is PRP y. The text is well formed but too large for a double, so it raises Overflow
    // and not ConversionError.
    texts[10] = "1e400";
    EXPECT_TRUE(testing::raises(FaultKind::Overflow, [&] { read_fields(p, texts, "."); }));
    // x was already stored as 0, y keeps its 2, and z was not reached.
    EXPECT_EQ(p.prp, (Vec3{0, 2, 3}));
    EXPECT_EQ(p.vrp, (Vec3{16, 0, 54}));
}

TEST(ReadFields, CommaLocaleRejectsTheInitialPrpZ)
{
    ViewParams p;
    try {
        // The fields read before PRP z hold whole numbers without a separator, so they pass in any
        // locale; "28.28" is the first to contain a point.
        read_fields(p, kInitialFieldTexts, ",");
        FAIL() << "accepted";
    } catch (const ConversionError& e) {
        EXPECT_STREQ(e.what(), "'28.28' is not a valid floating point value");
    }
    EXPECT_EQ(p.prp, (Vec3{0, 25, 0}));
    // The w stays at its default 0, because the fields carry only x, y and z.
    EXPECT_EQ(p.vup, (Vec4{0, 1, 0, 0}));
}

// One model box, minimum corner first, and the texts expected from it. Slot 15 holds u-max and
// slot 16 v-min here, the reverse of the array that read_fields takes.
struct FitCase {
    const char* name;
    BoundingBox box;
    std::array<const char*, kFieldCount> texts;  // in read order
};

TEST(FitViewToModel, Texts)
{
    // For the house, VRP z is ZMax = 54, PRP is the centre (8, 8) at the depth 54 - 30 = 24, B is
    // -24, and the window is the box widened by 1 on each side: -1 to 17.
    const FitCase cases[] = {
        {"the house",
         {0, 0, 30, 16, 16, 54},
         {"0", "0", "54.0", "0", "0", "1", "0", "1", "0", "8.0", "8.0", "24.0", "0", "-24.0",
          "-1.0", "17.0", "-1.0", "17.0"}},
        {"halves",
         {0.25, 0, 0, 2.25, 0, 1},
         {"0", "0", "1.0", "0", "0", "1", "0", "1", "0", "1.3", "0.0", "1.0", "0", "-1.0", "-0.8",
          "3.3", "-1.0", "1.0"}},
        {"flat",
         {0, 0, 5, 1, 1, 5},
         {"0", "0", "5.0", "0", "0", "1", "0", "1", "0", "0.5", "0.5", "0.0", "0", "0.0", "-1.0",
          "2.0", "-1.0", "2.0"}},
        {"no vertices",
         {32000, 32000, 32000, -32000, -32000, -32000},
         {"0", "0", "-32000.0", "0", "0", "1", "0", "1", "0", "0.0", "0.0", "64000.0", "0",
          "64000.0", "31999.0", "-31999.0", "31999.0", "-31999.0"}},
    };
    for (const FitCase& c : cases) {
        const ViewFit fit = fit_view_to_model(c.box, {0, 400, 0, 300}, ".");
        for (int i = 0; i < kFieldCount; ++i) EXPECT_EQ(fit.texts[i], c.texts[i]) << c.name << " " << i;
    }
}

TEST(FitViewToModel, SetsTheUnroundedNumbers)
{
    ViewParams p;
    p.parallel = true;
    const ViewFit fit = fit_view_to_model({0.25, 0, 0, 2.25, 0, 1}, {0, 400, 0, 300}, ",");
    set_view_params(p, fit.setup);
    EXPECT_FALSE(p.parallel);
    // The setup keeps 1.25 although its text reads "1,3"; the window's -0.75 and 3.25 are likewise
    // unrounded.
    EXPECT_EQ(p.prp, (Vec3{1.25, 0, 1}));
    EXPECT_EQ(p.u_min, -0.75);
    EXPECT_EQ(p.u_max, 3.25);
    EXPECT_EQ(p.vrp, (Vec3{0, 0, 1}));
    EXPECT_EQ(p.vpn, (Vec4{0, 0, 1, 1}));
    EXPECT_EQ(p.vup, (Vec4{0, 1, 0, 1}));
    EXPECT_EQ(p.f, 0);
    EXPECT_EQ(p.b, -1);
    // The viewport argument lists both x bounds before both y bounds, unlike the order checked
    // here.
    EXPECT_EQ((std::array{p.xv_min, p.yv_min, p.xv_max, p.yv_max}),
              (std::array<double, 4>{0, 0, 400, 300}));
    EXPECT_EQ(fit.texts[9], "1,3");

    // A flat box gives B = -0 and PRP z = +0, both written "0.0".
    const ViewFit flat = fit_view_to_model({0, 0, 5, 1, 1, 5}, {}, ".");
    EXPECT_TRUE(std::signbit(flat.setup.b));
    EXPECT_FALSE(std::signbit(flat.setup.prp.z));
    // Without vertices PRP z is |ZMax - ZMin| while B is its plain negation.
    const ViewFit empty = fit_view_to_model({32000, 32000, 32000, -32000, -32000, -32000}, {}, ".");
    EXPECT_EQ(empty.setup.prp.z, 64000);
    EXPECT_EQ(empty.setup.b, 64000);
}

TEST(FitViewToModel, ADepthBeyondTheDoubleRangeOverflows)
{
    // ZMax - ZMin is 2e308, above the largest double of about 1.8e308, although both bounds are
    // finite.
    EXPECT_TRUE(testing::raises(FaultKind::Overflow, [] {
        fit_view_to_model({0, 0, -1e308, 0, 0, 1e308}, {}, ".");
    }));
}

}  // namespace
}  // namespace mirador
