// SPDX-License-Identifier: MIT
// What each failure means: one row per fault, text or scene file, with the
// step it carries, the hints in English and the message left as it was.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "diagnosis/diagnosis.h"
#include "geometry/numeric.h"
#include "model/scene_reader.h"
#include "recording_surface.h"
#include "view_settings/fields.h"
#include "view_settings/text_to_number.h"
#include "viewing/drawing.h"
#include "viewing/trace.h"

namespace mirador {
namespace {

using Hints = std::vector<std::string>;

using Fields = std::vector<int>;

// One camera that must fail in redraw(), and what diagnose() must make of it.
// EachCameraFaultNamesItsStepAndParameters runs setup on a freshly loaded house, draws, and
// compares the fault's message and site, then the diagnosis's hints and fields. The last two
// members have defaults, so a row may stop after fields.
struct Row {
    // Null marks a parallel-projection copy made by camera_rows(). The lookup for the Spanish rows
    // skips such copies, and the test labels them "the same in parallel".
    const char* name;
    std::function<void(ViewParams&, WireModel&)> setup;  // over the house's first drawing
    std::string message;
    FaultSite site;
    Hints hints;
    // Edits count from 1: VRP is 1 to 3, VPN 4 to 6, VUP 7 to 9, PRP z 12, F 13, B 14, then u-min
    // 15, v-min 16, u-max 17 and v-max 18. The order is part of the expectation: a VUP parallel to
    // VPN gives 7, 8, 9 before 4, 5, 6.
    Fields fields;  // that get the focus, by edit number, in order
    // Goes to both the surface and the diagnosis context, because the hint for a pixel out of
    // range quotes the height the drawing was made with.
    std::int32_t client_height = 400;
    Language language = Language::English;  // Spanish: with the decimal comma
};

// Keeps a pointer to params, not a copy, so the caller's ViewParams must outlive the context.
// Language and decimal separator stay at the context's defaults, which the scene-file rows rely on
// for their English hints; a Spanish case has to set both.
DiagnosisContext english(const ViewParams* params = nullptr)
{
    DiagnosisContext c;
    c.params = params;
    return c;
}

// The viewport spans 400 x 400 pixels, matching the client height of 400 that the rows use unless
// they name another.
ViewParams house_params() { return initial_field_params({0, 400, 0, 400}); }

// The camera under which vertex 2 of a two-vertex model lies at the eye, on
// the front plane: its clipped end has W' = 0.
void eye_on_front_plane(ViewParams& p, WireModel& m)
{
    // VRP at the origin with VPN along z and VUP along y makes view coordinates equal world
    // coordinates, so the vertices below can be read directly against the PRP and the planes.
    p.vrp = {0, 0, 0};
    p.vpn = {0, 0, 1};
    p.vup = {0, 1, 0};
    p.prp = {0, 0, 8};  // powers of two, so that the eye maps to (0, 0, 0, 0) exactly
    p.window = {-1, 1, -1, 1};
    // F is 8, the same as PRP z, so the front plane passes through the eye. Vertex 2 at (0, 0, 8)
    // then lies on that plane and at the eye at once, which is why the row expects two hints.
    p.planes = {8, -8};
    m.vertex_count = 2;
    m.vertices[0] = {0, 0, 0, 1};
    m.vertices[1] = {0, 0, 8, 1};
    m.edge_count = 1;
    // Edges name vertices from 1, while the array counts from 0: {1, 2} joins vertices[0] and
    // vertices[1]. The expected site carries number 1 although the hint speaks of vertex 2, so
    // that number is not the vertex's.
    m.edges[0] = {1, 2};
}

// The messages stay in English in the Spanish rows too: only the hints follow the context's
// language.
const char* const kInvalid = "Invalid floating point operation";
const char* const kDivision = "Floating point division by zero";
const char* const kOverflow = "Floating point overflow";

// Shared by the row with a zero VPN alone and the row that also has a flat window, which proves
// that the second mistake adds nothing to the hint.
const Hints kVpnZero = {"VPN (0, 0, 0) has no length: it gives no direction for the view-plane normal"};
// The same words serve both projections although the division by zero arises at different steps,
// MppZZ in perspective and ScaleZ in parallel.
const Hints kPlanesCoincide = {
    "F and B are both 1: the front and back planes coincide, so the view volume has no depth"};

// Builds the table in stages whose order matters: the shared rows, their parallel copies, the rows
// special to one projection, and last the Spanish copies. The copies in parallel are chosen by
// position, and the Spanish ones by name among all the rows added before them.
std::vector<Row> camera_rows()
{
    // Has no captures and is copied into the setups that use it, because those are returned with
    // the rows and run after this function has ended.
    const auto parallel = [](ViewParams& p) { p.projection = Projection::Parallel; };
    std::vector<Row> rows = {
        {"vpn_zero", [](ViewParams& p, WireModel&) { p.vpn = {0, 0, 0}; }, kInvalid,
         {FaultStep::RotationRz, 0}, kVpnZero, {4, 5, 6}},
        {"vup_parallel", [](ViewParams& p, WireModel&) { p.vup = {1, 0, 1}; }, kInvalid,
         {FaultStep::RotationRx, 0},
         {"VUP (1, 0, 1) is parallel to VPN (1, 0, 1): there is no up direction"},
         {7, 8, 9, 4, 5, 6}},
        {"vup_zero", [](ViewParams& p, WireModel&) { p.vup = {0, 0, 0}; }, kInvalid,
         {FaultStep::RotationRx, 0}, {"VUP (0, 0, 0) has no length: there is no up direction"},
         {7, 8, 9}},
        {"prp_on_view_plane_beside_centre", [](ViewParams& p, WireModel&) { p.prp = {5, 25, 0}; },
         kDivision, {FaultStep::ShearX, 0},
         {"PRP z is 0: the PRP (5, 25, 0) lies on the view plane, and the direction of projection "
          "towards the window's centre (0, 15) has no depth"},
         {12}},
        {"prp_on_view_plane_level_with_centre", [](ViewParams& p, WireModel&) { p.prp = {0, 25, 0}; },
         kInvalid, {FaultStep::ShearX, 0},
         {"PRP z is 0: the PRP (0, 25, 0) lies on the view plane, and the direction of projection "
          "towards the window's centre (0, 15) has no depth"},
         {12}},
        {"window_no_width", [](ViewParams& p, WireModel&) { p.window.u_min = p.window.u_max = 20; },
         kDivision, {FaultStep::ScaleX, 0}, {"u-min and u-max are both 20: the window has no width"},
         {15, 17}},
        {"window_no_height", [](ViewParams& p, WireModel&) { p.window.v_min = p.window.v_max = 7; },
         kDivision, {FaultStep::ScaleY, 0}, {"v-min and v-max are both 7: the window has no height"},
         {16, 18}},
        // Two degenerate inputs at once: the first step that faults speaks.
        {"vpn_zero_and_flat_window",
         [](ViewParams& p, WireModel&) {
             // VPN zero would fault at RotationRz and the flat window at ScaleX. The expected site
             // is the rotation, and the fields are VPN's alone, without 15 and 17.
             p.vpn = {0, 0, 0};
             p.window.u_min = p.window.u_max = 20;
         },
         kInvalid, {FaultStep::RotationRz, 0}, kVpnZero, {4, 5, 6}},
        {"overflowing_vrp", [](ViewParams& p, WireModel&) { p.vrp = {1.7e308, 0, -1.7e308}; },
         kOverflow, {FaultStep::ViewOrientationProduct, 0},
         {"VRP (1.7e+308, 0, -1.7e+308) is too large: the view orientation matrix, which moves VRP "
          "to the origin, goes beyond the range of numbers"},
         {1, 2, 3}},
        {"overflowing_vertex",
         [](ViewParams& p, WireModel& m) {
             // The window is 0.02 wide, and 2 / 0.02 gives the scale of 100. A coordinate of
             // 1.7e308 still fits a double, whose limit is about 1.8e308, but not once multiplied
             // by 100. The model's own numbers are therefore valid and the overflow comes from the
             // transformation; vertices[6] is vertex 7.
             p.window = {-0.01, 0.01, -0.01, 0.01};  // a scale of 100
             m.vertices[6] = {1.7e308, 1.7e308, -1.7e308, 1};
         },
         kOverflow, {FaultStep::VertexTransform, 7},
         {"vertex 7 (1.7e+308, 1.7e+308, -1.7e+308) lies too far out for this camera: transformed, "
          "it goes beyond the range of numbers"},
         {}},
        {"vertex_at_the_eye", [](ViewParams& p, WireModel& m) { eye_on_front_plane(p, m); },
         kInvalid, {FaultStep::DevicePoint, 1},
         {"vertex 2 (0, 0, 8) lies at the eye (the PRP)",
          "F is 8, the same as PRP z: the front plane passes through the eye, and what touches the "
          "eye has no picture"},
         {13, 12}},
        {"pixel_beyond_32_bits", [](ViewParams&, WireModel&) {}, kInvalid,
         {FaultStep::PixelRange, 1},
         {"edge 1 lands on a pixel beyond the 32-bit range: the viewport runs from x 0 to 400 and "
          "from y 0 to 400, on a client area -2147483648 pixels high"},
         {},
         std::numeric_limits<std::int32_t>::min()},
    };
    // Each row above in parallel projection too, where it fails the same way.
    const std::size_t both = rows.size() - 2;  // W' = 0 needs perspective
    // Covers the first ten of the twelve rows so far; the eye and the pixel row must stay last in
    // the initializer to be left out. The bound is fixed before the loop, so the rows appended
    // here are not copied in their turn.
    for (std::size_t i = 0; i < both; ++i) {
        // A copy, not a reference: push_back below may move the vector's storage, which would
        // leave a reference into it dangling.
        Row r = rows[i];
        // Without a name the copy cannot be taken for its perspective original when spanish()
        // looks a row up.
        r.name = nullptr;
        // The original setup is taken out before r.setup is replaced, and the new lambda holds it
        // by value. Each copy thus owns the function it wraps after r has gone out of scope.
        const auto setup = r.setup;
        r.setup = [setup, parallel](ViewParams& p, WireModel& m) {
            parallel(p);
            setup(p, m);
        };
        rows.push_back(r);
    }
    // Where the two projections differ.
    rows.push_back({"planes_coincide_perspective",
                    [](ViewParams& p, WireModel&) { p.planes = {1, 1}; }, kDivision,
                    {FaultStep::MppZZ, 0}, kPlanesCoincide, {13, 14}});
    // The same planes as the row before, but without the perspective matrix the missing depth is
    // met only when z is scaled, so the step is ScaleZ instead of MppZZ.
    rows.push_back({"planes_coincide_parallel",
                    [parallel](ViewParams& p, WireModel&) {
                        parallel(p);
                        p.planes = {1, 1};
                    },
                    kDivision, {FaultStep::ScaleZ, 0}, kPlanesCoincide, {13, 14}});
    // Perspective only: BackPlaneAtTheEyeIsHarmlessInParallel checks that the same planes draw
    // without a fault in parallel. The step is ScaleX although no window side is wrong, so the
    // hint has to come from B and PRP z, not from the step's name.
    rows.push_back({"back_plane_at_the_eye",
                    [](ViewParams& p, WireModel&) { p.planes.back = p.prp.z; }, kDivision,
                    {FaultStep::ScaleX, 0},
                    {"B is 28.28, the same as PRP z: the back plane passes through the eye"},
                    {14, 12}});
    // B is the next double above 1, so F and B differ and the hint for coinciding planes would be
    // untrue. Seen from PRP z 28.28 the difference of 2.2e-16 is lost: doubles near 27.28 lie
    // about 3.6e-15 apart, so both planes come out at the same distance from the eye.
    rows.push_back({"front_depth_rounds_to_minus_one",
                    [](ViewParams& p, WireModel&) { p.planes = {1, 1.0000000000000002}; },
                    kDivision, {FaultStep::MppZZ, 0},
                    {"F 1 and B 1.0000000000000002 lie so close, seen from PRP z 28.28, that the "
                     "front plane's depth rounds to -1: the view volume has no depth"},
                    {13, 14}});
    // The viewer's texts, with its decimal comma.
    const auto spanish = [&rows](const char* name, Hints hints) {
        // Copies the named row and replaces only its hints and language, so that setup, message,
        // site and fields are held to the same expectation in both languages. The first match
        // wins.
        for (const Row& r : rows) {
            if (r.name == nullptr || std::string(r.name) != name) continue;
            Row s = r;
            s.hints = std::move(hints);
            s.language = Language::Spanish;
            return s;
        }
        // A name that matches no row stops the test with that name, instead of quietly dropping a
        // Spanish case.
        throw std::logic_error(name);
    };
    // A selection, not the whole table. The rows chosen show the decimal comma in numbers, as in
    // 28,28, and vectors whose members are set apart by semicolons, since a comma between them
    // could be read as part of a number.
    const Row in_spanish[] = {
        spanish("vup_parallel",
                {"VUP (1; 0; 1) es paralelo a VPN (1; 0; 1): no hay dirección hacia arriba"}),
        spanish("prp_on_view_plane_beside_centre",
                {"PRP z es 0: el PRP (5; 25; 0) está en el plano de vista, y la recta del PRP al "
                 "centro de la ventana (0; 15) no tiene profundidad"}),
        spanish("window_no_width", {"u-min y u-max valen los dos 20: la ventana no tiene anchura"}),
        spanish("overflowing_vrp",
                {"VRP (1,7e+308; 0; -1,7e+308) es demasiado grande: la matriz de orientación de la "
                 "vista, que lleva VRP al origen, supera el mayor número representable"}),
        spanish("vertex_at_the_eye",
                {"el vértice 2 (0; 0; 8) está en el ojo (el PRP)",
                 "F es 8, igual que PRP z: el plano delantero pasa por el ojo, y lo que toca el ojo "
                 "no tiene imagen"}),
        spanish("back_plane_at_the_eye",
                {"B es 28,28, igual que PRP z: el plano trasero pasa por el ojo"}),
        spanish("front_depth_rounds_to_minus_one",
                {"F 1 y B 1,0000000000000002 están tan cerca, vistos desde PRP z 28,28, que la "
                 "profundidad del plano delantero se redondea a -1: el volumen de visión no tiene "
                 "profundidad"}),
        spanish("pixel_beyond_32_bits",
                {"la arista 1 cae en un píxel fuera del rango de 32 bits: el área de dibujo va de x "
                 "0 a 400 y de y 0 a 400, con una altura de -2147483648 px"}),
    };
    // Appended only now: the lookups above search rows, and their results wait in a separate array
    // until all of them are done.
    rows.insert(rows.end(), std::begin(in_spanish), std::end(in_spanish));
    return rows;
}

TEST(Diagnosis, EachCameraFaultNamesItsStepAndParameters)
{
    for (const Row& row : camera_rows()) {
        std::string name = row.name != nullptr ? row.name : "the same in parallel";
        if (row.language == Language::Spanish) name += ", in Spanish";
        SCOPED_TRACE(name);
        // Params and model are built anew for each row, since setup changes both and one row's
        // mistake must not reach the next.
        ViewParams p = house_params();
        WireModel m;
        load_house_model(m);
        // Runs after the house is loaded, so a setup may alter single values, as most do, or
        // replace the counts, vertices and edges it needs.
        row.setup(p, m);
        testing::RecordingSurface surface(row.client_height);
        try {
            redraw(p, m, surface);
            // Reached only if redraw() returns. The failure is recorded under the row's name and
            // the loop goes on to the next row.
            ADD_FAILURE() << "no fault";
        } catch (const FloatFault& fault) {
            EXPECT_EQ(fault.what(), row.message);
            EXPECT_EQ(fault.site().step, row.site.step);
            EXPECT_EQ(fault.site().number, row.site.number);
            // diagnose() gets the very camera, model and client height of the failed drawing: the
            // fault gives only a step and a number, and the hints quote values such as a vertex's
            // coordinates or the viewport's limits.
            DiagnosisContext c = english(&p);
            c.model = &m;
            c.client_height = row.client_height;
            c.language = row.language;
            // The separator is a setting of its own beside the language, so both are set to match
            // the texts expected.
            c.decimal_separator = row.language == Language::Spanish ? "," : ".";
            const Diagnosis d = diagnose(fault, c);
            EXPECT_EQ(d.hints, row.hints);
            EXPECT_EQ(d.fields, row.fields);
        }
    }
}

// Cameras that draw without a fault but show nothing useful: a warning each,
// with the fields it names; sound cameras get none. The drawing is the same
// with or without the count of its edges.
struct WarningRow {
    const char* name;
    std::function<void(ViewParams&, WireModel&)> setup;  // over the house's first drawing
    // Empty for a camera that must give no warning. There is no message or site here because
    // nothing is thrown.
    Hints warnings;
    Fields fields;
    Language language = Language::English;
};

TEST(Warnings, EachMistakeOfACameraThatDraws)
{
    // The quiet cameras matter as much as the others: a window that clips only some edges, a front
    // plane behind the eye in parallel, and a model without edges, whose window would otherwise
    // miss it, must all give nothing. Where F lies behind the eye in perspective, only that cause
    // is expected, not the lost edges that follow from it.
    const WarningRow rows[] = {
        {"the first drawing", [](ViewParams&, WireModel&) {}, {}, {}},
        {"parallel", [](ViewParams& p, WireModel&) { p.projection = Projection::Parallel; }, {}, {}},
        {"a narrow window clips some edges", [](ViewParams& p, WireModel&) { p.window.u_min = -5; }, {}, {}},
        {"no edges", [](ViewParams& p, WireModel& m) { m.edge_count = 0; p.window = {100, 120, 100, 120}; },
         {}, {}},
        // The cause alone: the edges beyond B are its doing.
        {"F behind the eye",
         [](ViewParams& p, WireModel&) { p.planes.front = 40; },
         {"F 40 lies behind the eye (PRP z 28.28): in perspective the front plane goes between the eye "
          "and the back plane, so nothing is left to see"},
         {13, 12}},
        {"F behind the eye is no mistake in parallel",
         [](ViewParams& p, WireModel&) { p.planes.front = 40; p.projection = Projection::Parallel; }, {}, {}},
        {"F and B swapped",
         [](ViewParams& p, WireModel&) { p.planes = {-29, 1}; },
         {"F -29 lies behind B 1: the front and back planes are swapped"},
         {13, 14}},
        {"the eye behind the view plane",
         [](ViewParams& p, WireModel&) { p.prp.z = -28.28; p.planes = {-30, -60}; },
         {"PRP z is -28.28: the eye (the PRP) lies behind the view plane",
          "the window (-20, 20, -5, 35) shows nothing of the model: every edge lies beyond its left side"},
         {12, 15, 16, 17, 18}},
        {"a window the model misses",
         [](ViewParams& p, WireModel&) { p.window = {100, 120, -5, 35}; },
         {"the window (100, 120, -5, 35) shows nothing of the model: every edge lies beyond its left side"},
         {15, 16, 17, 18}},
        {"a window the model misses on two sides",
         [](ViewParams& p, WireModel& m) {
             // Two edges that are single points, at x -100 and x 100, against a window from -1 to
             // 1. One lies beyond the left side and the other beyond the right, so no one side
             // accounts for both and the hint must not name any.
             p.vrp = {0, 0, 0};
             p.vpn = {0, 0, 1};
             p.vup = {0, 1, 0};
             p.prp = {0, 0, 10};
             p.window = {-1, 1, -1, 1};
             p.planes = {1, -10};
             m.vertex_count = 2;
             m.vertices[0] = {-100, 0, 0, 1};
             m.vertices[1] = {100, 0, 0, 1};
             m.edge_count = 2;
             m.edges[0] = {1, 1};
             m.edges[1] = {2, 2};
         },
         {"the window (-1, 1, -1, 1) shows nothing of the model: no edge passes through it"},
         {15, 16, 17, 18}},
        {"every edge beyond the back plane",
         [](ViewParams& p, WireModel&) { p.planes.back = 0.5; },
         {"all 15 edges lie outside the view volume, all beyond the back plane"},
         {}},
        {"the one edge beyond the back plane",
         [](ViewParams& p, WireModel& m) {
             // Cutting the count to 1 keeps the house's first edge and drops the rest. The hint
             // must then speak of "the one edge" instead of "all 15 edges".
             m.edge_count = 1;
             p.planes.back = 0.5;
         },
         {"the one edge lies outside the view volume, beyond the back plane"},
         {}},
        {"F behind the eye, in Spanish",
         [](ViewParams& p, WireModel&) { p.planes.front = 40.5; },
         {"F 40,5 está detrás del ojo (PRP z 28,28): en perspectiva el plano delantero va entre el ojo y "
          "el plano trasero, y así no queda nada que ver"},
         {13, 12},
         Language::Spanish},
        {"a window the model misses, in Spanish",
         [](ViewParams& p, WireModel&) { p.window = {-200, -100.5, 100, 200}; },
         {"la ventana (-200; -100,5; 100; 200) no muestra nada del modelo: todas las aristas quedan más "
          "allá de su lado derecho"},
         {15, 16, 17, 18},
         Language::Spanish},
    };
    for (const WarningRow& row : rows) {
        SCOPED_TRACE(row.name);
        ViewParams p = house_params();
        WireModel m;
        load_house_model(m);
        row.setup(p, m);
        // Each camera is drawn twice, without and with a recorder, and the number of calls must
        // agree: watching the edges must not add or drop any drawing.
        testing::RecordingSurface plain(400);
        redraw(p, m, plain);
        testing::RecordingSurface counted(400);
        TraceRecorder recorder;
        redraw(p, m, counted, &recorder);
        EXPECT_EQ(counted.calls().size(), plain.calls().size());
        DiagnosisContext c = english(&p);
        c.model = &m;
        c.language = row.language;
        c.decimal_separator = row.language == Language::Spanish ? "," : ".";
        // The warning needs two sources: the context for the values that are wrong in themselves,
        // such as F behind the eye, and the tally of the traced edges for what became of them,
        // such as all lying beyond one side.
        const Diagnosis d = warn(c, tally_edges(recorder.trace()));
        EXPECT_EQ(d.hints, row.warnings);
        EXPECT_EQ(d.fields, row.fields);
    }
    // With no params and an empty tally there is nothing to judge, and warn() must return an empty
    // diagnosis.
    EXPECT_TRUE(warn(english(), {}).empty());
}

TEST(Diagnosis, BackPlaneAtTheEyeIsHarmlessInParallel)
{
    ViewParams p = house_params();
    p.projection = Projection::Parallel;
    // In perspective these planes divide by zero at ScaleX, as the row back_plane_at_the_eye
    // expects. In parallel the eye's distance sets no scale, so the same value must draw.
    p.planes.back = p.prp.z;
    WireModel m;
    load_house_model(m);
    testing::RecordingSurface surface(400);
    EXPECT_NO_THROW(redraw(p, m, surface));
}

// One text typed into one field, and the failure read_fields() must raise for it. The edit counts
// from 1, and the message is expected in English whatever the language of the hints.
struct TextRow {
    const char* name;
    int edit;
    std::string text;
    std::string separator;
    Language language;
    std::string message;
    Hints hints;
};

TEST(Diagnosis, FieldTextsNameTheFieldAndTheOtherSeparator)
{
    // Another separator is suggested only if the text would read with it: '28,28' would, '1,2,3'
    // would not. 1e400 is beyond a double and raises the overflow fault, while texts too large
    // even for the extended range are rejected as texts and still get the hint about magnitude.
    // 1e-5000 is not too large and 1e5000x is not a number at all, so neither gets it.
    const std::vector<TextRow> rows = {
        {"comma_where_point", 12, "28,28", ".", Language::English,
         "'28,28' is not a valid floating point value",
         {"the value of --prp Z is not a number",
          "'28,28' would read with ',' as the decimal separator, but numbers here use '.'"}},
        {"point_where_comma", 12, "28.28", ",", Language::Spanish,
         "'28.28' is not a valid floating point value",
         {"el texto de PRP z no es un número",
          "'28.28' se leería con '.' como separador decimal, pero este sistema usa ','"}},
        {"not_a_number", 15, "abc", ".", Language::Spanish, "'abc' is not a valid floating point value",
         {"el texto de u-min no es un número"}},
        {"two_separators", 1, "1,2,3", ".", Language::English,
         "'1,2,3' is not a valid floating point value", {"the value of --vrp X is not a number"}},
        {"beyond_a_double", 14, "1e400", ".", Language::English, "Floating point overflow",
         {"--back holds a number beyond the range of numbers (up to 1.7976931348623157e+308)"}},
        // Beyond the extended range too: rejected as a text, but for its
        // magnitude, through its digits or through its exponent.
        {"beyond_extended_digits", 14, std::string(100'000, '9'), ".", Language::English,
         "'" + std::string(100'000, '9') + "' is not a valid floating point value",
         {"--back holds a number beyond the range of numbers (up to 1.7976931348623157e+308)"}},
        {"beyond_extended_exponent", 13, "-2,5e5000", ",", Language::Spanish,
         "'-2,5e5000' is not a valid floating point value",
         {"F tiene un número mayor que el mayor número representable (1,7976931348623157e+308)"}},
        {"tiny_exponent_not_a_number", 13, "1e-5000", ".", Language::English,
         "'1e-5000' is not a valid floating point value", {"the value of --front is not a number"}},
        {"long_exponent_then_text", 13, "1e5000x", ".", Language::English,
         "'1e5000x' is not a valid floating point value", {"the value of --front is not a number"}},
    };
    for (const TextRow& row : rows) {
        SCOPED_TRACE(row.name);
        // The other fields hold their initial texts, written with the row's own separator, so the
        // replaced text is the only one that can fail.
        FieldTexts texts = initial_field_texts(row.separator);
        texts[static_cast<std::size_t>(row.edit - 1)] = row.text;
        FieldTextViews views;
        // Filled after the replacement above, so that the views show the row's text and not the
        // initial one.
        for (std::size_t i = 0; i < texts.size(); ++i) views[i] = texts[i];
        ViewParams p = house_params();
        try {
            read_fields(p, views, row.separator);
            ADD_FAILURE() << "no failure";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.what(), row.message);
            DiagnosisContext c = english(&p);
            c.language = row.language;
            c.decimal_separator = row.separator;
            const Diagnosis d = diagnose(failure, c);
            EXPECT_EQ(d.hints, row.hints);
            // Exactly one field gets the focus, the one whose text was replaced.
            EXPECT_EQ(d.fields, std::vector<int>{row.edit});
        }
    }
}

struct SceneRow {
    const char* name;
    std::string bytes;
    int code;  // 0 for the overflow fault
    std::string message;
    ScenePosition position;
    Hints hints;
};

TEST(Diagnosis, SceneFilesNameRecordLineOffsetAndText)
{
    const std::vector<SceneRow> rows = {
        {"malformed_coordinate", "2\n0 0 0\n0 x 0\n", kInvalidNumericInput, "Invalid numeric input",
         {SceneRecord::Vertex, 2, 3, 10, "x"},
         {"a.scene, vertex 2, line 3, byte 10: 'x' is not a number"}},
        {"malformed_count_after_blank_lines", "\n\r\n \r1.5\n", kInvalidNumericInput,
         "Invalid numeric input", {SceneRecord::VertexCount, 0, 4, 5, "1.5"},
         {"a.scene, the vertex count, line 4, byte 5: '1.5' is not a number"}},
        {"control_byte", "1\n0 \x7f 0\n", kInvalidNumericInput, "Invalid numeric input",
         {SceneRecord::Vertex, 1, 2, 4, "\x7f"},
         {"a.scene, vertex 1, line 2, byte 4: '\\x7f' is not a number"}},
        {"too_many_vertices", "101\n", kTooManyVertices,
         "Scene file exceeds the capacity of 100 vertices", {SceneRecord::VertexCount, 0, 1, 0, "101"},
         {"a.scene, line 1, byte 0: the vertex count is 101, and a model holds at most 100"}},
        {"too_many_edges", "1\n0 0 0\n$FF\n", kTooManyEdges,
         "Scene file exceeds the capacity of 100 edges", {SceneRecord::EdgeCount, 0, 3, 8, "$FF"},
         {"a.scene, line 3, byte 8: the edge count is $FF, and a model holds at most 100"}},
        {"missing_vertex", "2\r\n0 0 0\r\n1 1 1\r\n2\r\n1 2\r\n2 7\r\n", kMissingVertex,
         "Scene file edge 2 refers to a missing vertex", {SceneRecord::Edge, 2, 6, 27, "7"},
         {"a.scene, edge 2, line 6, byte 27: vertex '7' is not among the file's vertices"}},
        {"overflowing_coordinate", "1\n0 1e400 0\n", 0, "Floating point overflow",
         {SceneRecord::Vertex, 1, 2, 4, "1e400"},
         {"a.scene, vertex 1, line 2, byte 4: '1e400' is beyond the range of numbers"}},
    };
    for (const SceneRow& row : rows) {
        SCOPED_TRACE(row.name);
        WireModel m;
        try {
            load_scene_text(row.bytes, m, 3);  // small pieces: lines straddle refills
            ADD_FAILURE() << "no failure";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.what(), row.message);
            // Two kinds of failure carry a position: SceneFileError with a code, and
            // SceneNumberOverflow without one. They are told apart by type, as the catch takes
            // their common base.
            const auto* file = dynamic_cast<const SceneFileError*>(&failure);
            const auto* overflow = dynamic_cast<const SceneNumberOverflow*>(&failure);
            // Must stop the test on a mismatch, not just record it: below, overflow is
            // dereferenced whenever file is null, and this check guarantees that one of the two is
            // there.
            ASSERT_TRUE(row.code == 0 ? overflow != nullptr : file != nullptr);
            if (file != nullptr) {
                EXPECT_EQ(file->code(), row.code);
            }
            const ScenePosition& at = file != nullptr ? file->position() : overflow->position();
            EXPECT_EQ(at.record, row.position.record);
            EXPECT_EQ(at.number, row.position.number);
            EXPECT_EQ(at.line, row.position.line);
            EXPECT_EQ(at.offset, row.position.offset);
            EXPECT_EQ(at.text, row.position.text);
            DiagnosisContext c = english();
            // The text was loaded from memory and has no path, so the name that opens the hints
            // comes from the context alone.
            c.scene_path = "a.scene";
            EXPECT_EQ(diagnose(failure, c).hints, row.hints);
        }
    }
}

// The line of a failure is counted from the file again once it has arisen:
// beyond the first buffer of a file it is still right, and a pipe, which
// cannot be read again, gives none.
TEST(Diagnosis, SceneLinesBeyondTheFirstBufferAndFromPipes)
{
    // 300 KiB of text after the three numbers of the first vertex. The reader passes over it, and
    // it pushes the faulty line far down the file.
    const std::string comment(300 * 1024, 'c');
    const std::string bytes = "2\r\n0 0 0 " + comment + "\r\n\r\n0 0 ?\r\n";
    const std::uint64_t offset = bytes.size() - 3;
    const std::string path = ::testing::TempDir() + "diagnosis_long.scene";
    {
        // The block ends with the file closed, so that everything written has left the stream's
        // buffer before load_scene_file() opens the same path.
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    WireModel m;
    try {
        load_scene_file(path, m);
        ADD_FAILURE() << "no failure";
    } catch (const SceneFileError& e) {
        EXPECT_EQ(e.code(), kInvalidNumericInput);
        EXPECT_EQ(e.position().line, 4);
        EXPECT_EQ(e.position().offset, offset);
        EXPECT_EQ(e.position().text, "?");
    }
    std::remove(path.c_str());

    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const std::string small = "1\n0 0 ?\n";
    // Written before anyone reads: eight bytes fit in the pipe, so the call does not block. The
    // write end is closed before loading starts, so that a reader which empties the pipe meets its
    // end instead of waiting for more.
    ASSERT_EQ(::write(ends[1], small.data(), small.size()), static_cast<ssize_t>(small.size()));
    ::close(ends[1]);
    try {
        load_scene_descriptor(ends[0], m);
        ADD_FAILURE() << "no failure";
    } catch (const SceneFileError& e) {
        // Within the first buffer the line needs no reading again.
        EXPECT_EQ(e.position().line, 2);
        // "1\n" takes bytes 0 and 1 and "0 0 " bytes 2 to 5, which leaves the question mark at
        // byte 6.
        EXPECT_EQ(e.position().offset, 6u);
    }
    ::close(ends[0]);
}

TEST(Diagnosis, NoHintWhereNoRuleApplies)
{
    const ViewParams p = house_params();
    // Three faults made by hand: one with no step, one at a step that has no hint for an overflow,
    // and one whose step has a hint for an overflow but not for an invalid operation. A hint thus
    // depends on the kind of fault and the step together.
    const FloatFault unlocated(FaultKind::Overflow);
    FloatFault mpp_overflow(FaultKind::Overflow);
    mpp_overflow.set_step(FaultStep::MppZW);
    FloatFault invalid_transform(FaultKind::InvalidOperation);
    invalid_transform.set_step(FaultStep::VertexTransform);
    // The casts give the list one element type. Pointers to the base keep the objects whole, so
    // diagnose() can still tell a FloatFault from a plain Failure.
    for (const Failure* failure :
         {static_cast<const Failure*>(&unlocated), static_cast<const Failure*>(&mpp_overflow),
          static_cast<const Failure*>(&invalid_transform)}) {
        // The camera is supplied, so an empty result means that no rule applies, not that the
        // values for a hint were lacking.
        EXPECT_TRUE(diagnose(*failure, english(&p)).empty()) << failure->what();
    }
    EXPECT_TRUE(diagnose(Failure("Cannot write out.png"), english(&p)).empty());
    // A text read outside the fields names no field.
    EXPECT_TRUE(diagnose(ConversionError("x"), english()).empty());
}

// The world stage's fault, raised while the stage is drawn after a redraw
// without one: the hint gives the parameters that place the camera's
// geometry in the world, in both languages.
TEST(Diagnosis, TheWorldStageNamesTheCameraThatPlacesIt)
{
    // A parallel camera whose PRP z is tiny but not zero. Its projection lines shift by 70 /
    // 5e-306 = 1.4e307 in u for each unit of depth, so at F -34 they would be about 4.8e308 out,
    // beyond a double's 1.8e308. The fault itself is set by hand; the camera supplies the values
    // the hint quotes.
    ViewParams p = house_params();
    p.projection = Projection::Parallel;
    p.prp = {70, 0, 5e-306};
    p.planes = {-34, -29.5};
    FloatFault fault(FaultKind::Overflow);
    fault.set_step(FaultStep::WorldStage);
    EXPECT_EQ(diagnose(fault, english(&p)).hints,
              Hints{"the world stage cannot be drawn: with VRP (16, 0, 54), PRP (70, 0, 5e-306), the window "
                    "(-20, 20, -5, 35), F -34 and B -29.5, the camera's view volume or the model goes beyond "
                    "the range of numbers in world coordinates"});
    // Diagnoses the same fault again with only language and separator changed, so the two hints
    // must differ in wording and number format alone.
    DiagnosisContext spanish = english(&p);
    spanish.language = Language::Spanish;
    spanish.decimal_separator = ",";
    EXPECT_EQ(diagnose(fault, spanish).hints,
              Hints{"la etapa del mundo no se puede dibujar: con VRP (16; 0; 54), PRP (70; 0; 5e-306), la "
                    "ventana (-20; 20; -5; 35), F -34 y B -29,5, el volumen de visión de la cámara o el modelo "
                    "sale del rango de los números en coordenadas del mundo"});
}

TEST(Diagnosis, NumbersAndTexts)
{
    EXPECT_EQ(shortest_number(28.28, ","), "28,28");
    EXPECT_EQ(shortest_number(1e-300, "."), "1e-300");
    // The sign of a negative zero is kept, so the text reads back as the same value.
    EXPECT_EQ(shortest_number(-0.0, "."), "-0");
    EXPECT_EQ(as_sentence("el vértice 7 está en el ojo"), "El vértice 7 está en el ojo.");
    // A sentence that opens with a parameter's name keeps its small letter and gains only the full
    // stop, unlike the one above, whose first word is capitalised.
    EXPECT_EQ(as_sentence("u-min y u-max valen los dos 20"), "u-min y u-max valen los dos 20.");
    // With a decimal comma, the members of a vector are set apart by "; ".
    ViewParams p = house_params();
    // The model stays as constructed, without the house: a VPN of length zero fails while the
    // camera's rotation is built, and its hint quotes only the camera. That is also why the
    // context below is given no model.
    p.vpn = {0, 0, 0};
    WireModel m;
    testing::RecordingSurface surface(400);
    try {
        redraw(p, m, surface);
    } catch (const FloatFault& fault) {
        DiagnosisContext c = english(&p);
        c.language = Language::Spanish;
        c.decimal_separator = ",";
        EXPECT_EQ(diagnose(fault, c).hints,
                  Hints{"VPN (0; 0; 0) tiene longitud cero: no da la dirección de la normal del "
                        "plano de vista"});
    }
}

}  // namespace
}  // namespace mirador
