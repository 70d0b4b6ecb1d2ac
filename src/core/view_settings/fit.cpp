// SPDX-License-Identifier: MIT
#include "view_settings/fit.h"

#include "geometry/numeric.h"
#include "view_settings/number_text.h"

namespace mirador {

ViewParams fit_view_to_model(const BoundingBox& box, DeviceViewport viewport)
{
    return at_step(FaultStep::FitStore, [&] {
        const double prp_x = store((Extended(box.x_min) + box.x_max) / 2);
        const double prp_y = store((Extended(box.y_min) + box.y_max) / 2);
        // The front plane stands 1 in front of the model and the back plane
        // 1 behind it, so that no vertex lies on either plane.
        const Extended depth = Extended(box.z_max) - box.z_min;

        ViewParams p;
        p.vrp = {0, 0, store(Extended(box.z_max) + 1)};
        p.vpn = {0, 0, 1};
        p.vup = {0, 1, 0};
        p.prp = {prp_x, prp_y, store((depth < 0 ? -depth : depth) + 2)};
        p.window = {.u_min = store(Extended(box.x_min) - 1),
                    .u_max = store(Extended(box.x_max) + 1),
                    .v_min = store(Extended(box.y_min) - 1),
                    .v_max = store(Extended(box.y_max) + 1)};
        p.planes = {.front = 0, .back = store(-(depth + 2))};
        p.viewport = viewport;
        p.projection = Projection::Perspective;
        return p;
    });
}

FieldTexts fitted_field_texts(const ViewParams& fitted, std::string_view sep)
{
    // Only the numbers that come from the model are written out; the fixed
    // ones keep their short texts.
    ViewParams p = fitted;
    FieldTexts texts;
    for (const FieldDescriptor& field : kFields) {
        std::string& text = texts[static_cast<std::size_t>(field.edit - 1)];
        switch (field.edit) {
        case 3: case 10: case 11: case 12: case 14: case 15: case 16: case 17: case 18:
            text = format_number(field.value(p), sep);
            break;
        case 6: case 8:
            text = "1";
            break;
        default:
            text = "0";
            break;
        }
    }
    return texts;
}

}  // namespace mirador
