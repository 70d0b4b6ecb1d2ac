// SPDX-License-Identifier: MIT
// A face of the viewer with no windows: the scene is a picture in memory,
// boxes and saved files are recorded, and a scene file loads at once. The
// layer's tests and its runner of the parity table drive the viewer through
// it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/viewer.h"
#include "canvas/image.h"
#include "canvas/image_surface.h"
#include "core/open_scene.h"

namespace mirador::testing {

class LayerFace : public app::Face {
public:
    Image scene{400, 400, {0xffffff, 0x000000}};
    std::vector<app::Box> boxes;
    std::map<std::string, std::string> written;
    FieldTexts shown_texts;
    Projection shown_projection = Projection::Perspective;
    int redraws_finished = 0;
    int erases = 0;
    bool stages = false;
    std::vector<app::LastRedraw> stage_shows;
    // While set, a load is held here instead of ending at once: the test ends
    // it with finish_load().
    bool hold_loads = false;
    std::optional<std::string> held_load;
    // Set to make show_box() leave the box open until close_box().
    bool hold_boxes = false;
    app::Viewer* viewer = nullptr;

    void show_scene() override {}
    DeviceViewport scene_viewport() override { return {0, 400, 0, 400}; }
    void erase_scene() override
    {
        scene.fill(0);
        ++erases;
    }
    void draw_scene(const std::function<void(Surface&)>& drawing) override
    {
        ImageSurface surface(scene);
        drawing(surface);
    }
    void present_scene() override {}
    void show_field_texts(const FieldTexts& texts) override { shown_texts = texts; }
    void show_projection(Projection projection) override { shown_projection = projection; }
    void show_box(const app::Box& box) override
    {
        boxes.push_back(box);
        if (!hold_boxes) viewer->box_closed();
    }
    void close_box() { viewer->box_closed(); }
    void load_scene(const std::string& path) override
    {
        if (hold_loads) {
            held_load = path;
            return;
        }
        finish_load(path);
    }
    void finish_load(const std::string& path, bool cancelled = false)
    {
        app::SceneLoad load;
        load.cancelled = cancelled;
        if (!cancelled) {
            try {
                ViewerState state = viewer->state();
                load.texts = open_scene(state, path, viewer->decimal_separator());
                load.loaded = std::move(state);
            } catch (...) {
                load.failure = std::current_exception();
            }
        }
        held_load.reset();
        viewer->scene_loaded(path, std::move(load));
    }
    bool is_camera_file(const std::string& path) override { return is_camera_file_name(path); }
    void write_file(const std::string& path, std::string_view bytes) override { written[path] = std::string(bytes); }
    void save_scene_picture(const std::string& path) override { written[path] = "(picture)"; }
    bool stages_shown() const override { return stages; }
    void show_last_redraw(const app::LastRedraw& last) override { stage_shows.push_back(last); }
    void redraw_finished() override { ++redraws_finished; }
};

// A viewer on a LayerFace, as after start-up and its first redraw.
struct LayerViewer {
    LayerFace face;
    app::Viewer viewer;
    explicit LayerViewer(std::string separator = ".") : viewer(face, std::move(separator))
    {
        face.viewer = &viewer;
        face.shown_texts = viewer.field_texts();
        viewer.redraw(app::Origin::Repaint);
    }
};

}  // namespace mirador::testing
