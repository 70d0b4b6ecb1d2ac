// SPDX-License-Identifier: MIT
// The start-up parameters, the field table, reading the fields in their
// order, the fit, and opening a scene all or nothing.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>
#include <string>

#include "core/open_scene.h"
#include "core/viewer_state.h"
#include "fault_expect.h"
#include "model/scene_reader.h"
#include "view_settings/fields.h"
#include "view_settings/fit.h"
#include "view_settings/text_to_number.h"
#include "viewing/drawing.h"
#include "viewing/trace.h"

namespace mirador {
namespace {

// Bridges the strings the tests edit to the views that the three-argument read_fields takes.
// Several callers pass a temporary, which lives until the end of the full expression and so
// through the read. Don't store the views of a temporary and use them later.
FieldTextViews views_of(const FieldTexts& texts)
{
    FieldTextViews views;
    for (std::size_t i = 0; i < texts.size(); ++i) views[i] = texts[i];
    return views;
}

// Pins the camera as initialize_viewer_state leaves it, before any field text has been read into
// it.
TEST(StartUp, ParametersBeforeTheFirstRedraw)
{
    ViewerState state;
    initialize_viewer_state(state);
    const ViewParams& p = state.params;
    EXPECT_EQ(p.vrp, (Vec3{16, 0, 54}));
    EXPECT_EQ(p.vpn, (Vec3{1, 0, 1}));
    EXPECT_EQ(p.vup, (Vec3{0, 1, 0}));
    // 20 times the square root of 2, unrounded. The field for this number shows 28.28, so the
    // first reading of the fields changes it slightly; see WrittenWithTheLocalesSeparator.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(p.prp.z), std::bit_cast<std::uint64_t>(28.284271247461902));
    EXPECT_EQ(p.window, (ViewWindow{-20, 20, -5, 35}));
    EXPECT_EQ(p.planes, (ClipPlanes{1, -29}));
    // The viewport is still the default one here; the other tests give it through
    // startup_view_params, initial_field_params or the fit.
    EXPECT_EQ(p.viewport, (DeviceViewport{}));
    EXPECT_EQ(p.projection, Projection::Perspective);
    EXPECT_EQ(state.box, (BoundingBox{0, 0, 30, 16, 16, 54}));
}

// The table is indexed by edit number minus one, so a field inserted in the middle shifts the
// numbers, the control names and the read order together.
TEST(FieldTable, EachParameterOnceInEditOrder)
{
    std::set<const double*> seen;
    ViewParams p;
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        const FieldDescriptor& f = kFields[i];
        EXPECT_EQ(f.edit, static_cast<int>(i) + 1);
        EXPECT_EQ(f.control, "Edit" + std::to_string(i + 1));
        // value(p) returns a reference into p, so the address identifies the parameter. Two rows
        // bound to the same member would collapse in the set and make it smaller than the table.
        seen.insert(&f.value(p));
    }
    EXPECT_EQ(seen.size(), kFields.size());
    // Having as many distinct numbers as there are fields shows that the order repeats none.
    EXPECT_EQ(std::set<int>(kFieldReadOrder.begin(), kFieldReadOrder.end()).size(), kFields.size());
    // Edit order except for one swap: 17 (u-max) is read before 16 (v-min). The order decides
    // which fields are already stored when a later one is rejected.
    EXPECT_EQ(kFieldReadOrder, (std::array<int, kFieldCount>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13,
                                                              14, 15, 17, 16, 18}));
}

std::vector<int> edits(FieldGroup group) { return {group.begin(), group.end()}; }

// The edits array has a fixed size, and only its first count entries belong to the option, so the
// range ends there and not at edits.end().
std::vector<int> edits(const OptionFields& o)
{
    return {o.edits.begin(), o.edits.begin() + o.count};
}

// An option's values follow the read order, not the edit order: --window takes u-min, u-max,
// v-min, v-max, which are edits 15, 17, 16, 18.
TEST(FieldTable, OptionsTakeTheirFieldsInTheirOwnOrder)
{
    EXPECT_EQ(edits(option_fields("--vrp")), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(edits(option_fields("--vup")), (std::vector<int>{7, 8, 9}));
    EXPECT_EQ(edits(option_fields("--window")), (std::vector<int>{15, 17, 16, 18}));
    EXPECT_EQ(edits(option_fields("--back")), (std::vector<int>{14}));
    // The name must match whole: a joined value, missing dashes or a trailing space all give a
    // count of 0, which is how an unknown option is told apart.
    for (const char* other : {"--size", "--vrp=1", "vrp", "", "--window "}) {
        EXPECT_EQ(option_fields(other).count, 0) << other;
    }
    // Every field is set by exactly one option.
    std::set<std::string_view> options;
    int fields = 0;
    for (const FieldDescriptor& f : kFields) {
        // Several rows share an option, such as the four of --window. insert().second is true only
        // for the first of them, so an option's count is added once.
        if (options.insert(f.option).second) fields += option_fields(f.option).count;
    }
    EXPECT_EQ(fields, kFieldCount);
}

// Unlike the options, the window group runs in edit order: 15, 16, 17, 18.
TEST(FieldTable, NamedGroupsAndHintNames)
{
    const std::vector<std::pair<FieldGroup, std::vector<int>>> groups = {
        {fields::vrp, {1, 2, 3}},     {fields::vpn, {4, 5, 6}},          {fields::vup, {7, 8, 9}},
        {fields::prp, {10, 11, 12}},  {fields::front, {13}},             {fields::back, {14}},
        {fields::window, {15, 16, 17, 18}}, {fields::prp_z, {12}},       {fields::u_min, {15}},
        {fields::v_min, {16}},        {fields::u_max, {17}},             {fields::v_max, {18}},
    };
    for (const auto& [group, expected] : groups) EXPECT_EQ(edits(group), expected);
    // A default group is an empty range, so it can be iterated without a check.
    EXPECT_EQ(edits(FieldGroup{}), std::vector<int>{});
    // The Spanish name is the field's label in the viewer, while the English one is the
    // command-line option followed by the component. An option with a single value, such as
    // --front, has no component.
    EXPECT_EQ(field_name(12, Language::Spanish), "PRP z");
    EXPECT_EQ(field_name(12, Language::English), "--prp Z");
    EXPECT_EQ(field_name(16, Language::Spanish), "v-min");
    EXPECT_EQ(field_name(16, Language::English), "--window VMIN");
    EXPECT_EQ(field_name(13, Language::English), "--front");
    // A tooltip starts with the field's name in the viewer.
    for (const FieldDescriptor& f : kFields) {
        EXPECT_TRUE(f.description.starts_with(std::string(f.spanish) + ": ")) << f.edit;
    }
}

TEST(InitialTexts, WrittenWithTheLocalesSeparator)
{
    EXPECT_EQ(initial_field_texts(".")[11], "28.28");
    EXPECT_EQ(initial_field_texts(",")[11], "28,28");
    // Either way they read back to the same first drawing.
    for (const char* sep : {".", ","}) {
        // Starts from the unrounded 28.284..., so the comparison holds only if the reading really
        // replaces it with the 28.28 of the text.
        ViewParams p = startup_view_params({0, 400, 0, 400});
        read_fields(p, views_of(initial_field_texts(sep)), sep);
        EXPECT_EQ(p, initial_field_params({0, 400, 0, 400})) << sep;
    }
    EXPECT_EQ(initial_field_params({}).prp.z, 28.28);
}

// Each text is its own edit number, so a value stored in the wrong parameter shows at once. The
// projection and viewport get values other than their defaults, to reveal a reset.
TEST(ReadFields, StoresEveryFieldInItsParameter)
{
    ViewParams p;
    p.projection = Projection::Parallel;
    p.viewport = {1, 2, 3, 4};
    FieldTexts texts;
    for (int i = 0; i < kFieldCount; ++i) texts[i] = std::to_string(i + 1);
    read_fields(p, views_of(texts), ".");
    EXPECT_EQ(p.vrp, (Vec3{1, 2, 3}));
    EXPECT_EQ(p.vpn, (Vec3{4, 5, 6}));
    EXPECT_EQ(p.vup, (Vec3{7, 8, 9}));
    EXPECT_EQ(p.prp, (Vec3{10, 11, 12}));
    EXPECT_EQ(p.planes, (ClipPlanes{13, 14}));
    // The members are declared u_min, u_max, v_min, v_max, while Edit16 is v-min and Edit17 u-max.
    // Naming them keeps the two orders from being confused.
    EXPECT_EQ(p.window, (ViewWindow{.u_min = 15, .u_max = 17, .v_min = 16, .v_max = 18}));
    // Neither the projection nor the viewport change.
    EXPECT_EQ(p.projection, Projection::Parallel);
    EXPECT_EQ(p.viewport, (DeviceViewport{1, 2, 3, 4}));
}

TEST(ReadFields, StopsAtTheFirstRejectedFieldInReadOrder)
{
    // Edit16 (v-min) is read after Edit17 (u-max): a bad Edit16 leaves u-max
    // stored and v-min and v-max as they were.
    ViewParams p;
    FieldTexts texts = initial_field_texts(".");
    // Index 15 is Edit16. With the point as separator, the comma makes the text invalid.
    texts[15] = "1,5";
    // Edit18 is read last, so this text is never reached; the message caught below must quote
    // Edit16's.
    texts[17] = "also bad";
    try {
        read_fields(p, views_of(texts), ".");
        FAIL() << "accepted";
    } catch (const ConversionError& e) {
        EXPECT_STREQ(e.what(), "'1,5' is not a valid floating point value");
    }
    // -20 and 20 come from the texts read before the failure; the two zeros are what p held from
    // the start. Fields stored before a rejection are not rolled back.
    EXPECT_EQ(p.window, (ViewWindow{.u_min = -20, .u_max = 20, .v_min = 0, .v_max = 0}));
}

// A number too large for a double raises a floating-point fault, not a ConversionError, yet it
// stops the reading at the same point.
TEST(ReadFields, AnOverflowKeepsThatFieldsValue)
{
    ViewParams p;
    p.prp = {1, 2, 3};
    FieldTexts texts = initial_field_texts(".");
    texts[10] = "1e400";
    EXPECT_TRUE(testing::raises(FaultKind::Overflow, [&] { read_fields(p, views_of(texts), "."); }));
    // Index 10 is Edit11, PRP y. PRP x was already read as 0, y keeps its 2 because the overflow
    // comes before the store, and z keeps its 3 because it is never reached.
    EXPECT_EQ(p.prp, (Vec3{0, 2, 3}));
    EXPECT_EQ(p.vrp, (Vec3{16, 0, 54}));
}

// The whole numbers read alike in both locales, so the reading gets as far as Edit12, the first
// text with a point in it. PRP x and y are stored by then (0 and 25), and z keeps its initial 0.
TEST(ReadFields, ThePointIsNotTheCommaLocalesSeparator)
{
    ViewParams p;
    try {
        read_fields(p, views_of(initial_field_texts(".")), ",");
        FAIL() << "accepted";
    } catch (const ConversionError& e) {
        EXPECT_STREQ(e.what(), "'28.28' is not a valid floating point value");
    }
    EXPECT_EQ(p.prp, (Vec3{0, 25, 0}));
}

// Readings kept from one redraw to the next read as a fresh reading does,
// step after step: the same parameters, the same failure at the same field,
// a field that failed read again once mended, and a text changed back to one
// read earlier.
TEST(ReadFields, KeptReadingsReadAsAFreshReading)
{
    struct Step {
        int edit;  // 0: no change
        const char* text;
    };
    // The changes pile up in texts. Edit1 goes 16, 17, 17.5 and back to 16; Edit16 and Edit11 fail
    // and are then mended. Edit17 changes while Edit18 is still bad, so the new u-max must be
    // stored although the same failure comes again. -0 then 0 are equal as numbers but not as
    // bits, and 1e-320 is below the smallest normal double.
    const Step steps[] = {{0, ""},      {1, "17"},     {1, "17.5"}, {16, "1,5"}, {16, "2"},  {11, "1e400"},
                          {11, "28"},   {1, "16"},     {3, "-0"},   {3, "0"},    {18, "x"},  {17, "3"},
                          {18, "19"},   {0, ""},       {2, "1e-320"}};
    FieldTexts texts = initial_field_texts(".");
    // Lives across all the steps, as do kept and fresh. None is reset after a failure, so a stale
    // reading stays visible in the later comparisons.
    FieldReadings readings;
    ViewParams kept = initial_field_params({0, 400, 0, 400});
    ViewParams fresh = kept;
    for (const Step& step : steps) {
        if (step.edit != 0) texts[static_cast<std::size_t>(step.edit - 1)] = step.text;
        std::string kept_failure, fresh_failure;
        try {
            read_fields(kept, texts, ".", readings);
        } catch (const Failure& failure) {
            kept_failure = failure.what();
        }
        try {
            read_fields(fresh, views_of(texts), ".");
        } catch (const Failure& failure) {
            fresh_failure = failure.what();
        }
        // Both strings stay empty when both readings succeed, so a failure on one side only is
        // caught here too.
        EXPECT_EQ(kept_failure, fresh_failure) << step.edit << " " << step.text;
        // Bit for bit: -0 is not 0 here.
        for (int edit = 1; edit <= kFieldCount; ++edit) {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(field_descriptor(edit).value(kept)),
                      std::bit_cast<std::uint64_t>(field_descriptor(edit).value(fresh)))
                << "Edit" << edit << " after " << step.edit << " " << step.text;
        }
    }
}

// A state that differs from anything an open would give, so that a partial
// commit shows.
ViewerState opened_house()
{
    ViewerState state;
    initialize_viewer_state(state);
    state.params = initial_field_params({0, 400, 0, 400});
    // The fit sets Perspective, so a camera that is still Parallel shows that no fit was
    // committed.
    state.params.projection = Projection::Parallel;
    return state;
}

// The box lists its minimum x, y, z and then its maximum. The texts end in u-min, v-min, u-max,
// v-max, the edit order and not that of ViewWindow.
struct FitCase {
    const char* name;
    BoundingBox box;
    std::array<const char*, kFieldCount> texts;  // by edit number
};

// The house traced: the view plane lies 1 in front of the box, at 54 + 1 = 55; the window is the
// box widened by 1, from -1 to 17; PRP stands over the middle (8, 8) at the depth plus 2, 24 + 2 =
// 26; and the back plane is at -26. The flat box has depth 0 and still gets 2 and -2. Comparing
// strings also pins the format: "0" for VRP x but "0.0" for a computed PRP y, and 1.25 rounded to
// "1.3".
TEST(FitViewToModel, Texts)
{
    const FitCase cases[] = {
        {"the house",
         {0, 0, 30, 16, 16, 54},
         {"0", "0", "55.0", "0", "0", "1", "0", "1", "0", "8.0", "8.0", "26.0", "0", "-26.0",
          "-1.0", "-1.0", "17.0", "17.0"}},
        {"halves",
         {0.25, 0, 0, 2.25, 0, 1},
         {"0", "0", "2.0", "0", "0", "1", "0", "1", "0", "1.3", "0.0", "3.0", "0", "-3.0", "-0.8",
          "-1.0", "3.3", "1.0"}},
        {"flat",
         {0, 0, 5, 1, 1, 5},
         {"0", "0", "6.0", "0", "0", "1", "0", "1", "0", "0.5", "0.5", "2.0", "0", "-2.0", "-1.0",
          "-1.0", "2.0", "2.0"}},
        {"a cube around the origin",
         {-10, -10, -10, 10, 10, 10},
         {"0", "0", "11.0", "0", "0", "1", "0", "1", "0", "0.0", "0.0", "22.0", "0", "-22.0",
          "-11.0", "-11.0", "11.0", "11.0"}},
    };
    for (const FitCase& c : cases) {
        const FieldTexts texts = fitted_field_texts(fit_view_to_model(c.box, {0, 400, 0, 300}), ".");
        for (int i = 0; i < kFieldCount; ++i) EXPECT_EQ(texts[i], c.texts[i]) << c.name << " " << i;
    }
}

// The inputs are exact in binary, so the results can be compared with ==. The planes count from
// VRP along VPN: 0 and -3 from z = 2 are z = 2 and z = -1, one unit beyond the box on either side.
TEST(FitViewToModel, SetsTheUnroundedNumbers)
{
    const ViewParams p = fit_view_to_model({0.25, 0, 0, 2.25, 0, 1}, {0, 400, 0, 300});
    EXPECT_EQ(p.projection, Projection::Perspective);
    EXPECT_EQ(p.prp, (Vec3{1.25, 0, 3}));
    EXPECT_EQ(p.window, (ViewWindow{-0.75, 3.25, -1, 1}));
    EXPECT_EQ(p.vrp, (Vec3{0, 0, 2}));
    EXPECT_EQ(p.vpn, (Vec3{0, 0, 1}));
    EXPECT_EQ(p.vup, (Vec3{0, 1, 0}));
    EXPECT_EQ(p.planes, (ClipPlanes{0, -3}));
    EXPECT_EQ(p.viewport, (DeviceViewport{0, 400, 0, 300}));
    // Index 9 is Edit10, PRP x: 1.25 in the camera but 1,3 in its text. Reading the texts back
    // would therefore move the camera a little.
    EXPECT_EQ(fitted_field_texts(p, ",")[9], "1,3");
}

// A scene file's text, written to a file of the test's own.
std::string scene_file(const std::string& name, const char* text)
{
    const std::string path = ::testing::TempDir() + "/" + name + ".scene";
    // Binary mode writes the bytes as given, without newline translation. A second call with the
    // same name overwrites the file, so open one before writing the next.
    FILE* f = std::fopen(path.c_str(), "wb");
    // ASSERT_NE returns without a value, which a function returning a string cannot do; hence the
    // plain expectation and the check that follows.
    EXPECT_NE(f, nullptr);
    if (f != nullptr) {
        std::fputs(text, f);
        std::fclose(f);
    }
    return path;
}

// The fitted camera shows the whole model: every edge lies inside the view
// volume, none is clipped or rejected, and the drawing raises no fault.
TEST(FitViewToModel, ShowsEveryEdgeWhole)
{
    const struct {
        const char* name;
        const char* text;
        int edges;
    } cases[] = {
        {"cube around the origin", nullptr, 12},
        {"cube from 0 to 10",
         "8\n0 0 0\n10 0 0\n10 10 0\n0 10 0\n0 0 10\n10 0 10\n10 10 10\n0 10 10\n"
         "12\n1 2\n2 3\n3 4\n4 1\n5 6\n6 7\n7 8\n8 5\n1 5\n2 6\n3 7\n4 8\n",
         12},
        {"cube from 1 to 7",
         "8\n1 1 1\n7 1 1\n7 7 1\n1 7 1\n1 1 7\n7 1 7\n7 7 7\n1 7 7\n"
         "12\n1 2\n2 3\n3 4\n4 1\n5 6\n6 7\n7 8\n8 5\n1 5\n2 6\n3 7\n4 8\n",
         12},
        {"flat square", "4\n0 0 3\n4 0 3\n4 4 3\n0 4 3\n4\n1 2\n2 3\n3 4\n4 1\n", 4},
        {"single point", "1\n2 -3 5\n1\n1 1\n", 1},
        {"the house", nullptr, 15},
    };
    for (const auto& c : cases) {
        // A case without text uses an example scene, chosen by its edge count: 12 means the cube,
        // any other number the house. A new case without text has to fit that rule.
        const std::string path =
            c.text != nullptr ? scene_file("fit_case", c.text)
                              : std::string(MIRADOR_EXAMPLES_DIR) +
                                    (c.edges == 12 ? "/cube.scene" : "/house.scene");
        ViewerState state = opened_house();
        // A value means that the camera was fitted; without one it would still be the camera of
        // opened_house, and the edges would say nothing about the fit.
        ASSERT_TRUE(open_scene(state, path, ".").has_value()) << c.name;
        NoPicture surface(400);
        TraceRecorder recorder;
        EXPECT_NO_THROW(redraw(state.params, state.model, surface, &recorder)) << c.name;
        const Trace& trace = recorder.trace();
        // Stops the case here if edges are missing; with an empty trace the loop below would pass
        // without checking anything.
        ASSERT_EQ(static_cast<int>(trace.edges.size()), c.edges) << c.name;
        for (const TracedEdge& e : trace.edges) {
            EXPECT_EQ(e.outcome.fate, EdgeFate::Inside) << c.name << ", edge " << e.outcome.number;
        }
    }
}

// A model without vertices has nothing to frame: it is loaded, and the camera
// stays as it was; drawing it draws nothing and raises no fault.
TEST(OpenScene, AModelWithoutVerticesKeepsTheCamera)
{
    // An empty file loads like one that declares zero vertices and zero edges.
    for (const char* text : {"0\n0\n", ""}) {
        ViewerState state = opened_house();
        const ViewParams before = state.params;
        const std::optional<FieldTexts> texts = open_scene(state, scene_file("empty", text), ".");
        EXPECT_FALSE(texts.has_value()) << text;
        EXPECT_EQ(state.model.vertex_count, 0) << text;
        // Model and box are still replaced, even though the camera is kept.
        EXPECT_EQ(state.box, compute_bounding_box(state.model)) << text;
        EXPECT_EQ(state.params, before) << text;
        // Refitting follows the same rule as opening: no texts, and an untouched camera.
        EXPECT_FALSE(refit_scene(state, ".").has_value());
        EXPECT_EQ(state.params, before) << text;
    }
}

// The depth is 1e308 - (-1e308) = 2e308, above the largest double of about 1.8e308, although both
// ends are representable.
TEST(FitViewToModel, ADepthBeyondTheDoubleRangeOverflows)
{
    EXPECT_TRUE(testing::raises(FaultKind::Overflow,
                                [] { (void)fit_view_to_model({0, 0, -1e308, 0, 0, 1e308}, {}); }));
}

// The fit gets the viewport that the state already had, so opening a scene keeps it. The returned
// texts are those of the new camera in the caller's separator: VRP z is 10 + 1, written "11,0".
TEST(OpenScene, CommitsModelBoxAndCameraTogether)
{
    ViewerState state = opened_house();
    const std::optional<FieldTexts> texts =
        open_scene(state, std::string(MIRADOR_EXAMPLES_DIR) + "/cube.scene", ",");
    EXPECT_EQ(state.box, compute_bounding_box(state.model));
    EXPECT_EQ(state.params, fit_view_to_model(state.box, {0, 400, 0, 400}));
    EXPECT_EQ(texts, fitted_field_texts(state.params, ","));
    EXPECT_EQ((*texts)[2], "11,0");
    EXPECT_EQ(state.model.edge_count, 12);
}

// The cases fail at different stages: while the file is read, while the camera is fitted to a
// model already read, and on opening a file that does not exist. The second one requires the fit
// to finish before anything in the state is replaced.
TEST(OpenScene, AFailureAtAnyStepChangesNothing)
{
    const std::string dir = ::testing::TempDir();
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"bad number", "2\n0 0 0\n1 x 1\n1\n1 2\n"},
        // Read cleanly, but the depth of the box overflows in the fit.
        {"fit overflows", "2\n0 0 -1e308\n0 0 1e308\n1\n1 2\n"},
    };
    for (const auto& c : cases) {
        const std::string path = dir + "/open_case.scene";
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(c.text, f);
        // Closing flushes the text, so open_scene finds the whole file.
        std::fclose(f);
        ViewerState state = opened_house();
        // A full copy, since model, box and camera are each compared after the failure.
        const ViewerState before = state;
        EXPECT_THROW(open_scene(state, path, "."), Failure) << c.name;
        EXPECT_EQ(state.model, before.model) << c.name;
        EXPECT_EQ(state.box, before.box) << c.name;
        EXPECT_EQ(state.params, before.params) << c.name;
    }
    ViewerState state = opened_house();
    const ViewerState before = state;
    EXPECT_THROW(open_scene(state, dir + "/no such file.scene", "."), SceneFileError);
    EXPECT_EQ(state.params, before.params);
}

}  // namespace
}  // namespace mirador
