// SPDX-License-Identifier: MIT
#include "exercise/key.h"

#include "exercise/variant.h"
#include "geometry/number_chars.h"
#include "geometry/numeric.h"
#include "view_settings/text_to_number.h"
#include "viewing/clipper.h"

namespace mirador::exercise {

namespace {

// Produces the expected answers of an exercise and converts answers between text and items.
// compute_key redraws the variant through compute, stops if the trace holds a fault, and then
// reads one list of items per question, nearly always from that trace. key_answers turns those
// lists into an answer file with items_text, while answer_items goes the other way, from text to
// items. camera_items and camera_of_items share one field order, so a change to that order moves
// both directions together.
bool is_word_char(char c) { return (c >= 'a' && c <= 'z') || c == '_'; }

// The member an item does not use keeps its default, zero or empty, so the defaulted == on Item
// comes down to the number or the word that counts.
Item number_item(double value) { return {true, value, {}}; }
Item word_item(std::string_view word) { return {false, 0, std::string(word)}; }

std::vector<Item> numbers(std::initializer_list<double> values)
{
    std::vector<Item> items;
    for (const double v : values) items.push_back(number_item(v));
    return items;
}

// The camera's fields in the order an answer gives them.
constexpr int kCameraAnswerOrder[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 16, 18};

}  // namespace

// The first character of a token decides its kind: a lowercase letter or '_' makes it a word,
// anything else must read as a number. So "12.5 none" gives a number and a word, "nan" is a word,
// and "e5" fails as neither. Text that is empty or all blanks gives no items.
std::vector<Item> answer_items(std::string_view text)
{
    std::vector<Item> items;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ' || text[i] == '\t') {
            ++i;
            continue;
        }
        // text[i] is not a blank here, so the token holds at least one character and front() below
        // is valid.
        std::size_t end = text.find_first_of(" \t", i);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view token = text.substr(i, end - i);
        // Moved past the token before it is examined, because the word branch leaves by continue
        // and would otherwise read the same token for ever.
        i = end;
        if (is_word_char(token.front())) {
            for (const char c : token) {
                if (!is_word_char(c)) {
                    throw ReasonFailure({"'" + std::string(token) + "' is neither a number nor a word",
                                         "'" + std::string(token) + "' no es un número ni una palabra"});
                }
            }
            items.push_back(word_item(token));
            continue;
        }
        // A malformed number and one beyond the range arrive as different exceptions. Each becomes
        // a ReasonFailure that quotes the token in both languages.
        try {
            items.push_back(number_item(text_to_number(token, ".")));
        } catch (const ConversionError&) {
            throw ReasonFailure({"'" + std::string(token) + "' is not a valid floating point value",
                                 "'" + std::string(token) + "' no es un número válido"});
        } catch (const FloatFault&) {
            throw ReasonFailure({"'" + std::string(token) + "' is beyond the range of numbers",
                                 "'" + std::string(token) + "' está fuera del rango de los números"});
        }
    }
    return items;
}

// The separator goes in only once there is text, so there is no blank at either end; no items give
// an empty text.
std::string items_text(const std::vector<Item>& items)
{
    std::string text;
    for (const Item& item : items) {
        if (!text.empty()) text += ' ';
        text += item.is_number ? shortest_chars(item.number) : item.word;
    }
    return text;
}

// The redraw runs only for what the recorder hears of it: the surface is a NoPicture. A Failure
// does not leave this function, so a caller must look at trace.fault before it relies on the rest;
// other exceptions pass through.
Computation compute(const ViewParams& params, const WireModel& model)
{
    Computation c;
    c.params = params;
    TraceRecorder recorder;
    NoPicture surface(params.viewport.y_max);
    try {
        redraw(params, model, surface, &recorder);
    } catch (const Failure&) {
        // The recorder was told the fault.
    }
    c.trace = recorder.trace();
    for (const TracedEdge& e : c.trace.edges) {
        // An edge enters the picture only with both pixels known, so the picture may be shorter
        // than the list of edges. The edge's own number is kept because its position no longer
        // tells it.
        if (e.from_pixel && e.to_pixel) c.picture.push_back({e.outcome.number, *e.from_pixel, *e.to_pixel});
    }
    return c;
}

std::vector<Item> camera_items(const CameraFile& camera)
{
    std::vector<Item> items;
    // Edits count from 1 and texts from 0, hence the - 1. The order swaps edits 16 and 17: the
    // sixteenth item is edit 17, read from texts[16], which puts u-max before v-min.
    for (const int edit : kCameraAnswerOrder) {
        items.push_back(number_item(text_to_number(camera.texts[static_cast<std::size_t>(edit - 1)], ".")));
    }
    items.push_back(word_item(camera.projection == Projection::Parallel ? "parallel" : "perspective"));
    return items;
}

// The inverse of camera_items. It takes exactly 19 items, 18 numbers and then the projection word;
// a wrong count, a word among the numbers or another last word gives nothing. The count is tested
// first because the indexing and back() below depend on it.
std::optional<CameraFile> camera_of_items(const std::vector<Item>& items)
{
    if (items.size() != std::size(kCameraAnswerOrder) + 1) return std::nullopt;
    // Whatever the items do not carry keeps its value from the initial camera.
    CameraFile camera = initial_camera_file();
    for (std::size_t i = 0; i < std::size(kCameraAnswerOrder); ++i) {
        if (!items[i].is_number) return std::nullopt;
        camera.texts[static_cast<std::size_t>(kCameraAnswerOrder[i] - 1)] = shortest_chars(items[i].number);
    }
    const Item& projection = items.back();
    if (projection.is_number || (projection.word != "perspective" && projection.word != "parallel")) return std::nullopt;
    camera.projection = projection.word == "parallel" ? Projection::Parallel : Projection::Perspective;
    return camera;
}

Key compute_key(const Exercise& variant, const WireModel& model, std::string_view file)
{
    Key key;
    key.computation = compute(exercise_params(variant), model);
    const Trace& trace = key.computation.trace;
    if (trace.fault) {
        const bool named = variant.is_variant();
        throw ExerciseError(file, 0,
                            {(named ? "the camera of student '" + variant.student + "'" : std::string("the camera")) +
                                 " does not draw: " + trace.fault->message,
                             (named ? "la cámara del alumno '" + variant.student + "'" : std::string("la cámara")) +
                                 " no dibuja: " + trace.fault->message});
    }
    for (const Question& q : variant.questions) {
        // Always throws, so the code after a call to it can rely on the condition having held, as
        // the dereference of view_reference does.
        const auto fail = [&](const std::string& english, const std::string& spanish) {
            throw ExerciseError(file, q.line, {english, spanish});
        };
        const std::string vertex = std::to_string(q.vertex);
        std::vector<Item> items;
        switch (q.kind) {
        case QuestionKind::Vertex: {
            // Vertices count from 1. Only the upper bound is tested here, so q.vertex must already
            // be at least 1.
            if (q.vertex > model.vertex_count) {
                const std::string count = std::to_string(model.vertex_count);
                fail("the model has no vertex " + vertex + " (it has " + count + ")",
                     "el modelo no tiene vértice " + vertex + " (tiene " + count + ")");
            }
            const VertexStages& v = trace.vertices[static_cast<std::size_t>(q.vertex - 1)];
            switch (q.stage) {
            case VertexStage::ViewReference:
                // These coordinates may be absent even when the redraw had no fault, so they need
                // their own test.
                if (!v.view_reference) {
                    fail("the view reference coordinates of vertex " + vertex + " overflow",
                         "las coordenadas de referencia de la vista del vértice " + vertex + " se desbordan");
                }
                items = numbers({v.view_reference->x, v.view_reference->y, v.view_reference->z, v.view_reference->w});
                break;
            case VertexStage::Normalized:
                items = numbers({v.normalized.x, v.normalized.y, v.normalized.z, v.normalized.w});
                break;
            case VertexStage::Divided:
                // Only a question about this vertex fails on w = 0; the rest of the key does not
                // depend on it. The answer has three numbers, without w: (2, 1, 4, 2) gives 1 0.5
                // 2.
                if (v.normalized.w == 0) {
                    fail("vertex " + vertex + " has w = 0: it has no division by W",
                         "el vértice " + vertex + " tiene w = 0: no se puede dividir por W");
                }
                items = numbers({v.normalized.x / v.normalized.w, v.normalized.y / v.normalized.w, v.normalized.z / v.normalized.w});
                break;
            case VertexStage::Pixel: {
                const Matrix4* viewport = trace.find(MatrixStep::Viewport);
                // The pixel is computed here from the normalized vertex and the trace's viewport
                // matrix. A vertex that cannot be mapped becomes an error at the question's line.
                try {
                    const Pixel p = to_device_point(*viewport, v.normalized, NoPicture(variant.height));
                    items = numbers({static_cast<double>(p.x), static_cast<double>(p.y)});
                } catch (const Failure&) {
                    fail("vertex " + vertex + " has no pixel", "el vértice " + vertex + " no tiene píxel");
                }
                break;
            }
            }
            break;
        }
        case QuestionKind::Matrix: {
            const Matrix4& m = *trace.find(q.matrix);
            // A row or column of 0 means all of them. Row 2 with column 0 gives four numbers, both
            // 0 give sixteen, row by row, and row 3 with column 4 gives one.
            for (int r = 1; r <= 4; ++r) {
                if (q.row != 0 && r != q.row) continue;
                for (int c = 1; c <= 4; ++c) {
                    if (q.column != 0 && c != q.column) continue;
                    items.push_back(number_item(m[r - 1][static_cast<std::size_t>(c - 1)]));
                }
            }
            break;
        }
        case QuestionKind::Edge: {
            if (q.edge > model.edge_count) {
                const std::string edge = std::to_string(q.edge), count = std::to_string(model.edge_count);
                fail("the model has no edge " + edge + " (it has " + count + ")",
                     "el modelo no tiene arista " + edge + " (tiene " + count + ")");
            }
            const TracedEdge& e = trace.edges[static_cast<std::size_t>(q.edge - 1)];
            // A skipped edge answers "none" for both parameters and for the boundaries, and its
            // clip values are left unread.
            const bool skipped = e.outcome.fate == EdgeFate::Skipped;
            switch (q.ask) {
            case EdgeAsk::Outcome: items = {word_item(edge_fate_key(e.outcome.fate))}; break;
            case EdgeAsk::TEnter: items = {skipped ? word_item("none") : number_item(e.outcome.clip.t_enter)}; break;
            case EdgeAsk::TLeave: items = {skipped ? word_item("none") : number_item(e.outcome.clip.t_leave)}; break;
            case EdgeAsk::Boundaries:
                if (skipped) {
                    items = {word_item("none")};
                } else if (e.outcome.fate == EdgeFate::Rejected) {
                    // A rejected edge has one word, the boundary that rejected it; an edge that
                    // was neither skipped nor rejected has two, entering first.
                    items = {word_item(boundary_key(e.outcome.clip.rejected_by))};
                } else {
                    items = {word_item(boundary_key(e.outcome.clip.enter_by)), word_item(boundary_key(e.outcome.clip.leave_by))};
                }
                break;
            case EdgeAsk::Pixels:
                if (e.from_pixel && e.to_pixel) {
                    items = numbers({static_cast<double>(e.from_pixel->x), static_cast<double>(e.from_pixel->y),
                                     static_cast<double>(e.to_pixel->x), static_cast<double>(e.to_pixel->y)});
                } else {
                    items = {word_item("none")};
                }
                break;
            }
            break;
        }
        // Taken from the variant's own camera texts, not from the trace.
        case QuestionKind::Camera: items = camera_items(variant.camera); break;
        }
        // Exactly one list per question, so expected[i] belongs to questions[i]; key_answers
        // numbers by that position.
        key.expected.push_back(std::move(items));
    }
    return key;
}

AnswerFile key_answers(const Exercise& variant, const Key& key)
{
    AnswerFile answers;
    answers.student = variant.student;
    answers.exercise = variant.digest;
    for (std::size_t i = 0; i < key.expected.size(); ++i) {
        // Answers are numbered from 1: expected[0] is stored under 1.
        answers.answers[static_cast<int>(i + 1)] = {items_text(key.expected[i]), 0};
    }
    return answers;
}

}  // namespace mirador::exercise
