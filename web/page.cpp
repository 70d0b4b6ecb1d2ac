// SPDX-License-Identifier: MIT
#include "page.h"

#include "app/texts.h"
#include "canvas/image_surface.h"
#include "canvas/line.h"
#include "core/printable.h"
#include "core/report.h"

using emscripten::val;

namespace mirador::web {

// In the RGBA picture the old lines are drawn again in the background's
// colour, then the new ones, and the area between their ends is what
// changed (a line's pixels lie between its two ends). The same lines as
// before are the same pixels.
void show_lines(Page& p, std::vector<Line>&& lines)
{
    if (lines == p.lines) return;
    const PixelRows32 rows{p.rgba.data(), kSide, kSide, kSide};
    // Erasing goes first because old and new lines may cross: a background line drawn afterwards
    // would cut gaps in the new ones.
    for (const Line& l : p.lines) {
        draw_line(rows, l.from, l.to, rgba_word(kBackgroundColour));
        p.changed.add(l.from);
        p.changed.add(l.to);
    }
    for (const Line& l : lines) {
        draw_line(rows, l.from, l.to, rgba_word(kLineColour));
        p.changed.add(l.from);
        p.changed.add(l.to);
    }
    // From here p.lines again names exactly what the RGBA picture shows, which the next call
    // relies on to erase it.
    p.lines = std::move(lines);
    // The indexed picture is now stale; scene_picture draws it again when it is next asked for.
    p.scene_drawn = false;
}

namespace {

// A picture's rows as a PNG's image data before compression: each row a
// filter byte (0, none) and its colour indices packed at `depth` bits, the
// leftmost pixel in the highest bits.
std::string png_rows(const Image& image, int depth)
{
    // Rounded up to whole bytes: 10 pixels at depth 1 take (10 + 7) / 8 = 2 bytes.
    const std::size_t row_bytes = (std::size_t(image.width()) * depth + 7) / 8;
    std::string out;
    out.reserve((row_bytes + 1) * std::size_t(image.height()));
    for (std::int32_t y = 0; y < image.height(); ++y) {
        out.push_back('\0');
        const ColourIndex* row = image.row(y);
        unsigned acc = 0;
        int bits = 0;
        for (std::int32_t x = 0; x < image.width(); ++x) {
            // Each index must be below 2^depth, or its high bits would spill into the pixel before
            // it. As png_depth gives 1, 2, 4 or 8, `bits` lands exactly on 8 and no pixel
            // straddles two bytes.
            acc = (acc << depth) | row[x];
            bits += depth;
            if (bits == 8) {
                out.push_back(static_cast<char>(acc));
                acc = 0;
                bits = 0;
            }
        }
        // A row starts on a byte of its own, so the rest is moved to the high bits: 10 pixels at
        // depth 1 leave 2, shifted left by 6.
        if (bits != 0) out.push_back(static_cast<char>(acc << (8 - bits)));
    }
    return out;
}

// PNG has no depth of 3, 5, 6 or 7 bits, so 5 colours already take 4 bits and 17 take 8.
int png_depth(std::size_t colours) { return colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8; }

}  // namespace

Page& page()
{
    static Page p;
    return p;
}

const ViewerState& Page::state() const
{
    if (viewer_state != nullptr) return *viewer_state;
    // Built once and kept for the module's life, since callers hold references and pointers into
    // what this returns.
    static const ViewerState start_up = [] {
        ViewerState state;
        initialize_viewer_state(state);
        return state;
    }();
    return start_up;
}

DiagnosisContext context_of(const Page& p, std::string_view scene_path)
{
    DiagnosisContext context;
    context.language = Language::Spanish;
    context.decimal_separator = p.separator;
    // These point into the state rather than copy it, so the context must not outlive that state.
    context.params = &p.state().params;
    context.model = &p.state().model;
    context.client_height = kSide;
    context.scene_path = scene_path;
    return context;
}

// A failure with no Spanish wording is recognised by its box text being what() unchanged.
bool english_message(const std::exception& failure) { return box_message(failure) == failure.what(); }

val failed(const std::exception& failure, const Diagnosis& diagnosis, std::string_view file_name)
{
    return failed(box_message(failure), diagnosis, file_name, english_message(failure));
}

val failed(const std::string& message, const Diagnosis& diagnosis, std::string_view file_name, bool english)
{
    val out = val::object();
    out.set("ok", false);
    out.set("message", report_text(message));
    out.set("english", english);
    val details = val::array();
    for (const std::string& hint : diagnosis.hints) details.call<void>("push", app::detail_line(hint, file_name));
    out.set("details", details);
    val fields = val::array();
    for (const int n : diagnosis.fields) fields.call<void>("push", n);
    out.set("fields", fields);
    return out;
}

val succeeded()
{
    val out = val::object();
    out.set("ok", true);
    return out;
}

const Image& scene_picture(Page& p)
{
    if (!p.scene_drawn) {
        // Colour 0 is the background in this picture's palette, so this wipes the earlier lines.
        p.scene.fill(0);
        ImageSurface pen(p.scene);
        for (const Line& l : p.lines) {
            pen.move_to(l.from);
            pen.line_to(l.to);
        }
        p.scene_drawn = true;
    }
    return p.scene;
}

val picture_for_png(const Image& image)
{
    // Taken from the palette's size, not from the colours in use, so every index fits.
    const int depth = png_depth(image.palette().size());
    val out = val::object();
    out.set("width", image.width());
    out.set("height", image.height());
    out.set("depth", depth);
    val palette = val::array();
    for (const Rgb c : image.palette()) palette.call<void>("push", c);
    out.set("palette", palette);
    const std::string rows = png_rows(image, depth);
    // The memory view only points at `rows`, which dies on return; constructing a Uint8Array from
    // it copies the bytes into JavaScript's own memory.
    out.set("rows", val::global("Uint8Array").new_(
                        val(emscripten::typed_memory_view(rows.size(),
                                                          reinterpret_cast<const unsigned char*>(rows.data())))));
    return out;
}

}  // namespace mirador::web
