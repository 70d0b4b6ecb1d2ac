// SPDX-License-Identifier: MIT
#include "face.h"

#include "diagnosis/diagnosis.h"

using emscripten::val;

namespace mirador::web {

namespace {

// Keeps the lines a drawing asks for.
class LineSurface : public Surface {
public:
    explicit LineSurface(std::vector<Line>& lines) : lines_(lines) {}
    void move_to(Pixel p) override { pen_ = p; }
    void line_to(Pixel p) override
    {
        // The pen moves on to the end of each line, so successive calls chain: a move to A, then
        // lines to B and C, keep {A, B} and {B, C}.
        lines_.push_back({pen_, p});
        pen_ = p;
    }
    std::int32_t client_height() const override { return kSide; }

private:
    std::vector<Line>& lines_;
    Pixel pen_;
};

// A download's name: the last part of the path the viewer saves to.
std::string download_name(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

val texts_array(const FieldTexts& texts)
{
    val out = val::array();
    for (const std::string& t : texts) out.call<void>("push", t);
    return out;
}

}  // namespace

// Leaves an empty list rather than no list: effects() then still hands the page a scene without
// lines, while no list at all leaves its pictures as they are.
void PageFace::erase_scene() { lines_.emplace(); }

void PageFace::draw_scene(const std::function<void(Surface&)>& drawing)
{
    // With no erase before it in this call, the drawing adds to the lines the page already has,
    // because show_lines is given the whole list.
    if (!lines_) lines_.emplace(page_.lines);
    LineSurface surface(*lines_);
    drawing(surface);
}

void PageFace::write_file(const std::string& path, std::string_view bytes)
{
    // There is one download per call: a later save replaces an earlier one. A file carries `text`,
    // a picture `picture`.
    download_ = val::object();
    download_.set("name", download_name(path));
    download_.set("text", std::string(bytes));
}

void PageFace::save_scene_picture(const std::string& path)
{
    // The picture is made from the page, so lines still waiting here must reach it first.
    if (lines_) show_lines(page_, std::move(*lines_));
    // Moving the list out leaves the optional engaged; without the reset, effects() would show the
    // moved-from list over the scene.
    lines_.reset();
    download_ = val::object();
    download_.set("name", download_name(path));
    download_.set("picture", picture_for_png(scene_picture(page_)));
}

// Kept for "Etapas", which the page brings up to date at its next frame:
// the redraw as it drew, not run again.
void PageFace::show_last_redraw(const app::LastRedraw& last)
{
    page_.redraw_to_show = last;
    page_.redraw_given = true;
}

val PageFace::effects()
{
    if (lines_) show_lines(page_, std::move(*lines_));
    lines_.reset();
    val out = val::object();
    // A key is set just for what was shown, so an absent one reads as undefined; the exercise's
    // opening tests `box` that way.
    if (texts_) out.set("texts", texts_array(*texts_));
    if (projection_) out.set("parallel", *projection_ == Projection::Parallel);
    if (box_) {
        val box = val::object();
        box.set("message", box_->text);
        val details = val::array();
        for (const std::string& d : box_->details) details.call<void>("push", d);
        box.set("details", details);
        val fields = val::array();
        for (const int n : box_->fields) fields.call<void>("push", n);
        box.set("fields", fields);
        box.set("english", box_->english);
        out.set("box", box);
    }
    if (load_) out.set("load", *load_);
    if (!download_.isNull()) out.set("download", download_);
    // Cleared once answered, or the next call would report the same box or load again.
    texts_.reset();
    projection_.reset();
    box_.reset();
    load_.reset();
    download_ = val::null();
    return out;
}

}  // namespace mirador::web
