// SPDX-License-Identifier: MIT
// The page's state, one Page for the whole module, and what its commands
// share: the scene as lines and its pictures, and the answers JavaScript
// gets, where a failure is the texts of the desktop's error box (the
// message with its full stop, the diagnosis in Spanish) and the fields to
// focus, never an exception.
#pragma once

#include <emscripten/val.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/last_redraw.h"
#include "app/stage_pictures.h"
#include "app/stages_view.h"
#include "app/texts.h"
#include "canvas/image.h"
#include "canvas/rgba_copy.h"
#include "canvas/stage_palette.h"
#include "core/failure.h"
#include "core/printable.h"
#include "core/viewer_state.h"
#include "diagnosis/diagnosis.h"
#include "viewing/drawing.h"
#include "viewing/stages.h"
#include "viewing/trace.h"

namespace mirador::web {

constexpr std::int32_t kSide = 400;   // the scene's client area
constexpr std::int32_t kStageSide = 360;  // each picture of "Etapas"

// Rows and columns of the scene: [x0, x1) x [y0, y1), empty when x0 >= x1.
struct Area {
    std::int32_t x0 = kSide, y0 = kSide, x1 = 0, y1 = 0;
    [[nodiscard]] bool empty() const { return x0 >= x1 || y0 >= y1; }
    void add(Pixel p)
    {
        x0 = std::min(x0, std::clamp(p.x, 0, kSide));
        y0 = std::min(y0, std::clamp(p.y, 0, kSide));
        x1 = std::max(x1, std::clamp(p.x, -1, kSide - 1) + 1);
        y1 = std::max(y1, std::clamp(p.y, -1, kSide - 1) + 1);
    }
    void add(const Area& a)
    {
        if (a.empty()) return;
        x0 = std::min(x0, a.x0);
        y0 = std::min(y0, a.y0);
        x1 = std::max(x1, a.x1);
        y1 = std::max(y1, a.y1);
    }
};
constexpr Area kWholeScene{0, 0, kSide, kSide};

// A line of the scene as the drawing asked for it: from the pen's position
// to the next one.
struct Line {
    Pixel from, to;
    friend bool operator==(const Line&, const Line&) = default;
};

// The scene as its lines: the canvas module draws them into the RGBA
// picture that the page shows (the same pixels as on an Image), and into
// the indexed picture when a PNG file is made of it; and where the viewer
// keeps its state.
struct Page {
    // The viewer's camera and model, read where the viewer keeps them (never
    // copied after a command): set when the viewer starts; before, the
    // start-up state.
    const ViewerState* viewer_state = nullptr;
    [[nodiscard]] const ViewerState& state() const;
    std::vector<Line> lines;
    std::vector<std::uint32_t> rgba = std::vector<std::uint32_t>(std::size_t(kSide) * kSide, rgba_word(kBackgroundColour));
    // Where the RGBA picture changed since the page last copied it.
    Area changed = kWholeScene;
    // The indexed picture, drawn from the lines when asked for.
    Image scene{kSide, kSide, {kBackgroundColour, kLineColour}};
    bool scene_drawn = true;
    std::string separator = ".";
    // What the viewer says the last redraw did, as "Etapas" shows it.
    std::function<app::LastRedraw()> last_redraw;
    // The redraw the viewer gave "Etapas" to follow (it records the trace
    // as it draws while "Etapas" is shown), until "Etapas" takes it.
    std::optional<app::LastRedraw> redraw_to_show;
    // Whether "Etapas" has been given a redraw since the page started.
    bool redraw_given = false;
    // "Etapas": the last trace it showed, with the camera and the model it
    // was drawn with (the step view and the saved trace read it), its step,
    // its numbers and what it shows.
    app::StagesView stages;
    // The step picture as last drawn, for "Guardar etapa...": the step
    // (none for the device picture), the picture, its layout (what it drew,
    // where its labels are, through which observer; the device picture's
    // lines), the view and side it was laid out from, and why it could not
    // be drawn.
    struct StepShown {
        std::optional<StageStep> step;
        Projection projection = Projection::Perspective;
        Image picture{kStageSide, kStageSide, stage_palette()};
        // Where `picture` may differ from colour 0 (outside, it is
        // colour 0).
        PixelArea drawn{0, 0, kStageSide, kStageSide};
        std::vector<StageLine> lines;
        app::ShownStepPicture layout;
        StageView view;
        std::string failure;
    };
    StepShown step_shown;
    // "Ver > Modo presentación": the step view's labels at least this many
    // pixels high and its lines this wide (0: the picture's own).
    int stage_label_size = 0;
    int stage_line_width = 0;
    // The steady observers of the step view's redraw, and the move between
    // two neighbouring steps whose frames are drawn.
    app::SteadyObservers observers;
};

// The module's one page.
Page& page();

// The answer of a command that failed: {ok: false, message, details, fields,
// english}, english when the message is the program's fixed English text
// (the details are always Spanish). `file_name`: the scene file's name as
// the diagnosis prints it, which a detail line keeps as given.
emscripten::val failed(const std::string& message, const Diagnosis& diagnosis = {}, std::string_view file_name = {},
                       bool english = true);
// The same for `failure`: its box message, in its language.
emscripten::val failed(const std::exception& failure, const Diagnosis& diagnosis = {},
                       std::string_view file_name = {});
emscripten::val succeeded();
// The error box's main line for `failure`, as the viewer says it.
using app::box_message;
// Whether box_message gives the program's fixed English message for
// `failure` rather than a Spanish one.
bool english_message(const std::exception& failure);
// What the diagnosis reads of the page: Spanish, the decimal separator, the
// camera, the model and the scene file's name.
DiagnosisContext context_of(const Page& p, std::string_view scene_path = {});

// Shows `lines` as the scene.
void show_lines(Page& p, std::vector<Line>&& lines);
// The indexed picture of the scene's lines, as a scene window draws them.
const Image& scene_picture(Page& p);
// A picture as the page's PNG writer takes it.
emscripten::val picture_for_png(const Image& image);

// Runs `command`; a failure becomes the error box's texts, with the
// diagnosis that `diagnosed` asks for.
template <typename Command>
emscripten::val run(Page& p, bool diagnosed, std::string_view scene_path, Command command)
{
    try {
        return command();
    } catch (const Failure& failure) {
        if (!diagnosed) return failed(failure);
        return failed(failure, diagnose(failure, context_of(p, scene_path)), printable(scene_path));
    } catch (const std::bad_alloc& failure) {
        return failed(failure);
    }
}

}  // namespace mirador::web
