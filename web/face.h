// SPDX-License-Identifier: MIT
// The page as the viewer's face (app::Face): what the viewer hands it is
// kept as the effects of the call under way, which the binding returns to
// JavaScript to show: the fields' texts, the projection, the error box, a
// scene file to load in the page's worker, a download. The scene's lines go
// to the page's pictures once the call is over.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <emscripten/val.h>

#include "app/viewer.h"
#include "page.h"

namespace mirador::web {

class PageFace final : public app::Face {
public:
    explicit PageFace(Page& page) : page_(page) {}

    // Whether "Etapas" is shown, as the page says.
    bool stages = false;

    void show_scene() override {}
    DeviceViewport scene_viewport() override { return {0, kSide, 0, kSide}; }
    void erase_scene() override;
    void draw_scene(const std::function<void(Surface&)>& drawing) override;
    void present_scene() override {}
    void show_field_texts(const FieldTexts& texts) override { texts_ = texts; }
    void show_projection(Projection projection) override { projection_ = projection; }
    void show_box(const app::Box& box) override { box_ = box; }
    void load_scene(const std::string& path) override { load_ = path; }
    // By its name or by its first line: the page has put the file's first
    // bytes where the viewer reads it (binding.cpp).
    bool is_camera_file(const std::string& path) override
    {
        return is_camera_file_name(path) || starts_as_camera_file(camera_signature_of(path));
    }
    void write_file(const std::string& path, std::string_view bytes) override;
    void save_scene_picture(const std::string& path) override;
    bool stages_shown() const override { return stages; }
    void show_last_redraw(const app::LastRedraw& last) override;

    // What the call showed, {texts?, projection?, box?, load?, download?},
    // once the scene's lines are in the page's pictures; the next call
    // starts afresh.
    emscripten::val effects();

private:
    Page& page_;
    std::optional<std::vector<Line>> lines_;  // the scene since it was erased
    std::optional<FieldTexts> texts_;
    std::optional<Projection> projection_;
    std::optional<app::Box> box_;
    std::optional<std::string> load_;
    emscripten::val download_ = emscripten::val::null();
};

}  // namespace mirador::web
