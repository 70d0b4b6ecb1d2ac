// SPDX-License-Identifier: MIT
#include "view_settings/presets.h"

#include "geometry/matrix.h"
#include "geometry/numeric.h"
#include "viewing/viewing.h"

namespace mirador {
namespace {

// How a preset looks at the model: its view plane's normal and up, and for
// an oblique projection the length its receding lines keep.
struct Orientation {
    Vec3 vpn;
    Vec3 vup;
    double receding_length = 0;  // 0: projectors perpendicular to the view plane
};

Orientation orientation_of(Preset preset)
{
    constexpr Vec3 y_up{0, 1, 0};
    switch (preset) {
    case Preset::Front: return {{0, 0, 1}, y_up};
    case Preset::Top: return {{0, 1, 0}, {0, 0, -1}};
    case Preset::Side: return {{1, 0, 0}, y_up};
    case Preset::Isometric: return {{1, 1, 1}, y_up};
    // n = (1, 1, sqrt 7) / 3: x and y shortened to sqrt(8) / 3, z to half that.
    case Preset::Dimetric: return {{1, 1, store(square_root(7))}, y_up};
    // n = (2, 3, 6) / 7: x, y, z shortened to sqrt 45, sqrt 40, sqrt 13 over 7.
    case Preset::Trimetric: return {{2, 3, 6}, y_up};
    case Preset::Cavalier: return {{0, 0, 1}, y_up, 1};
    case Preset::Cabinet: return {{0, 0, 1}, y_up, 0.5};
    case Preset::OnePoint: return {{0, 0, 1}, y_up};
    case Preset::TwoPoint: return {{1, 0, 1}, y_up};
    case Preset::ThreePoint: return {{1, 1, 1}, y_up};
    }
    return {{0, 0, 1}, y_up};
}

double plain_zero(double value) { return value == 0 ? 0.0 : value; }

struct Extent {
    Extended low, high;
    void take(Extended value)
    {
        if (value < low) low = value;
        if (value > high) high = value;
    }
};

}  // namespace

const PresetRow& preset_row(Preset preset)
{
    for (const PresetRow& row : kPresets) {
        if (row.preset == preset) return row;
    }
    return kPresets[0];
}

std::optional<Preset> find_preset(std::string_view key)
{
    for (const PresetRow& row : kPresets) {
        if (row.key == key) return row.preset;
    }
    return std::nullopt;
}

ViewParams preset_view(Preset preset, const BoundingBox& box, DeviceViewport viewport)
{
    return at_step(FaultStep::FitStore, [&] {
        const Orientation o = orientation_of(preset);
        // The box's corners in the view's u, v, n, measured from the world's
        // origin, as the camera's own rotation carries them.
        const Matrix4 r = rotation_matrix(o.vpn, o.vup);
        std::array<Vec4, 8> corners;
        for (int i = 0; i < 8; ++i) {
            corners[static_cast<std::size_t>(i)] = {(i & 1) ? box.x_max : box.x_min,
                                                    (i & 2) ? box.y_max : box.y_min,
                                                    (i & 4) ? box.z_max : box.z_min, 1};
        }
        std::array<Vec4, 8> seen;
        transform_vertices(corners, r, seen, 8);

        Extent n{seen[0].z, seen[0].z};
        for (const Vec4& c : seen) n.take(c.z);
        // The view plane 1 in front of the nearest corner, through a VRP on
        // the line from the origin along VPN.
        const double plane = store(n.high + 1);
        const Extended depth = n.high - n.low;

        // The oblique projections shear each corner along the receding
        // direction by its distance behind the view plane.
        const double half_root_2 = store(square_root(2) / 2);  // cos 45 = sin 45
        const double shear = store(Extended(o.receding_length) * half_root_2);
        Extent u{seen[0].x, seen[0].x};
        Extent v{seen[0].y, seen[0].y};
        for (const Vec4& c : seen) {
            const Extended behind = plane - Extended(c.z);
            u.take(c.x + shear * behind);
            v.take(c.y + shear * behind);
        }

        ViewParams p;
        p.vrp = {plain_zero(store(Extended(r[2][0]) * plane)), plain_zero(store(Extended(r[2][1]) * plane)),
                 plain_zero(store(Extended(r[2][2]) * plane))};
        p.vpn = o.vpn;
        p.vup = o.vup;
        p.window = {.u_min = store(u.low - 1), .u_max = store(u.high + 1),
                    .v_min = store(v.low - 1), .v_max = store(v.high + 1)};
        p.planes = {.front = 0, .back = store(-(depth + 2))};
        p.viewport = viewport;
        p.projection = preset_row(preset).projection;
        const double distance = store(depth + 2);
        if (p.projection == Projection::Perspective) {
            // As the fit: in front of the centre of the box's picture.
            p.prp = {store((u.low + u.high) / 2), store((v.low + v.high) / 2), distance};
        } else {
            // In front of the window's centre, worked out as the normalizing
            // matrix works it out, so that the projectors of the orthographic
            // views are exactly perpendicular to the view plane; the oblique
            // ones come from up and to the right by the shear per unit of
            // distance, so receding lines go up and to the right.
            const Extended cu = store((Extended(p.window.u_min) + p.window.u_max) / 2);
            const Extended cv = store((Extended(p.window.v_min) + p.window.v_max) / 2);
            p.prp = {store(cu + Extended(shear) * distance), store(cv + Extended(shear) * distance),
                     distance};
        }
        return p;
    });
}

}  // namespace mirador
