#include "view_settings/view_params.h"

#include <cmath>

#include "geometry/numeric.h"
#include "view_settings/number_text.h"
#include "view_settings/text_to_number.h"

namespace mirador {

void set_view_params(ViewParams& params, const ViewSetup& s)
{
    params.vrp = s.vrp;
    params.vpn = {s.vpn.x, s.vpn.y, s.vpn.z, 1};
    params.vup = {s.vup.x, s.vup.y, s.vup.z, 1};
    params.prp = s.prp;
    params.u_min = s.u_min;
    params.u_max = s.u_max;
    params.v_min = s.v_min;
    params.v_max = s.v_max;
    params.f = s.f;
    params.b = s.b;
    params.xv_min = s.xv_min;
    params.yv_min = s.yv_min;
    params.xv_max = s.xv_max;
    params.yv_max = s.yv_max;
    params.parallel = s.parallel;
}

void set_viewport_edges(ViewParams& params, const DeviceViewport& viewport)
{
    params.xv_min = viewport.x_min;
    params.yv_min = viewport.y_min;
    params.xv_max = viewport.x_max;
    params.yv_max = viewport.y_max;
}

ViewSetup startup_view_setup(const DeviceViewport& viewport)
{
    ViewSetup s;
    s.parallel = false;
    s.vrp = {16, 0, 54};
    s.vpn = {1, 0, 1};
    s.vup = {0, 1, 0};
    s.prp = {0, 25, store(square_root(2) * 20)};  // 28.284271247461902
    s.u_min = -20;
    s.u_max = 20;
    s.v_min = -5;
    s.v_max = 35;
    s.f = 1;
    s.b = -29;
    s.xv_min = viewport.x_min;
    s.yv_min = viewport.y_min;
    s.xv_max = viewport.x_max;
    s.yv_max = viewport.y_max;
    return s;
}

double& field_value(ViewParams& p, int field)
{
    switch (field) {
    case 1: return p.vrp.x;
    case 2: return p.vrp.y;
    case 3: return p.vrp.z;
    case 4: return p.vpn.x;
    case 5: return p.vpn.y;
    case 6: return p.vpn.z;
    case 7: return p.vup.x;
    case 8: return p.vup.y;
    case 9: return p.vup.z;
    case 10: return p.prp.x;
    case 11: return p.prp.y;
    case 12: return p.prp.z;
    case 13: return p.f;
    case 14: return p.b;
    case 15: return p.u_min;
    case 16: return p.v_min;
    case 17: return p.u_max;
    case 18: return p.v_max;
    }
    throw std::out_of_range("no such field");
}

void read_fields(ViewParams& params, const std::array<std::string_view, kFieldCount>& field_texts,
                 std::string_view decimal_separator)
{
    for (const int field : kFieldReadOrder) {
        field_value(params, field) = text_to_number(field_texts[field - 1], decimal_separator);
    }
}

ViewParams initial_field_params(const DeviceViewport& viewport)
{
    ViewParams p;
    set_view_params(p, startup_view_setup({}));
    read_fields(p, kInitialFieldTexts, ".");
    set_viewport_edges(p, viewport);
    return p;
}

ViewFit fit_view_to_model(const BoundingBox& box, const DeviceViewport& viewport,
                          std::string_view sep)
{
    using E = Extended;
    const double prp_x = store((E(box.x_min) + box.x_max) / 2);
    const double prp_y = store((E(box.y_min) + box.y_max) / 2);
    const double depth = store(E(box.z_max) - box.z_min);
    const double prp_z = std::fabs(depth);
    const double b = -depth;
    const double u_min = store(E(box.x_min) - 1);
    const double u_max = store(E(box.x_max) + 1);
    const double v_min = store(E(box.y_min) - 1);
    const double v_max = store(E(box.y_max) + 1);

    ViewFit fit;
    fit.texts = {"0",
                 "0",
                 format_number(box.z_max, sep),
                 "0",
                 "0",
                 "1",
                 "0",
                 "1",
                 "0",
                 format_number(prp_x, sep),
                 format_number(prp_y, sep),
                 format_number(prp_z, sep),
                 "0",
                 format_number(b, sep),
                 format_number(u_min, sep),
                 format_number(u_max, sep),
                 format_number(v_min, sep),
                 format_number(v_max, sep)};

    ViewSetup& s = fit.setup;
    s.parallel = false;
    s.vrp = {0, 0, box.z_max};
    s.vpn = {0, 0, 1};
    s.vup = {0, 1, 0};
    s.prp = {prp_x, prp_y, prp_z};
    s.f = 0;
    s.b = b;
    s.u_min = u_min;
    s.u_max = u_max;
    s.v_min = v_min;
    s.v_max = v_max;
    s.xv_min = viewport.x_min;
    s.yv_min = viewport.y_min;
    s.xv_max = viewport.x_max;
    s.yv_max = viewport.y_max;
    return fit;
}

}  // namespace mirador
