// SPDX-License-Identifier: MIT
#include "app/stages_view.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "core/failure.h"
#include "view_settings/fields.h"
#include "viewing/drawing.h"
#include "viewing/trace.h"

namespace mirador {
namespace {

// What the viewer's redraw hands "Etapas" for `params` on the house.
app::LastRedraw house_redraw(ViewParams params)
{
    app::LastRedraw out;
    out.params = params;
    load_house_model(out.model);
    NoPicture surface(params.viewport.y_max);
    TraceRecorder recorder;
    try {
        redraw(out.params, out.model, surface, &recorder);
    } catch (const Failure&) {
    }
    out.trace = recorder.trace();
    return out;
}

ViewParams start_up() { return initial_field_params({0, 400, 0, 400}); }

TEST(StagesView, TheCanonicalStepShowsMppAsTheTraceHoldsIt)
{
    app::StagesView view;
    view.show(house_redraw(start_up()));
    // The first showing opens at the last step before the device picture.
    ASSERT_EQ(view.step(), StageStep::Canonical);
    EXPECT_EQ(view.position(), 6);
    EXPECT_EQ(view.position_count(), 8);
    EXPECT_EQ(view.factor(), "Mpp = 1 0      0      0\n"
                             "      0 1      0      0\n"
                             "      0 0 1.9093 0.9093\n"
                             "      0 0     -1      0");
    view.set_exact(true);
    EXPECT_EQ(view.factor().substr(0, 17), "Mpp = 1 0        ");
    EXPECT_NE(view.factor().find("1.9093"), std::string::npos);
    EXPECT_EQ(view.caption().substr(0, 19), "Paso 7 de 8: tras M");

    app::StagesView comma(",");
    comma.show(house_redraw(start_up()));
    EXPECT_EQ(comma.factor(), "Mpp = 1 0      0      0\n"
                              "      0 1      0      0\n"
                              "      0 0 1,9093 0,9093\n"
                              "      0 0     -1      0");
}

TEST(StagesView, TheDevicePictureAndEachStepKeepTheirPlaceAcrossProjections)
{
    ViewParams parallel = start_up();
    parallel.projection = Projection::Parallel;
    app::StagesView view;
    view.show(house_redraw(start_up()));
    // The device picture stays the device picture.
    view.set_position(view.position_count() - 1);
    EXPECT_EQ(view.step(), std::nullopt);
    EXPECT_NE(view.factor().find("píxel: x = X'/W', fila = 400 − Y'/W'"), std::string::npos);
    view.show(house_redraw(parallel));
    EXPECT_EQ(view.step(), std::nullopt);
    EXPECT_EQ(view.position(), 6);
    // A step the other projection has not gives the last one before it.
    view.show(house_redraw(start_up()));
    view.want_step(static_cast<int>(StageStep::TranslatePrp));
    EXPECT_EQ(view.step(), StageStep::TranslatePrp);
    EXPECT_EQ(view.factor().substr(0, 10), "T(-PRP) = ");
    view.show(house_redraw(parallel));
    EXPECT_EQ(view.step(), StageStep::Rotate);
    view.set_position(99);
    EXPECT_EQ(view.position(), view.position_count() - 1);
    view.set_position(0);
    EXPECT_EQ(view.factor(), "Coordenadas del mundo:\nninguna matriz todavía.");
    EXPECT_FALSE(view.moves_from(-1));
    EXPECT_TRUE((view.set_position(1), view.moves_from(0)));
}

TEST(StagesView, TheStatusSaysHowTheLastRedrawEnded)
{
    app::StagesView view;
    app::LastRedraw drawn = house_redraw(start_up());
    drawn.hints = {"ninguna arista queda dentro"};
    view.show(drawn);
    EXPECT_EQ(view.status(), "Redibujado completo: 10 vértices, 15 aristas.\nAviso: ninguna arista queda dentro.");

    ViewParams faulty = start_up();
    faulty.vpn = {0, 0, 0};
    app::LastRedraw fault = house_redraw(faulty);
    ASSERT_TRUE(fault.trace.fault.has_value());
    fault.hints = {"VPN es el vector nulo"};
    view.show(fault);
    EXPECT_TRUE(view.status().starts_with("El último redibujado se detuvo por una operación no válida (el mensaje «"))
        << view.status();
    EXPECT_NE(view.status().find(" Paso: R: n = VPN / |VPN|.\nVPN es el vector nulo."), std::string::npos);
    // A step the trace did not reach cannot be drawn, and says why.
    view.set_position(3);
    try {
        (void)view.stage();
        ADD_FAILURE() << "drawn";
    } catch (const Failure& f) {
        EXPECT_EQ(app::StagesView::failure_of(f), "el último redibujado terminó antes de este paso");
    }

    app::LastRedraw stopped;
    stopped.stopped = app::StoppedBeforeDrawing{"un texto que no es un número", "'abc' is not a valid floating point value",
                                                {"el texto de VPN x no es un número"}};
    view.show(stopped);
    EXPECT_FALSE(view.drawn());
    EXPECT_EQ(view.caption(), "");
    EXPECT_EQ(view.status(), "El último redibujado se detuvo antes de dibujar, al leer los campos, por un texto que no "
                             "es un número (el mensaje «'abc' is not a valid floating point value.»).\nEl texto de VPN "
                             "x no es un número.");
}

TEST(StagesView, TablesAndPicksFollowTheTrace)
{
    app::StagesView view;
    view.show(house_redraw(start_up()));
    const Trace& t = view.trace();
    const app::TableNumbers rounded;
    EXPECT_EQ(app::table_rows(app::StageTable::Matrices, t), static_cast<int>(4 * t.matrices.size() + 1));
    const int pixel = app::pixel_row_index(t);
    EXPECT_EQ(app::table_cell(app::StageTable::Matrices, t, pixel, 2, rounded, 400), "fila = 400 − Y'/W'");
    EXPECT_EQ(app::table_cell(app::StageTable::Matrices, t, 0, 0, rounded, 400), "T(-VRP)");
    EXPECT_EQ(app::table_cell(app::StageTable::Edges, t, 0, 1, rounded, 400), "1-2");
    EXPECT_EQ(app::table_header(app::StageTable::Vertices, 2, ","), "Visión (u; v; n; w)");
    EXPECT_EQ(app::table_number(0.70710678118654757, {false, ","}), "0,7071");
    EXPECT_EQ(app::table_number(12345678.9, {false, "."}), "1.2346e+07");
    EXPECT_EQ(app::table_number(99999.99996, {false, "."}), "100000");
    EXPECT_EQ(app::table_number(-0.00004, {false, "."}), "0");
    EXPECT_EQ(app::table_number(-0.0, {true, "."}), "-0");
    // Vertex 1 of the house ends edges 1 (its from end) and 5 (its to end).
    view.pick(app::StageTable::Vertices, 0);
    EXPECT_EQ(view.selection().kind, app::StageSelection::Kind::Vertex);
    EXPECT_EQ(view.selection().number, 1);
    EXPECT_FALSE(view.selection().ends.empty());
    view.pick(app::StageTable::Edges, 2);
    EXPECT_EQ(view.selection().kind, app::StageSelection::Kind::Edge);
    EXPECT_EQ(view.selection().number, 3);
    view.pick(app::StageTable::Edges, 999);
    EXPECT_EQ(view.selection().kind, app::StageSelection::Kind::None);
}

// Both faces turn and zoom the observers by these rules.
TEST(StagesView, ObserversTurnAndZoomOneWayInBothFaces)
{
    const StageView start = kStepStageView;  // -35, 30, 1
    struct Case {
        const char* name;
        StageView view;
        StageView expected;
    };
    const Case cases[] = {
        {"left", app::keyed(start, app::ObserverKey::Left), {-30, 30, 1}},
        {"right", app::keyed(start, app::ObserverKey::Right), {-40, 30, 1}},
        {"up", app::keyed(start, app::ObserverKey::Up), {-35, 35, 1}},
        {"down", app::keyed(start, app::ObserverKey::Down), {-35, 25, 1}},
        {"+", app::keyed(start, app::ObserverKey::ZoomIn), {-35, 30, 1.2}},
        {"-", app::keyed(start, app::ObserverKey::ZoomOut), {-35, 30, 1 / 1.2}},
        {"drag", app::dragged(start, 60, 20), {-65, 40, 1}},
        {"held above", app::turned(start, 0, 100), {-35, 89, 1}},
        {"held below", app::turned(start, 0, -200), {-35, -89, 1}},
        {"zoom held", app::zoomed(start, 100), {-35, 30, 1e3}},
        {"zoom held small", app::zoomed(start, -100), {-35, 30, 1e-3}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.view.azimuth, c.expected.azimuth) << c.name;
        EXPECT_EQ(c.view.elevation, c.expected.elevation) << c.name;
        EXPECT_EQ(c.view.zoom, c.expected.zoom) << c.name;
    }
}

}  // namespace
// A move by one step runs as frames from the step before to the new one
// and stops there; a longer jump, a move into the canonical volume or the
// device picture, and reduced motion go there at once.
TEST(StagesView, MovesBetweenStepsReachTheirStepAndStop)
{
    app::StagesView view;
    view.show(house_redraw(start_up()));
    view.set_position(2);
    view.move_to(3, 1000);
    EXPECT_EQ(view.position(), 3);  // the step the slider names, at once
    ASSERT_TRUE(view.moving());
    std::optional<app::StageMotion> frame = view.tick(1000);
    ASSERT_TRUE(frame);
    EXPECT_EQ(*frame, (app::StageMotion{2, 3, 0}));
    double last = 0;
    for (double now = 1000; now < 1000 + app::kMoveMilliseconds; now += app::kTickMilliseconds) {
        frame = view.tick(now);
        ASSERT_TRUE(frame) << now;
        EXPECT_GE(frame->t, last);
        EXPECT_LT(frame->t, 1);
        last = frame->t;
    }
    EXPECT_GT(last, 0.9);
    EXPECT_FALSE(view.tick(1000 + app::kMoveMilliseconds));
    EXPECT_FALSE(view.moving());
    EXPECT_EQ(view.position(), 3);

    struct Case {
        const char* what;
        int from, to;
        bool reduced;
    };
    for (const Case c : {Case{"a jump of two", 1, 3, false}, Case{"into the canonical volume", 5, 6, false},
                         Case{"into the device picture", 6, 7, false}, Case{"reduced motion", 2, 3, true}}) {
        view.set_reduced_motion(c.reduced);
        view.set_position(c.from);
        view.move_to(c.to, 5000);
        EXPECT_EQ(view.position(), c.to) << c.what;
        EXPECT_FALSE(view.moving()) << c.what;
        EXPECT_FALSE(view.tick(5000)) << c.what;
    }
    // Reduced motion set during a move ends it at its step.
    view.set_reduced_motion(false);
    view.set_position(2);
    view.move_to(1, 0);
    ASSERT_TRUE(view.moving());
    view.set_reduced_motion(true);
    EXPECT_FALSE(view.moving());
    EXPECT_EQ(view.position(), 1);
}

// "Reproducir" walks every step from the world to the device picture, each
// held, and stops on the device picture; pressed again it stops where it is.
TEST(StagesView, PlayingWalksEveryStepInTurn)
{
    for (const bool reduced : {false, true}) {
        app::StagesView view;
        view.show(house_redraw(start_up()));
        view.set_reduced_motion(reduced);
        view.play(0);
        EXPECT_TRUE(view.playing());
        EXPECT_EQ(view.position(), 0);
        std::vector<int> seen{0};
        int frames = 0;
        double now = 0;
        for (; now < 60000 && view.moving(); now += app::kTickMilliseconds) {
            if (view.tick(now)) ++frames;
            if (view.position() != seen.back()) seen.push_back(view.position());
        }
        EXPECT_FALSE(view.playing()) << reduced;
        EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7})) << reduced;
        // Frames between steps only where motion is allowed.
        EXPECT_EQ(frames > 0, !reduced);
        // Each step held, each move its time: about the sum of them.
        EXPECT_GE(now, 7 * app::kHoldMilliseconds);

        view.play(now);
        view.tick(now + app::kHoldMilliseconds + app::kMoveMilliseconds + 1);
        ASSERT_EQ(view.position(), 1);
        view.play(now + 2000);  // again: stop
        EXPECT_FALSE(view.playing());
        EXPECT_FALSE(view.moving());
        EXPECT_EQ(view.position(), 1);
    }
}

TEST(StagesView, TheObserverMovesFromOneStepsToTheNexts)
{
    ViewParams a = start_up();
    ViewParams b = a;
    b.window = {-10, 10, -20, 20};
    b.vrp = {4, 0, -2};
    EXPECT_EQ(app::observer_between(a, b, 0), a);
    EXPECT_EQ(app::observer_between(a, b, 1), b);
    const ViewParams half = app::observer_between(a, b, 0.5);
    EXPECT_EQ(half.window.u_max, (a.window.u_max + 10) / 2);
    EXPECT_EQ(half.vrp.x, (a.vrp.x + 4) / 2);
    EXPECT_EQ(app::eased(0, 400), 0);
    EXPECT_EQ(app::eased(200, 400), 0.5);
    EXPECT_EQ(app::eased(400, 400), 1);
    EXPECT_EQ(app::eased(-5, 400), 0);
}

// Rounded cells show 0 for -0 and for what rounds to it, the exact view
// keeps -0; and the rounding reads the C library's digits whatever decimal
// point its locale writes (Qt sets the user's locale at start: with
// es_ES.UTF-8, printf writes "1,0000"; once this overran a buffer).
TEST(StagesView, RoundedNumbersShowZeroWhateverTheLocale)
{
    const std::string was = std::setlocale(LC_NUMERIC, nullptr);
    const bool spanish = std::setlocale(LC_NUMERIC, "es_ES.UTF-8") != nullptr;
    const app::TableNumbers rounded;
    const app::TableNumbers exact{true, "."};
    struct Case {
        double v;
        const char* rounded;
        const char* exact;
    };
    for (const Case c : {Case{-0.0, "0", "-0"}, Case{-0.00004, "0", "-4e-05"}, Case{1, "1", "1"},
                         Case{0.7071067811865476, "0.7071", "0.7071067811865476"}, Case{-1.03125, "-1.0313", "-1.03125"},
                         Case{123456789, "1.2346e+08", "123456789"}}) {
        EXPECT_EQ(app::table_number(c.v, rounded), c.rounded) << c.v;
        EXPECT_EQ(app::table_number(c.v, exact), c.exact) << c.v;
    }
    std::setlocale(LC_NUMERIC, was.c_str());
    if (!spanish) GTEST_SKIP() << "es_ES.UTF-8 is not installed: only the C locale was tried";
}

}  // namespace mirador
