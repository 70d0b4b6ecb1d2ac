// SPDX-License-Identifier: MIT
#include "homework.h"

#include <emscripten/bind.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "app/homework.h"
#include "app/texts.h"
#include "canvas/image.h"
#include "canvas/image_surface.h"
#include "core/failure.h"
#include "exercise/exercise.h"
#include "page.h"

using emscripten::val;

namespace mirador::web {

namespace {

// The files chosen for an exercise stand here under their own names, apart
// from the files "Abrir..." placed (of which only the first bytes are
// there), and only until the next exercise is chosen.
constexpr const char* kExerciseFolder = "/ejercicio";

// The page's homework, on the decimal separator of its viewer.
app::Homework& homework()
{
    static std::unique_ptr<app::Homework> h;
    if (!h || h->separator != page().separator) h = std::make_unique<app::Homework>(page().separator);
    return *h;
}

// A chosen file's name as the page stands it in the folder: its last part
// (a browser gives no folder); nothing for a name no file can have.
std::optional<std::string> bare_name(std::string_view name)
{
    const std::size_t slash = name.find_last_of('/');
    std::string base(slash == std::string_view::npos ? name : name.substr(slash + 1));
    if (base.empty() || base == "." || base == ".." || base.find('\0') != std::string::npos) return std::nullopt;
    return base;
}

// Empties the folder, then puts each file that could be read there.
void place_files(const val& files)
{
    mkdir(kExerciseFolder, 0700);
    if (DIR* dir = opendir(kExerciseFolder)) {
        std::vector<std::string> names;
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
        for (const std::string& name : names) unlink((std::string(kExerciseFolder) + "/" + name).c_str());
    }
    const int count = files["length"].as<int>();
    for (int i = 0; i < count; ++i) {
        const val file = files[i];
        const std::optional<std::string> name = bare_name(file["name"].as<std::string>());
        const val bytes = file["bytes"];
        if (!name || bytes.isNull() || bytes.isUndefined()) continue;
        // Through C's files: an iostream would bring every locale facet of
        // the C++ library into the module (some 60 KB). A file not written
        // whole is removed, so that reading it names it as missing.
        const std::string path = std::string(kExerciseFolder) + "/" + *name;
        const std::string content = bytes.as<std::string>();
        if (std::FILE* out = std::fopen(path.c_str(), "wb")) {
            const bool whole = std::fwrite(content.data(), 1, content.size(), out) == content.size();
            if (std::fclose(out) != 0 || !whole) unlink(path.c_str());
        }
    }
}

// Reads the file `name` (as the exercise names it) from the folder, as the
// desktop reads one beside the exercise; the error names it as given.
std::optional<std::string> read_beside(const std::string& name, std::string& bytes)
{
    const std::string path = std::string(kExerciseFolder) + "/" + bare_name(name).value_or(std::string());
    try {
        bytes = exercise::read_exercise_bytes(path);
    } catch (const exercise::ExerciseError& e) {
        const exercise::ExerciseError named(name, e.line(), e.reason());
        return app::detail_line(named.spanish(), named.file());
    }
    return std::nullopt;
}

val box_of(const std::string& text)
{
    val box = val::object();
    box.set("message", text);
    box.set("details", val::array());
    box.set("fields", val::array());
    box.set("english", false);
    return box;
}

// The picture a "find the camera" question asks for, drawn as the scene's
// pixels are: {width, height, rgba}. A picture larger than the page shows
// comes on a smaller scale, each pixel's position divided alike.
val target_of(const app::TargetPicture& target)
{
    constexpr int kLargest = 2048;
    const int scale = std::max({1, (target.width + kLargest - 1) / kLargest, (target.height + kLargest - 1) / kLargest});
    const int width = std::max(1, target.width / scale);
    const int height = std::max(1, target.height / scale);
    try {
        Image image(width, height, {kBackgroundColour, kLineColour});
        ImageSurface pen(image);
        for (const exercise::DrawnSegment& s : target.segments) {
            pen.move_to({s.from.x / scale, s.from.y / scale});
            pen.line_to({s.to.x / scale, s.to.y / scale});
        }
        std::string rgba(std::size_t(width) * std::size_t(height) * 4, '\0');
        const ColourIndex* px = image.pixels();
        for (std::size_t i = 0; i < std::size_t(width) * std::size_t(height); ++i) {
            const Rgb c = image.palette()[px[i]];
            rgba[4 * i] = static_cast<char>(c >> 16);
            rgba[4 * i + 1] = static_cast<char>(c >> 8);
            rgba[4 * i + 2] = static_cast<char>(c);
            rgba[4 * i + 3] = static_cast<char>(255);
        }
        val out = val::object();
        out.set("width", width);
        out.set("height", height);
        out.set("rgba", val::global("Uint8ClampedArray")
                            .new_(val(emscripten::typed_memory_view(
                                rgba.size(), reinterpret_cast<const unsigned char*>(rgba.data())))));
        return out;
    } catch (const Failure&) {
        return val::null();
    } catch (const std::bad_alloc&) {
        return val::null();
    }
}

// Runs `first` (a call of the layer's), then goes on with the opening until
// the layer needs the user (the student's identifier) or has finished: a
// scene file it asks for is read from the chosen files. Answers the
// viewer's effects and `exercise`.
val opening(const std::string& texts, const std::function<app::HomeworkStep(app::Viewer&)>& first)
{
    app::Homework& hw = homework();
    app::HomeworkStep step;
    val out = viewer_command(texts, [&](app::Viewer& viewer) {
        step = first(viewer);
        while (step.kind == app::HomeworkStep::Kind::ReadScene) {
            std::string bytes;
            if (const std::optional<std::string> error = read_beside(step.scene_path, bytes)) {
                step = app::scene_unreadable(hw, *error);
            } else {
                step = app::give_scene(hw, viewer, bytes);
            }
        }
    });
    val exercise = val::object();
    switch (step.kind) {
    case app::HomeworkStep::Kind::AskStudent: exercise.set("kind", std::string("student")); break;
    case app::HomeworkStep::Kind::Ready:
        page().stages.set_mask(app::stage_mask(hw));
        exercise.set("kind", std::string("ready"));
        exercise.set("panel", exercise_panel());
        break;
    case app::HomeworkStep::Kind::ReadScene:
    case app::HomeworkStep::Kind::Failed:
        exercise.set("kind", std::string("failed"));
        // A box of the viewer's own (a redraw's) comes first; the error
        // goes with it.
        if (out["box"].isUndefined()) {
            out.set("box", box_of(step.error));
        } else {
            out["box"]["details"].call<void>("push", step.error);
        }
        break;
    }
    out.set("exercise", exercise);
    return out;
}

template <typename Texts>
val array_of(const Texts& texts)
{
    val out = val::array();
    for (const auto& t : texts) out.call<void>("push", std::string(t));
    return out;
}

}  // namespace

val exercise_texts()
{
    const app::ExerciseTexts& t = app::exercise_texts();
    val out = val::object();
    out.set("menu", t.open_menu);
    out.set("openTitle", t.open_title);
    out.set("window", t.window_title);
    out.set("check", t.check);
    out.set("save", t.save);
    out.set("saveTitle", t.save_title);
    out.set("studentTitle", t.student_title);
    out.set("studentLabel", t.student_label);
    out.set("answerName", t.answer_name);
    out.set("targetTitle", t.target_title);
    out.set("targetNote", t.target_note);
    out.set("words", t.words);
    out.set("maxFileSize", static_cast<double>(exercise::kMaxExerciseFileSize + 1));
    return out;
}

val open_exercise_command(const std::string& texts, const val& files)
{
    place_files(files);
    // The exercise: the first file named as one, else the first.
    const int count = files["length"].as<int>();
    std::string name;
    for (int i = 0; i < count && name.empty(); ++i) {
        std::string n = files[i]["name"].as<std::string>();
        std::string lower = n;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) {
            return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        });
        if (lower.ends_with(".exercise")) name = std::move(n);
    }
    if (name.empty() && count > 0) name = files[0]["name"].as<std::string>();
    name = bare_name(name).value_or(name);
    return opening(texts, [&](app::Viewer& viewer) {
        std::string bytes;
        if (const std::optional<std::string> error = read_beside(name, bytes)) {
            app::HomeworkStep failed;
            failed.kind = app::HomeworkStep::Kind::Failed;
            failed.error = *error;
            return failed;
        }
        return app::open_exercise(homework(), viewer, name, bytes);
    });
}

val give_student_command(const std::string& texts, const std::string& identifier)
{
    return opening(texts, [&](app::Viewer& viewer) { return app::give_student(homework(), viewer, identifier); });
}

void cancel_exercise() { app::cancel_opening(homework()); }

val exercise_panel()
{
    const app::Homework& hw = homework();
    if (!app::exercise_open(hw)) return val::null();
    val out = val::object();
    out.set("title", app::exercise_title(hw));
    out.set("statement", array_of(app::exercise_statement(hw)));
    out.set("student", app::exercise_student(hw));
    out.set("size", app::exercise_picture_size(hw));
    out.set("words", app::exercise_texts().words);
    val questions = val::array();
    for (const app::HomeworkQuestion& q : app::exercise_questions(hw)) {
        val item = val::object();
        item.set("number", q.number);
        item.set("heading", q.heading);
        item.set("text", q.text);
        item.set("form", q.form);
        item.set("answer", app::answer(hw, q.number));
        questions.call<void>("push", item);
    }
    out.set("questions", questions);
    const std::optional<app::TargetPicture> target = app::target_picture(hw);
    out.set("target", target ? target_of(*target) : val::null());
    return out;
}

void set_answer(int number, const std::string& text) { app::set_answer(homework(), number, text); }

val check_answers_command()
{
    const app::HomeworkCheck check = app::check_answers(homework());
    val out = val::object();
    val marks = val::array();
    for (const app::HomeworkMark& m : check.marks) {
        val mark = val::object();
        mark.set("question", m.question);
        mark.set("right", m.right);
        mark.set("text", m.text);
        marks.call<void>("push", mark);
    }
    out.set("marks", marks);
    out.set("total", check.total);
    return out;
}

// Whether answers typed and not saved would be lost, and the question that
// asks before they are; null when none would.
val unsaved_answers()
{
    const app::Homework& hw = homework();
    if (!app::answers_unsaved(hw)) return val::null();
    return val(app::discard_answers_question(app::exercise_title(hw)));
}

val save_answers_command()
{
    app::Homework& hw = homework();
    if (!app::exercise_open(hw)) return val::null();
    const app::AnswerBytes bytes = app::answer_bytes(hw);
    if (!bytes.error.empty()) {
        val out = box_of(app::detail_line(bytes.error));
        out.set("ok", false);
        return out;
    }
    val out = succeeded();
    out.set("name", app::answer_file_name(hw));
    out.set("text", bytes.bytes);
    // Handed to the download: saved as far as the page can tell.
    app::answers_saved(hw);
    return out;
}

}  // namespace mirador::web

EMSCRIPTEN_BINDINGS(mirador_homework)
{
    using namespace mirador::web;
    emscripten::function("exerciseTexts", &exercise_texts);
    emscripten::function("openExercise", &open_exercise_command);
    emscripten::function("giveStudent", &give_student_command);
    emscripten::function("cancelExercise", &cancel_exercise);
    emscripten::function("exercisePanel", &exercise_panel);
    emscripten::function("setAnswer", &set_answer);
    emscripten::function("checkAnswers", &check_answers_command);
    emscripten::function("saveAnswers", &save_answers_command);
    emscripten::function("unsavedAnswers", &unsaved_answers);
}
