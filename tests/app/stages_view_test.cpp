// SPDX-License-Identifier: MIT
#include "app/stages_view.h"

#include <gtest/gtest.h>

#include <string>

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
}  // namespace mirador
