#include "open_scene.h"

#include "model/scene_reader.h"
#include "view_settings/fit.h"

namespace mirador {

FieldTexts open_scene(ViewerState& state, const std::string& path, std::string_view sep)
{
    // Entries beyond the new counts keep the contents they had, as when the
    // file is read straight into the state's model.
    WireModel model = state.model;
    load_scene_file(path, model);
    const BoundingBox box = compute_bounding_box(model);
    const ViewParams params = fit_view_to_model(box, state.params.viewport);
    FieldTexts texts = fitted_field_texts(params, sep);

    state.model = model;
    state.box = box;
    state.params = params;
    return texts;
}

FieldTexts refit_scene(ViewerState& state, std::string_view sep)
{
    const ViewParams params = fit_view_to_model(state.box, state.params.viewport);
    FieldTexts texts = fitted_field_texts(params, sep);
    state.params = params;
    return texts;
}

}  // namespace mirador
