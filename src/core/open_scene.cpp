// SPDX-License-Identifier: MIT
#include "core/open_scene.h"

#include "model/scene_reader.h"
#include "view_settings/fit.h"

namespace mirador {

namespace {

// Loads with `load`, then fits and commits as open_scene describes.
template <typename Load>
std::optional<FieldTexts> load_and_fit(ViewerState& state, std::string_view sep, Load load)
{
    // Entries beyond the new counts keep the contents they had, as when the
    // file is read straight into the state's model.
    WireModel model = state.model;
    load(model);
    const BoundingBox box = compute_bounding_box(model);
    std::optional<ViewParams> params;
    std::optional<FieldTexts> texts;
    if (model.vertex_count > 0) {
        params = fit_view_to_model(box, state.params.viewport);
        texts = fitted_field_texts(*params, sep);
    }

    state.model = model;
    state.box = box;
    if (params) state.params = *params;
    return texts;
}

}  // namespace

std::optional<FieldTexts> open_scene(ViewerState& state, const std::string& path, std::string_view sep,
                                     SceneLoadControl* control)
{
    return load_and_fit(state, sep, [&](WireModel& model) { load_scene_file(path, model, control); });
}

std::optional<FieldTexts> open_scene_descriptor(ViewerState& state, int fd, std::string_view sep)
{
    return load_and_fit(state, sep, [&](WireModel& model) { load_scene_descriptor(fd, model); });
}

std::optional<FieldTexts> open_loaded_scene(ViewerState& state, const WireModel& loaded, std::string_view sep)
{
    return load_and_fit(state, sep, [&](WireModel& model) { model = loaded; });
}

std::optional<FieldTexts> refit_scene(ViewerState& state, std::string_view sep)
{
    if (state.model.vertex_count <= 0) return std::nullopt;
    const ViewParams params = fit_view_to_model(state.box, state.params.viewport);
    FieldTexts texts = fitted_field_texts(params, sep);
    state.params = params;
    return texts;
}

}  // namespace mirador
