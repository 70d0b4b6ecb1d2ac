// mirador3d-render: draws a model through the synthetic camera into a file or
// onto standard output, exactly as the viewer's scene window draws it.
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "diagnosis/diagnosis.h"
#include "failure.h"
#include "model/scene_reader.h"
#include "open_scene.h"
#include "options.h"
#include "outputs.h"
#include "report.h"
#include "view_settings/fields.h"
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

// Sets up the model and the camera the options ask for. A scene file is read
// into the state's model; with --fit the camera comes from its extent, and
// the fitted texts go to standard error in the order the fields are read.
void prepare(const Options& o, ViewerState& state)
{
    initialize_viewer_state(state);
    state.params = o.camera;
    state.params.viewport = {0, o.width, 0, o.height};
    if (!o.scene) return;
    if (!o.fit) {
        load_scene_file(*o.scene, state.model);
        return;
    }
    const FieldTexts texts = open_scene(state, *o.scene, ".");
    for (const int edit : kFieldReadOrder) {
        std::cerr << field_descriptor(edit).name << '=' << texts[static_cast<std::size_t>(edit - 1)]
                  << '\n';
    }
}

// Draws onto the output the options name, then finishes it, also after a
// fault: what was drawn before it is written out. The drawing's fault is the
// one reported, even when finishing fails too.
void draw(const Options& o, const ViewerState& state)
{
    std::ofstream file;
    if (o.output && o.format != Format::Png) {
        file.open(*o.output, std::ios::binary | std::ios::trunc);
        if (!file) throw Failure("Cannot write " + *o.output);
    }
    std::ostream& text = file.is_open() ? static_cast<std::ostream&>(file) : std::cout;
    const std::unique_ptr<Output> output =
        make_output(o, text, o.output ? *o.output : std::string("the output"));

    std::exception_ptr fault;
    try {
        redraw(state.params, state.model, output->surface());
    } catch (const Failure&) {
        fault = std::current_exception();
    }
    try {
        output->finish();
    } catch (const Failure&) {
        if (!fault) throw;
    }
    if (fault) std::rethrow_exception(fault);
}

// The diagnosis as "hint: " lines, then the message with its full stop on
// the last line.
int report_failure(const std::exception& failure, std::string_view message,
                   const DiagnosisContext& context = {})
{
    std::cout.flush();
    for (const std::string& hint : diagnose(failure, context).hints) {
        std::cerr << "hint: " << hint << '\n';
    }
    std::cerr << report_text(message) << '\n';
    return kFailure;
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
        return report_failure(e, e.what());
    } catch (const std::bad_alloc& e) {
        return report_failure(e, kNotEnoughMemory);
    }

    if (options.action == Options::Action::Help) {
        std::cout << kHelp;
        return 0;
    }
    if (options.action == Options::Action::Version) {
        std::cout << "mirador3d-render " MIRADOR_VERSION "\n";
        return 0;
    }

    std::unique_ptr<ViewerState> state;
    const auto context = [&] {
        DiagnosisContext c;
        c.params = state ? &state->params : nullptr;
        c.model = state ? &state->model : nullptr;
        if (options.scene) c.scene_path = *options.scene;
        c.client_height = options.height;
        return c;
    };
    try {
        state = std::make_unique<ViewerState>();
        prepare(options, *state);
        draw(options, *state);
    } catch (const Failure& e) {
        return report_failure(e, e.what(), context());
    } catch (const std::bad_alloc& e) {
        return report_failure(e, kNotEnoughMemory);
    }
    return 0;
}
