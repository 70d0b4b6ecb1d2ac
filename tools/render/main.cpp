// mirador3d-render: draws a model through the synthetic camera into a file or
// onto standard output, exactly as the viewer's scene window draws it.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "image.h"
#include "image_surface.h"
#include "model/scene_reader.h"
#include "options.h"
#include "outputs.h"
#include "png_writer.h"
#include "report.h"
#include "viewer_state.h"
#include "viewing/drawing.h"

#ifndef MIRADOR_VERSION
#define MIRADOR_VERSION "unknown"
#endif

namespace {

using namespace mirador;
using namespace mirador::render;

constexpr int kFailure = 1;
constexpr int kUsageError = 2;

// The names of the fitted parameters, in the order of the fit's texts.
constexpr const char* kFitNames[kFieldCount] = {
    "vrp.x", "vrp.y", "vrp.z", "vpn.x", "vpn.y", "vpn.z", "vup.x", "vup.y",  "vup.z",
    "prp.x", "prp.y", "prp.z", "front", "back",  "umin",  "umax",  "vmin", "vmax"};

// Sets up the model and the camera the options ask for. A scene file is read
// into the state's model; with --fit the camera comes from its extent.
void prepare(const Options& o, ViewerState& state)
{
    initialize_viewer_state(state);
    state.viewport = {0, o.width, 0, o.height};
    state.params = o.camera;
    set_viewport_edges(state.params, state.viewport);
    if (o.scene) {
        load_scene_file(*o.scene, state.model);
        if (o.fit) {
            state.box = compute_bounding_box(state.model);
            const ViewFit fit = fit_view_to_model(state.box, state.viewport, ".");
            for (int i = 0; i < kFieldCount; ++i) {
                std::cerr << kFitNames[i] << '=' << fit.texts[i] << '\n';
            }
            set_view_params(state.params, fit.setup);
        }
    }
}

// Writes the picture to `path` as PNG, every write checked.
void save_png(const Image& image, const std::string& path)
{
    const auto cannot_write = [&] { return Failure("Cannot write " + path); };
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw cannot_write();
    try {
        write_png(image, [&](const unsigned char* bytes, std::size_t count) {
            if (std::fwrite(bytes, 1, count, file) != count) throw cannot_write();
        });
    } catch (...) {
        std::fclose(file);
        throw;
    }
    if (std::fclose(file) != 0) throw cannot_write();
}

// Draws onto the output the options name. What was drawn before a fault is
// written out before the fault goes on.
void draw(const Options& o, const ViewerState& state)
{
    if (o.format == Format::Png) {
        Image image(o.width, o.height, {kBackgroundColour, kLineColour});
        try {
            ImageSurface surface(image);
            redraw(state.params, state.model, surface);
        } catch (const Failure&) {
            save_png(image, *o.output);
            throw;
        }
        save_png(image, *o.output);
        return;
    }

    std::ofstream file;
    if (o.output) {
        file.open(*o.output, std::ios::binary | std::ios::trunc);
        if (!file) throw Failure("Cannot write " + *o.output);
    }
    std::ostream& out = o.output ? static_cast<std::ostream&>(file) : std::cout;
    const auto finish = [&] {
        out.flush();
        if (!out) throw Failure(o.output ? "Cannot write " + *o.output : "Cannot write the output");
    };
    if (o.format == Format::Lines) {
        LinesSurface surface(out, o.height);
        try {
            redraw(state.params, state.model, surface);
        } catch (const Failure&) {
            out.flush();
            throw;
        }
    } else {
        SvgSurface surface(out, o.width, o.height);
        try {
            redraw(state.params, state.model, surface);
        } catch (const Failure&) {
            surface.finish();
            out.flush();
            throw;
        }
        surface.finish();
    }
    finish();
}

}  // namespace

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    Options options;
    try {
        options = parse_options(args);
    } catch (const UsageError& e) {
        std::cerr << "mirador3d-render: " << e.what() << '\n'
                  << kUsage << "Try 'mirador3d-render --help' for more information.\n";
        return kUsageError;
    } catch (const Failure& e) {
        std::cerr << report_text(e.what()) << '\n';
        return kFailure;
    }

    if (options.action == Options::Action::Help) {
        std::cout << kHelp;
        return 0;
    }
    if (options.action == Options::Action::Version) {
        std::cout << "mirador3d-render " MIRADOR_VERSION "\n";
        return 0;
    }

    auto state = std::make_unique<ViewerState>();
    try {
        prepare(options, *state);
        draw(options, *state);
    } catch (const Failure& e) {
        std::cout.flush();
        std::cerr << report_text(e.what()) << '\n';
        return kFailure;
    }
    return 0;
}
