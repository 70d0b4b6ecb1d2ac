// SPDX-License-Identifier: MIT
#include "exercise/grading.h"

#include <algorithm>
#include <cmath>

#include "view_settings/camera_file.h"

namespace mirador::exercise {

namespace {

using Step = PipelineStep;

// One pipeline step as the marks report it. The views point at the string literals of kSteps, so
// they stay valid for the whole run and can be handed out without copying.
struct StepRow {
    Step step;
    std::string_view label;
    std::string_view right;  // "la matriz R es correcta"
    std::string_view wrong;  // "el error está en R"
};
// Indexed by the numeric value of Step, so the rows must stand in the order of the enumerators. A
// new enumerator needs its row at the same position, or later steps report their neighbour's text.
// The table's size also sets the length of known_right and known_wrong in grade.
constexpr StepRow kSteps[] = {
    {Step::None, "", "", ""},
    {Step::TranslateVrp, "T(-VRP)", "la matriz T(-VRP) es correcta", "el error está en T(-VRP)"},
    {Step::Rotation, "R", "la matriz R es correcta", "el error está en R"},
    {Step::T1, "T(-PRP)", "la matriz T(-PRP) es correcta", "el error está en T(-PRP)"},
    {Step::Shear, "SH", "la matriz SH es correcta", "el error está en SH"},
    {Step::T2, "T(-CW, -F)", "la matriz T(-CW, -F) es correcta", "el error está en T(-CW, -F)"},
    {Step::Scale, "S", "la matriz S es correcta", "el error está en S"},
    {Step::Mpp, "Mpp", "la matriz Mpp es correcta", "el error está en Mpp"},
    {Step::Divide, "W", "la división por W es correcta", "el error está en la división por W"},
    {Step::Clip, "recorte", "el recorte es correcto", "el error está en el recorte"},
    {Step::Viewport, "Viewport", "la matriz Viewport es correcta", "el error está en Viewport"},
};
// No bounds check: a step whose value lies past the last row reads outside the table.
const StepRow& row_of(Step step) { return kSteps[static_cast<std::size_t>(step)]; }

// The factors of the total matrix in the order they act, those that are the
// identity in `projection` left out.
std::vector<Step> total_chain(Projection projection)
{
    if (projection == Projection::Parallel) return {Step::TranslateVrp, Step::Rotation, Step::Shear, Step::T2, Step::Scale};
    return {Step::TranslateVrp, Step::Rotation, Step::T1, Step::Shear, Step::Scale, Step::Mpp};
}

// The chain of the normalizing matrix up to and including `last`, which is total_chain without
// T(-VRP) and R. Step::None is in no chain, so passing it keeps everything to the end. In
// perspective, `last` = Scale gives T(-PRP), SH, S; None adds Mpp.
std::vector<Step> normalizing_prefix(Projection projection, Step last)
{
    std::vector<Step> chain;
    for (const Step s : total_chain(projection)) {
        if (s == Step::TranslateVrp || s == Step::Rotation) continue;
        chain.push_back(s);
        if (s == last) break;
    }
    return chain;
}

// The steps a question's answer is computed through, in order.
std::vector<Step> chain_of(const Question& q, Projection projection)
{
    std::vector<Step> chain;
    switch (q.kind) {
    case QuestionKind::Matrix:
        switch (q.matrix) {
        case MatrixStep::TranslateVrp: return {Step::TranslateVrp};
        case MatrixStep::Rotation: return {Step::Rotation};
        case MatrixStep::ViewOrientation: return {Step::TranslateVrp, Step::Rotation};
        case MatrixStep::Shear: return {Step::Shear};
        case MatrixStep::T1: return {Step::T1};
        case MatrixStep::T2: return {Step::T2};
        case MatrixStep::Scale: return {Step::Scale};
        case MatrixStep::PerspectiveToParallel: return {Step::Mpp};
        case MatrixStep::ShearT1: return normalizing_prefix(projection, Step::Shear);
        // Perspective has no T(-CW, -F) in its chain, so a prefix ending there would find no stop
        // and run on through S and Mpp. Stopping at SH gives T(-PRP), SH instead.
        case MatrixStep::T2ShearT1: return normalizing_prefix(projection, projection == Projection::Parallel ? Step::T2 : Step::Shear);
        case MatrixStep::ScaleT2ShearT1: return normalizing_prefix(projection, Step::Scale);
        case MatrixStep::Normalizing: return normalizing_prefix(projection, Step::None);
        case MatrixStep::Total: return total_chain(projection);
        case MatrixStep::Viewport: return {Step::Viewport};
        }
        return chain;
    case QuestionKind::Vertex:
        if (q.stage == VertexStage::ViewReference) return {Step::TranslateVrp, Step::Rotation};
        chain = total_chain(projection);
        // The stages build on each other: a divided vertex adds W to the total chain, and a pixel
        // adds W and then Viewport.
        if (q.stage != VertexStage::Normalized) chain.push_back(Step::Divide);
        if (q.stage == VertexStage::Pixel) chain.push_back(Step::Viewport);
        return chain;
    case QuestionKind::Edge:
        chain = total_chain(projection);
        chain.push_back(Step::Clip);
        if (q.ask == EdgeAsk::Pixels) chain.push_back(Step::Viewport);
        return chain;
    // A camera answer has no steps of its own. The empty chain makes grade skip the search for a
    // departure and keep the message set while marking.
    case QuestionKind::Camera: return chain;
    }
    return chain;
}

// Both bounds are inclusive. A relative bound scales with the expected value, not the given one:
// 1e-9 around 200 allows 2e-7, while around an expected 0 it allows nothing but 0. A NaN on either
// side compares false and so does not match.
bool within(double given, double expected, Tolerance tolerance)
{
    switch (tolerance.kind) {
    case ToleranceKind::Exact: return given == expected;
    case ToleranceKind::Absolute: return std::fabs(given - expected) <= tolerance.bound;
    case ToleranceKind::Relative: return std::fabs(given - expected) <= tolerance.bound * std::fabs(expected);
    }
    return false;
}

// Compares position by position, so the order and the number of items count. The tolerance applies
// to numbers; words must be identical, and a number does not match a word.
bool items_match(const std::vector<Item>& given, const std::vector<Item>& expected, Tolerance tolerance)
{
    if (given.size() != expected.size()) return false;
    for (std::size_t i = 0; i < given.size(); ++i) {
        if (given[i].is_number != expected[i].is_number) return false;
        if (given[i].is_number ? !within(given[i].number, expected[i].number, tolerance) : given[i].word != expected[i].word) {
            return false;
        }
    }
    return true;
}

// Looks up the matrix of a step in the trace. The result of find is dereferenced unchecked, so the
// trace must hold that matrix. Steps outside the table, such as Divide and Clip, fall through to
// the total matrix; partial stops its product before reaching them.
const Matrix4& factor(const Trace& trace, Step step)
{
    static constexpr struct {
        Step step;
        MatrixStep matrix;
    } kFactors[] = {
        {Step::TranslateVrp, MatrixStep::TranslateVrp}, {Step::Rotation, MatrixStep::Rotation},
        {Step::T1, MatrixStep::T1}, {Step::Shear, MatrixStep::Shear}, {Step::T2, MatrixStep::T2},
        {Step::Scale, MatrixStep::Scale}, {Step::Mpp, MatrixStep::PerspectiveToParallel},
        {Step::Viewport, MatrixStep::Viewport},
    };
    for (const auto& f : kFactors) {
        if (f.step == step) return *trace.find(f.matrix);
    }
    return *trace.find(MatrixStep::Total);
}

// Treats p as a column vector, which is why partial puts later factors on the left. With 1 on the
// diagonal and -5 in m[0][3], a point with x = 12 and w = 1 gets x = 7.
Vec4 times(const Matrix4& m, const Vec4& p)
{
    const double in[4] = {p.x, p.y, p.z, p.w};
    double out[4];
    for (int r = 0; r < 4; ++r) {
        out[r] = 0;
        for (std::size_t c = 0; c < 4; ++c) out[r] += m[r][c] * in[c];
    }
    return {out[0], out[1], out[2], out[3]};
}

// What the answer to `q` would be after the first `k` steps of its chain,
// where that is a number the student could have stopped at: the product of
// the first k factors (or its entry or row), the vertex through them (divided
// by its w for a divided vertex, as it was before the division for k at the
// division). Nothing for the steps past the matrices.
std::optional<std::vector<Item>> partial(const Question& q, const std::vector<Step>& chain, std::size_t k,
                                         const Trace& trace, const WireModel& model)
{
    // With k = 0 the product stays the identity, so a matrix answer equal to the identity, or a
    // vertex copied unchanged from the model, counts as stopping before the first step.
    Matrix4 m = identity_matrix();
    std::size_t factors = 0;
    for (; factors < k; ++factors) {
        const Step s = chain[factors];
        if (s == Step::Divide || s == Step::Clip || s == Step::Viewport) break;
        // The new factor goes on the left because it acts after those already in m: T(-VRP)
        // followed by R gives R · T(-VRP).
        m = matrix_product(factor(trace, s), m);
    }
    std::vector<Item> items;
    const auto add = [&](double v) { items.push_back({true, v, {}}); };
    if (q.kind == QuestionKind::Matrix) {
        if (factors < k) return std::nullopt;
        // Rows and columns are numbered from 1 in the question, and 0 selects all of them. Row 2
        // with column 3 yields just m[1][2]; row 0 with column 3 yields four items; both 0 yield
        // the sixteen entries row by row.
        for (int r = 1; r <= 4; ++r) {
            if (q.row != 0 && r != q.row) continue;
            for (int c = 1; c <= 4; ++c) {
                if (q.column == 0 || c == q.column) add(m[r - 1][static_cast<std::size_t>(c - 1)]);
            }
        }
        return items;
    }
    // Edges and pixel vertices have no partial value at any k, so grade falls back on what the
    // other answers show about their steps.
    if (q.kind != QuestionKind::Vertex || q.stage == VertexStage::Pixel) return std::nullopt;
    const Vec4 p = times(m, model.vertices[static_cast<std::size_t>(q.vertex - 1)]);
    if (q.stage != VertexStage::Divided) {
        for (const double v : {p.x, p.y, p.z, p.w}) add(v);
    } else if (factors < k) {  // at the division: not divided
        for (const double v : {p.x, p.y, p.z}) add(v);
    } else {
        // A zero w has no quotient to compare, so this length of the chain offers no candidate.
        if (p.w == 0) return std::nullopt;
        for (const double v : {p.x / p.w, p.y / p.w, p.z / p.w}) add(v);
    }
    return items;
}

// The bound a diagnosis allows: a student's own rounding of the same numbers.
Tolerance diagnosis_tolerance(Tolerance t)
{
    if (t.kind == ToleranceKind::Exact) return {ToleranceKind::Relative, 1e-9};
    return t;
}

}  // namespace

// The view refers to static text, and Step::None gives an empty label.
std::string_view pipeline_step_label(PipelineStep step) { return row_of(step).label; }

// Works in two stages. The first marks each question and keeps the parsed answer; the second
// explains wrong answers using the marks of all the others, so it cannot start until every
// question is marked. key.expected must run parallel to variant.questions, and each path through
// the first loop pushes exactly one mark, so marks[i] and given[i] belong to questions[i]. Points
// are given whole or not at all.
std::vector<Mark> grade(const Exercise& variant, const WireModel& model, const Key& key, const AnswerFile& answers)
{
    const Trace& trace = key.computation.trace;
    const Projection projection = variant.camera.projection;
    std::vector<Mark> marks;
    // Stays empty for an answer that is missing or cannot be parsed, which later keeps it out of
    // the diagnosis and leaves its message alone.
    std::vector<std::optional<std::vector<Item>>> given(variant.questions.size());
    for (std::size_t i = 0; i < variant.questions.size(); ++i) {
        const Question& q = variant.questions[i];
        Mark mark;
        mark.question = q.number;
        mark.of = q.points;
        mark.expected = items_text(key.expected[i]);
        const auto answer = answers.answers.find(q.number);
        if (answer == answers.answers.end() || answer->second.text.empty()) {
            mark.message = "sin respuesta";
            marks.push_back(mark);
            continue;
        }
        mark.given = answer->second.text;
        try {
            given[i] = answer_items(answer->second.text);
        } catch (const ReasonFailure& e) {
            mark.message = e.spanish();
            marks.push_back(mark);
            continue;
        }
        if (q.kind == QuestionKind::Camera) {
            const std::optional<CameraFile> camera = camera_of_items(*given[i]);
            if (!camera) {
                mark.message = "la respuesta no es una cámara: VRP, VPN, VUP, PRP, F, B, u-min, u-max, v-min, v-max y la proyección";
            } else {
                ViewParams params;
                try {
                    // The viewport comes from the key, not from the student, so that both pictures
                    // are in the same pixels and can be compared.
                    params = camera_params(*camera, key.computation.params.viewport);
                } catch (const Failure& e) {
                    mark.message = std::string("la cámara no se lee: ") + e.what();
                    marks.push_back(mark);
                    continue;
                }
                // The camera is judged by what it draws, not by its numbers, so different
                // parameters that give the same picture are right.
                const Computation drawn = compute(params, model);
                // The same picture: the same edges between the same pixels,
                // each drawn either way.
                const auto same = [](const DrawnSegment& a, const DrawnSegment& b) {
                    return a.edge == b.edge && ((a.from == b.from && a.to == b.to) || (a.from == b.to && a.to == b.from));
                };
                const std::vector<DrawnSegment>& want = key.computation.picture;
                // The sizes must be compared before std::equal, which takes no end for the second
                // range and would read past a shorter picture. Segments are matched in list order;
                // only the two ends of a segment may be swapped.
                mark.right = !drawn.trace.fault && drawn.picture.size() == want.size() &&
                             std::equal(want.begin(), want.end(), drawn.picture.begin(), same);
                if (drawn.trace.fault) {
                    mark.message = "la cámara no dibuja: " + drawn.trace.fault->message;
                } else if (!mark.right) {
                    mark.message = "la cámara no dibuja la misma imagen";
                }
            }
        } else {
            mark.right = items_match(*given[i], key.expected[i], q.tolerance);
        }
        if (mark.right) mark.points = q.points;
        marks.push_back(mark);
    }

    // Where each wrong answer departs: at the step after the longest part of
    // its computation that the number matches, or else at the first step of
    // its computation that another answer shows wrong or does not show right.
    std::vector<bool> known_right(std::size(kSteps)), known_wrong(std::size(kSteps));
    for (std::size_t i = 0; i < variant.questions.size(); ++i) {
        const std::vector<Step> chain = chain_of(variant.questions[i], projection);
        if (marks[i].right) {
            // A right answer vouches for each step it was computed through. A wrong one accuses a
            // step only when its chain has just that step, since a longer chain does not tell
            // which one failed. Two questions on the same step can set both flags.
            for (const Step s : chain) known_right[static_cast<std::size_t>(s)] = true;
        } else if (given[i] && chain.size() == 1) {
            known_wrong[static_cast<std::size_t>(chain.front())] = true;
        }
    }
    for (std::size_t i = 0; i < variant.questions.size(); ++i) {
        Mark& mark = marks[i];
        const Question& q = variant.questions[i];
        const std::vector<Step> chain = chain_of(q, projection);
        // The empty-chain test also protects the indexing below, which takes chain.size() - 1 and
        // chain[*at].
        if (mark.right || !given[i] || chain.empty()) continue;
        std::optional<std::size_t> at;
        bool matched = false;
        try {
            // Tries the longest prefix first and leaves out the full chain, whose result the
            // answer has already failed to match. For a total matrix in perspective, k = 5 is the
            // product without Mpp; a match there gives S as right and Mpp as the departure.
            for (std::size_t k = chain.size(); k-- > 0 && !at;) {
                const auto value = partial(q, chain, k, trace, model);
                if (value && items_match(*given[i], *value, diagnosis_tolerance(q.tolerance))) at = k, matched = true;
            }
        } catch (const Failure&) {
            // A partial product beyond the range of numbers tells nothing.
        }
        if (!at) {
            // Evidence of a wrong step takes precedence over a mere lack of evidence, even if it
            // lies further along the chain. If T(-VRP) and R are known right in a parallel total
            // and nothing is known wrong, the second loop stops at k = 2, SH. When every step is
            // shown right separately, the last one is blamed.
            for (std::size_t k = 0; k < chain.size() && !at; ++k) {
                if (known_wrong[static_cast<std::size_t>(chain[k])]) at = k;
            }
            for (std::size_t k = 0; k < chain.size() && !at; ++k) {
                if (!known_right[static_cast<std::size_t>(chain[k])]) at = k;
            }
            if (!at) at = chain.size() - 1;
        }
        mark.departs = chain[*at];
        // The preceding step is called right only on evidence: a matching prefix or another right
        // answer. The test of *at comes first because the first step has no predecessor.
        if (*at > 0 && (matched || known_right[static_cast<std::size_t>(chain[*at - 1])])) {
            mark.right_until = chain[*at - 1];
        }
        // Replaces any earlier message. Without a step known right, the text has just the second
        // half; otherwise it reads, for instance, "la matriz R es correcta; el error está en SH".
        mark.message = mark.right_until != Step::None ? std::string(row_of(mark.right_until).right) + "; " + std::string(row_of(mark.departs).wrong)
                                    : std::string(row_of(mark.departs).wrong);
    }
    return marks;
}

}  // namespace mirador::exercise
