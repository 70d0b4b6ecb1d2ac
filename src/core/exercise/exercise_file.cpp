// SPDX-License-Identifier: MIT
#include "exercise/exercise_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <algorithm>
#include <cstring>
#include <map>

#include "exercise/ranges.h"
#include "exercise/text_lines.h"
#include "geometry/number_chars.h"
#include "geometry/numeric.h"
#include "model/wire_model.h"
#include "view_settings/text_to_number.h"

namespace mirador::exercise {

namespace {

// Reads the text of an exercise or a student's variant into an Exercise, writes one back, and
// derives the digest that ties answers to an exercise. Parser takes the lines in order: head names
// until the first "[question]", then names of the current question, whose completeness finish
// checks when the next one starts or the input ends. Rules that concern the whole exercise are
// tested last. exercise_text writes a fixed order of names with the defaults spelled out, and
// exercise_digest hashes that text, so any change in how it writes changes existing digests.
constexpr std::string_view kHeader = "# Mirador 3D exercise";

struct KindName {
    QuestionKind kind;
    std::string_view name;
};
// Used for reading and for writing, so what exercise_text puts out is what the parser accepts.
// Renaming an entry makes existing files unreadable and changes their digests.
constexpr KindName kKinds[] = {
    {QuestionKind::Vertex, "vertex"},
    {QuestionKind::Matrix, "matrix"},
    {QuestionKind::Edge, "edge"},
    {QuestionKind::Camera, "camera"},
};
struct StageName {
    VertexStage stage;
    std::string_view name;
};
constexpr StageName kStages[] = {
    {VertexStage::ViewReference, "view_reference"},
    {VertexStage::Normalized, "normalized"},
    {VertexStage::Divided, "divided"},
    {VertexStage::Pixel, "pixel"},
};
struct AskName {
    EdgeAsk ask;
    std::string_view name;
};
constexpr AskName kAsks[] = {
    {EdgeAsk::Outcome, "outcome"}, {EdgeAsk::TEnter, "t_enter"}, {EdgeAsk::TLeave, "t_leave"},
    {EdgeAsk::Boundaries, "boundaries"}, {EdgeAsk::Pixels, "pixels"},
};

// Builds the list of accepted names for an error message, such as "vertex, matrix, edge, camera",
// so the message follows the table.
template <class Table>
std::string names_of(const Table& table)
{
    std::string out;
    for (const auto& row : table) {
        if (!out.empty()) out += ", ";
        out += row.name;
    }
    return out;
}

// Returns the edit number of a camera field, or 0 for no field. Edit numbers start at 1, which is
// why the arrays by field are indexed with edit - 1.
int field_named(std::string_view name)
{
    for (const FieldDescriptor& field : kFields) {
        if (field.name == name) return field.edit;
    }
    return 0;
}

// A decimal text of a range: an optional "-", digits, an optional "." and digits.
bool is_plain_decimal(std::string_view text)
{
    // At least one digit is required, on either side of the point: "5." and ".5" pass, while "-",
    // "+1" and "1e3" do not. Passing this test is what allows scaled() to treat the remaining
    // characters as digits.
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') ++i;
    bool digits = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9') {
            digits = true;
        } else if (text[i] == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digits;
}

// Returns a pointer to the matching row, or null. The loop must go by reference, since a pointer
// to a copy would dangle on return.
template <class Table>
auto find_name(const Table& table, std::string_view name) -> decltype(&table[0])
{
    for (const auto& row : table) {
        if (row.name == name) return &row;
    }
    return nullptr;
}

// Holds the state for one parse: the file name for messages and the names seen in the current
// question. The helpers turn faults that know no file or line into an ExerciseError.
class Parser {
public:
    Parser(std::string_view file) : file_(file) {}

    // Being noreturn, it lets callers go on as if the test had passed, and lets number() end in
    // handlers without a return.
    [[noreturn]] void fail(std::size_t line, const std::string& english, const std::string& spanish) const
    {
        throw ExerciseError(file_, line, {english, spanish});
    }

    // The two forms fit their sentences: the English one comes without an article, the Spanish one
    // with it, as the article depends on the noun.
    struct Noun {
        std::string_view english;
        std::string_view spanish;
    };
    // Accepts the value only if it is used up entirely and lies in low to high, both included.
    // from_chars skips no blanks and takes no "+", so " 4", "+4" and "4x" are refused, and so is a
    // number that overflows an int.
    int integer(std::size_t line, Noun name, std::string_view value, int low, int high) const
    {
        int n = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
        if (value.empty() || error != std::errc{} || end != value.data() + value.size() || n < low || n > high) {
            const std::string range = std::to_string(low) + " to " + std::to_string(high);
            fail(line, "'" + std::string(value) + "' is not a valid " + std::string(name.english) + ": give a whole number from " + range,
                 "'" + std::string(value) + "' no es " + std::string(name.spanish) + " válido: use un número entero de " +
                     std::to_string(low) + " a " + std::to_string(high));
        }
        return n;
    }

    // Reads with "." as the separator, whatever language the message is shown in. Text that is no
    // number and a number out of range get different messages.
    double number(std::size_t line, std::string_view value) const
    {
        try {
            return text_to_number(value, ".");
        } catch (const ConversionError&) {
            fail(line, "'" + std::string(value) + "' is not a valid floating point value",
                 "'" + std::string(value) + "' no es un número válido");
        } catch (const FloatFault&) {
            fail(line, "'" + std::string(value) + "' is beyond the range of numbers",
                 "'" + std::string(value) + "' está fuera del rango de los números");
        }
    }

    // Splits "MIN .. MAX [step STEP]". The value must contain "..", which the caller has tested.
    // For "-1 .. 1 step 0.5", min is "-1" and the rest "1 step 0.5"; "step" found there splits it
    // into max "1" and step "0.5".
    FieldRange range(std::size_t line, std::string_view value) const
    {
        const std::size_t dots = value.find("..");
        FieldRange r;
        r.min = std::string(trimmed(value.substr(0, dots)));
        std::string_view rest = trimmed(value.substr(dots + 2));
        // Without "step" the step is 1. exercise_text writes it out, so "0 .. 5" and "0 .. 5 step
        // 1" have the same digest.
        r.step = "1";
        const std::size_t step = rest.find("step");
        if (step != std::string_view::npos) {
            r.step = std::string(trimmed(rest.substr(step + 4)));
            rest = trimmed(rest.substr(0, step));
        }
        r.max = std::string(rest);
        for (const std::string* text : {&r.min, &r.max, &r.step}) {
            if (!is_plain_decimal(*text)) {
                fail(line, "'" + *text + "' is not a number of a range: give MIN .. MAX [step STEP] with plain decimals",
                     "'" + *text + "' no es un número de un intervalo: use MIN .. MAX [step PASO] con decimales simples");
            }
        }
        // The count is not needed here. The call refuses a step that is not positive or does not
        // divide the span, an empty range and one with too many values, while the line is still
        // known.
        try {
            (void)range_count(r);
        } catch (const ReasonFailure& e) {
            fail(line, e.what(), e.spanish());
        }
        return r;
    }

    // Title, model and at least one question are required. Statement, size, projection and camera
    // fields may be left out and then keep the defaults of Exercise.
    Exercise parse(std::string_view bytes)
    {
        Exercise ex;
        std::array<std::size_t, kFieldCount + 1> given_field{};
        bool have_title = false, have_model = false;
        Question* q = nullptr;
        std::size_t head_given[8]{};
        for (const Line& line : split_lines(bytes)) {
            const std::string_view content = trimmed(line.text);
            if (content.empty() || content.front() == '#') continue;
            if (content == "[question]") {
                // The previous question must be checked before push_back, which may move the
                // vector's elements and leave q dangling, and before seen_ is cleared, since
                // finish reads both.
                finish(q);
                ex.questions.push_back({});
                q = &ex.questions.back();
                q->number = static_cast<int>(ex.questions.size());
                q->line = line.number;
                seen_.clear();
                continue;
            }
            // The first '=' ends the name, so a title or a prompt may contain further ones.
            const std::size_t equals = line.text.find('=');
            if (equals == std::string_view::npos) fail(line.number, "expected name=value or [question]", "se esperaba nombre=valor o [question]");
            const std::string_view name = trimmed(line.text.substr(0, equals));
            const std::string_view raw = line.text.substr(equals + 1);
            const std::string_view value = trimmed(raw);
            // Once a question has begun, each line belongs to one. A head name such as "title"
            // down here is refused as not being a name of a question.
            if (q != nullptr) {
                question_line(*q, line.number, name, value);
                continue;
            }
            // Handled before the test for repeats, because each occurrence adds a line to the
            // statement.
            if (name == "statement") {
                ex.statement.emplace_back(value);
                continue;
            }
            constexpr std::string_view kHeadNames[] = {"title", "model", "size", "projection", "student", "digest"};
            std::size_t head = 0;
            while (head < std::size(kHeadNames) && kHeadNames[head] != name) ++head;
            const int edit = field_named(name);
            if (head == std::size(kHeadNames) && edit == 0) {
                fail(line.number, "'" + std::string(name) + "' is not a name of an exercise file",
                     "'" + std::string(name) + "' no es un nombre de archivo de ejercicio");
            }
            // Holds the line where this name was first given, with 0 for not yet. Fields and head
            // names have separate arrays, so the index depends on which of the two the name is.
            std::size_t& first = edit != 0 ? given_field[static_cast<std::size_t>(edit - 1)] : head_given[head];
            if (first != 0) {
                fail(line.number, "'" + std::string(name) + "' is given twice, first on line " + std::to_string(first),
                     "'" + std::string(name) + "' aparece dos veces, antes en la línea " + std::to_string(first));
            }
            first = line.number;
            if (edit != 0) {
                auto& text = ex.camera.texts[static_cast<std::size_t>(edit - 1)];
                if (value.find("..") != std::string_view::npos) {
                    ex.ranges[static_cast<std::size_t>(edit - 1)] = range(line.number, value);
                    // The minimum stands in as the field's text, so camera.texts holds a number
                    // for this field too. While the range is set, exercise_text writes the range
                    // and not this text.
                    text = ex.ranges[static_cast<std::size_t>(edit - 1)]->min;
                } else {
                    (void)number(line.number, value);
                    // The number is read only to check it; the text is stored as typed. "1.0" and
                    // "1" are therefore the same camera but give different digests.
                    text = std::string(value);
                }
            } else if (name == "title") {
                if (value.empty()) fail(line.number, "the title is empty", "el título está vacío");
                ex.title = std::string(value);
                have_title = true;
            } else if (name == "model") {
                if (value.empty()) fail(line.number, "the model is empty: give house or a scene file's name",
                                     "el modelo está vacío: use house o el nombre de un archivo de escena");
                ex.model = std::string(value);
                have_model = true;
            } else if (name == "size") {
                const std::size_t x = value.find('x');
                if (x == std::string_view::npos) fail(line.number, "'" + std::string(value) + "' is not a size: give WIDTHxHEIGHT",
                                                            "'" + std::string(value) + "' no es un tamaño: use ANCHOxALTO");
                // The parts around the 'x' are not trimmed, so "400x300" reads while "400 x 300"
                // is refused.
                ex.width = integer(line.number, {"width", "un ancho"}, value.substr(0, x), 1, 16384);
                ex.height = integer(line.number, {"height", "un alto"}, value.substr(x + 1), 1, 16384);
            } else if (name == "projection") {
                if (value == "perspective") {
                    ex.camera.projection = Projection::Perspective;
                } else if (value == "parallel") {
                    ex.camera.projection = Projection::Parallel;
                } else {
                    fail(line.number, "invalid projection '" + std::string(value) + "': give perspective or parallel",
                         "proyección no válida '" + std::string(value) + "': use perspective o parallel");
                }
            } else if (name == "student") {
                if (value.empty()) fail(line.number, "the student is empty", "el alumno está vacío");
                ex.student = std::string(value);
            } else if (name == "digest") {
                // The form matches what hex64 produces, so a later comparison can be one of plain
                // text.
                if (value.size() != 16 || value.find_first_not_of("0123456789abcdef") != std::string_view::npos) {
                    fail(line.number, "'" + std::string(value) + "' is not a digest: give 16 hexadecimal digits",
                         "'" + std::string(value) + "' no es un resumen: use 16 cifras hexadecimales");
                }
                ex.digest = std::string(value);
            }
        }
        // The last question has no following "[question]" to trigger its check.
        finish(q);
        // Something missing has no line of its own, so the faults below name the last line, or
        // none when the input is empty.
        const std::size_t end = count_lines(bytes);
        if (!have_title) fail(end, "the exercise has no title", "el ejercicio no tiene título");
        if (!have_model) {
            fail(end, "the exercise has no model: give model=house or a scene file's name",
                 "el ejercicio no tiene modelo: use model=house o el nombre de un archivo de escena");
        }
        if (ex.questions.empty()) fail(end, "the exercise has no [question]", "el ejercicio no tiene [question]");
        // The student of a "camera" question sees the picture, never the
        // camera; every other question needs the camera to be answered.
        if (ex.questions.size() > 1) {
            for (const Question& question : ex.questions) {
                if (question.kind != QuestionKind::Camera) continue;
                fail(question.line,
                     "a \"camera\" question hides the camera the other questions need: give it an exercise of its own",
                     "una pregunta \"camera\" oculta la cámara que necesitan las demás preguntas: póngala en un "
                     "ejercicio propio");
            }
        }
        // Both or neither must be given. is_variant() looks at the student alone, and this check
        // is what makes the digest present whenever it is true.
        if (ex.student.empty() != ex.digest.empty()) {
            fail(end, "a variant gives both student and digest", "una variante da el alumno y el resumen");
        }
        // In a variant the camera is already drawn, so each field must be a single value.
        if (ex.is_variant() && ex.has_ranges()) fail(end, "a variant has no ranges", "una variante no tiene intervalos");
        return ex;
    }

private:
    // Takes one name=value of the current question. Names may come in any order: values are
    // checked one by one here, and whether they suit the question's kind is left to finish, as
    // "kind" may come last.
    void question_line(Question& q, std::size_t line, std::string_view name, std::string_view value)
    {
        constexpr std::string_view kNames[] = {"kind", "text", "vertex", "stage", "matrix", "entry",
                                               "row", "edge", "ask", "tolerance", "points"};
        if (std::find(std::begin(kNames), std::end(kNames), name) == std::end(kNames)) {
            fail(line, "'" + std::string(name) + "' is not a name of a question",
                 "'" + std::string(name) + "' no es un nombre de una pregunta");
        }
        if (const auto seen = seen_.find(std::string(name)); seen != seen_.end()) {
            const std::string number = std::to_string(q.number), first = std::to_string(seen->second);
            fail(line, "'" + std::string(name) + "' is given twice in question " + number + ", first on line " + first,
                 "'" + std::string(name) + "' aparece dos veces en la pregunta " + number + ", antes en la línea " + first);
        }
        // Recorded even for names whose value equals the default, since finish goes by what was
        // given and not by the values in q.
        seen_[std::string(name)] = line;
        if (name == "kind") {
            const auto* row = find_name(kKinds, value);
            if (row == nullptr) {
                fail(line, "'" + std::string(value) + "' is not a kind of question: give " + names_of(kKinds),
                     "'" + std::string(value) + "' no es una clase de pregunta: use " + names_of(kKinds));
            }
            q.kind = row->kind;
        } else if (name == "text") {
            q.text = std::string(value);
        } else if (name == "vertex") {
            // Checked against the largest vertex number any model may have. The model is not
            // loaded here, so a number beyond its own vertices passes.
            q.vertex = integer(line, {"vertex", "un vértice"}, value, 1, kMaxVertices);
        } else if (name == "stage") {
            const auto* row = find_name(kStages, value);
            if (row == nullptr) {
                fail(line, "'" + std::string(value) + "' is not a stage: give " + names_of(kStages),
                     "'" + std::string(value) + "' no es una etapa: use " + names_of(kStages));
            }
            q.stage = row->stage;
        } else if (name == "matrix") {
            const MatrixStepRow* row = nullptr;
            for (const MatrixStepRow& r : kMatrixSteps) {
                if (r.key == value) row = &r;
            }
            if (row == nullptr) {
                std::string keys;
                for (const MatrixStepRow& r : kMatrixSteps) keys += (keys.empty() ? "" : ", ") + std::string(r.key);
                fail(line, "'" + std::string(value) + "' is not a matrix: give " + keys,
                     "'" + std::string(value) + "' no es una matriz: use " + keys);
            }
            q.matrix = row->step;
        } else if (name == "entry") {
            const std::size_t comma = value.find(',');
            if (comma == std::string_view::npos) {
                fail(line, "'" + std::string(value) + "' is not an entry: give ROW,COLUMN",
                     "'" + std::string(value) + "' no es un elemento: use FILA,COLUMNA");
            }
            // "2,3" sets row 2 and column 3. A "row" line sets the row alone and leaves column at
            // 0, which stands for the whole row; with neither, both are 0 and the whole matrix is
            // asked for.
            q.row = integer(line, {"row", "una fila"}, trimmed(value.substr(0, comma)), 1, 4);
            q.column = integer(line, {"column", "una columna"}, trimmed(value.substr(comma + 1)), 1, 4);
        } else if (name == "row") {
            q.row = integer(line, {"row", "una fila"}, value, 1, 4);
        } else if (name == "edge") {
            q.edge = integer(line, {"edge", "una arista"}, value, 1, kMaxEdges);
        } else if (name == "ask") {
            const auto* row = find_name(kAsks, value);
            if (row == nullptr) {
                fail(line, "'" + std::string(value) + "' is not a question of an edge: give " + names_of(kAsks),
                     "'" + std::string(value) + "' no es una pregunta de una arista: use " + names_of(kAsks));
            }
            q.ask = row->ask;
        } else if (name == "tolerance") {
            if (value == "exact") {
                q.tolerance = {};
            } else {
                const std::size_t blank = value.find_first_of(" \t");
                const std::string_view word = value.substr(0, blank);
                // For "absolute 0.01" the blank at index 8 separates the word from the bound. A
                // lone "absolute" has no blank, so `word` is the whole value and the second test
                // refuses it before substr(blank) could run.
                if ((word != "absolute" && word != "relative") || blank == std::string_view::npos) {
                    fail(line, "'" + std::string(value) + "' is not a tolerance: give exact, absolute BOUND or relative BOUND",
                         "'" + std::string(value) + "' no es una tolerancia: use exact, absolute COTA o relative COTA");
                }
                const double bound = number(line, trimmed(value.substr(blank)));
                // Written as a negation so that a NaN would be refused as well, which bound < 0
                // would let through. The points below use the same form.
                if (!(bound >= 0)) fail(line, "a tolerance's bound is not negative", "la cota de una tolerancia no es negativa");
                q.tolerance = {word == "absolute" ? ToleranceKind::Absolute : ToleranceKind::Relative, bound};
            }
        } else if (name == "points") {
            const double points = number(line, value);
            if (!(points >= 0)) fail(line, "a question's points are not negative", "los puntos de una pregunta no son negativos");
            q.points = points;
        }
    }

    // Compares the names in seen_ with the kind of the question. A missing name is reported at the
    // line of "[question]", an unsuitable one at its own line. "text" and "points" are accepted in
    // every kind and never required.
    void finish(const Question* q) const
    {
        if (q == nullptr) return;
        const auto needs = [&](std::string_view name) {
            if (seen_.count(std::string(name)) == 0) {
                fail(q->line, "question " + std::to_string(q->number) + " has no " + std::string(name),
                     "a la pregunta " + std::to_string(q->number) + " le falta " + std::string(name));
            }
        };
        const auto refuses = [&](std::string_view name) {
            if (const auto at = seen_.find(std::string(name)); at != seen_.end()) {
                fail(at->second, "'" + std::string(name) + "' is not a name of a question of this kind",
                     "'" + std::string(name) + "' no es un nombre de una pregunta de esta clase");
            }
        };
        // Must come before the switch: without a "kind" line q->kind is still the default, Vertex,
        // and the faults reported would be those of a vertex question.
        needs("kind");
        switch (q->kind) {
        case QuestionKind::Vertex:
            needs("vertex"), needs("stage");
            for (auto name : {"matrix", "entry", "row", "edge", "ask"}) refuses(name);
            break;
        case QuestionKind::Matrix:
            needs("matrix");
            for (auto name : {"vertex", "stage", "edge", "ask"}) refuses(name);
            // Both names store into q->row, so together the later would overwrite the earlier. The
            // fault is put at "row", whichever came first.
            if (seen_.count("entry") != 0 && seen_.count("row") != 0) {
                fail(seen_.at("row"), "a question gives entry or row, not both", "una pregunta da entry o row, no las dos");
            }
            break;
        case QuestionKind::Edge:
            needs("edge"), needs("ask");
            for (auto name : {"vertex", "stage", "matrix", "entry", "row"}) refuses(name);
            break;
        case QuestionKind::Camera:
            // A tolerance is refused as well; exercise_text writes none for this kind, so its
            // output still reads back.
            for (auto name : {"vertex", "stage", "matrix", "entry", "row", "edge", "ask", "tolerance"}) refuses(name);
            break;
        }
    }

    std::string file_;
    // The names given in the current question, each with its line. It is cleared at every
    // "[question]" and serves both the test for repeats and finish.
    std::map<std::string, std::size_t> seen_;
};

std::string number_text(double value) { return shortest_chars(value); }

}  // namespace

std::string_view question_kind_name(QuestionKind kind)
{
    for (const auto& row : kKinds) {
        if (row.kind == kind) return row.name;
    }
    // Reached only by a value that has no row in kKinds. A new kind without one would be written
    // as an empty name, which the parser refuses.
    return {};
}
std::string_view vertex_stage_name(VertexStage stage)
{
    for (const auto& row : kStages) {
        if (row.stage == stage) return row.name;
    }
    return {};
}
std::string_view edge_ask_name(EdgeAsk ask)
{
    for (const auto& row : kAsks) {
        if (row.ask == ask) return row.name;
    }
    return {};
}

Exercise parse_exercise(std::string_view bytes, std::string_view file)
{
    return Parser(file).parse(bytes);
}

Exercise read_exercise_file(const std::string& path)
{
    return parse_exercise(read_exercise_bytes(path), path);
}

// Writes names in one fixed order, whatever order the source had, and drops comments and blank
// lines. Two sources that differ only in those respects give the same text and so the same digest.
// Values are written without escaping, so each must fit on one line.
std::string exercise_text(const Exercise& ex)
{
    std::string text = std::string(kHeader) + "\n";
    text += "title=" + ex.title + "\n";
    for (const std::string& line : ex.statement) text += "statement=" + line + "\n";
    if (ex.is_variant()) {
        text += "student=" + ex.student + "\n";
        text += "digest=" + ex.digest + "\n";
    }
    text += "model=" + ex.model + "\n";
    text += "size=" + std::to_string(ex.width) + "x" + std::to_string(ex.height) + "\n";
    // A fixed order of fields, each one written even if the source left it out. Leaving a field
    // out or giving its default text thus comes to the same digest.
    for (const int edit : kFieldReadOrder) {
        const auto i = static_cast<std::size_t>(edit - 1);
        text += std::string(field_descriptor(edit).name) + "=";
        if (ex.ranges[i]) {
            text += ex.ranges[i]->min + " .. " + ex.ranges[i]->max + " step " + ex.ranges[i]->step;
        } else {
            text += ex.camera.texts[i];
        }
        text += "\n";
    }
    text += ex.camera.projection == Projection::Parallel ? "projection=parallel\n" : "projection=perspective\n";
    for (const Question& q : ex.questions) {
        text += "\n[question]\n";
        text += "kind=" + std::string(question_kind_name(q.kind)) + "\n";
        // An empty prompt reads back the same as a missing one, so the line is left out.
        if (!q.text.empty()) text += "text=" + q.text + "\n";
        switch (q.kind) {
        case QuestionKind::Vertex:
            text += "vertex=" + std::to_string(q.vertex) + "\n";
            text += "stage=" + std::string(vertex_stage_name(q.stage)) + "\n";
            break;
        case QuestionKind::Matrix:
            text += "matrix=" + std::string(matrix_step_key(q.matrix)) + "\n";
            // Row and column together came from "entry", a row alone from "row". Neither is
            // written when the question asks for the whole matrix.
            if (q.row != 0 && q.column != 0) {
                text += "entry=" + std::to_string(q.row) + "," + std::to_string(q.column) + "\n";
            } else if (q.row != 0) {
                text += "row=" + std::to_string(q.row) + "\n";
            }
            break;
        case QuestionKind::Edge:
            text += "edge=" + std::to_string(q.edge) + "\n";
            text += "ask=" + std::string(edge_ask_name(q.ask)) + "\n";
            break;
        case QuestionKind::Camera: break;
        }
        // Left out for a camera question, where finish would refuse the name on reading.
        if (q.kind != QuestionKind::Camera) {
            switch (q.tolerance.kind) {
            case ToleranceKind::Exact: text += "tolerance=exact\n"; break;
            case ToleranceKind::Absolute: text += "tolerance=absolute " + number_text(q.tolerance.bound) + "\n"; break;
            case ToleranceKind::Relative: text += "tolerance=relative " + number_text(q.tolerance.bound) + "\n"; break;
            }
        }
        text += "points=" + number_text(q.points) + "\n";
    }
    return text;
}

// Goes on from `hash`, so a text can be hashed in pieces: the result for "a", passed in with "b",
// equals that for "ab". Empty input returns `hash` unchanged. The product wraps modulo 2^64, which
// unsigned arithmetic defines.
std::uint64_t fnv1a64(std::string_view bytes, std::uint64_t hash)
{
    for (const char c : bytes) {
        // Without the cast, a byte from 0x80 up would be sign-extended where char is signed and
        // flip the high bits too. The Spanish texts contain such bytes in UTF-8, so digests would
        // differ between platforms.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// Works on a copy without student and digest, so the hash covers the exercise's content alone.
// Ranges are hashed as ranges: giving this a variant with drawn numbers does not return the digest
// of the exercise behind it, which the variant holds in its `digest`.
std::string exercise_digest(const Exercise& exercise)
{
    Exercise plain = exercise;
    plain.student.clear();
    plain.digest.clear();
    return hex64(fnv1a64(exercise_text(plain)));
}

}  // namespace mirador::exercise
