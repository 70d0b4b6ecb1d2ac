// SPDX-License-Identifier: MIT
#include "diagnosis/diagnosis.h"

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

#include "core/printable.h"
#include "geometry/matrix.h"
#include "geometry/number_chars.h"
#include "geometry/numeric.h"
#include "model/scene_reader.h"
#include "view_settings/fields.h"
#include "view_settings/text_to_number.h"
#include "viewing/steps.h"
#include "viewing/viewing.h"

namespace mirador {

namespace {

// Every text a diagnosis can give, by what it says. {0}, {1}, ... stand for
// the values, written as the language writes them.
enum class Text {
    // The texts from here to SceneNumberTooLarge are whole hints for a failure. After them come
    // pieces of hints, then warnings, then the planes' names.
    VpnZero,
    VupZero,
    VupParallel,
    VrpTooLarge,
    PrpFarFromWindow,
    PrpOnViewPlane,
    ShearTooLarge,
    WindowNoWidth,
    WindowNoHeight,
    WindowTooNarrow,
    WindowTooLow,
    BackAtEye,
    BackNearEye,
    PerspectiveScaleTooLarge,
    PlanesCoincide,
    PlanesTooClose,
    FrontDepthTooLarge,
    FrontDepthMinusOne,
    NormalizingTooLarge,
    TotalTooLarge,
    VertexTooFar,
    EdgeTooFar,
    VertexAtEye,
    FrontThroughEye,
    EdgeThroughEye,
    PixelBeyond32Bits,
    WorldStageTooLarge,
    StageTooLarge,
    ModelTooDeep,
    MoveTooFar,
    FieldTooLarge,
    FieldNotNumber,
    OtherSeparator,
    FileNamed,
    SceneIsFolder,
    SceneBadNumber,
    SceneTooManyVertices,
    SceneTooManyEdges,
    SceneMissingVertex,
    SceneReadStopped,
    SceneNumberTooLarge,
    // The six texts from here to RecordEdge are pieces, not hints: location_text and record_text
    // write them out, and the results become values of the scene texts above.
    LineAndByte,
    ByteOnly,
    RecordVertexCount,
    RecordVertex,
    RecordEdgeCount,
    RecordEdge,
    // From here to NoEdgeInside the texts are warnings, given through kWarningRules for a camera
    // that computed without a fault.
    FrontBehindEye,
    PlanesSwapped,
    EyeBehindViewPlane,
    WindowMissesModel,
    WindowMissesModelOneSide,
    EdgesOutByPlane,
    EdgeOutByPlane,
    NoEdgeInside,
    // The planes' names serve as values of other texts. The first four also name the window's
    // sides, as in "beyond its left side".
    PlaneLeft,
    PlaneRight,
    PlaneBottom,
    PlaneTop,
    PlaneFront,
    PlaneBack,
    // Not a text: its value is the size of kTexts, so it has to stay last.
    Count
};

// One row of the table. `text` repeats the row's own index so that texts_in_order can check it.
// Both patterns draw on one list of values, so {1} must stand for the same value in either
// language, though its place in the sentence may differ.
struct Entry {
    Text text;
    std::string_view spanish;
    std::string_view english;
};

// The one table of texts: Spanish for the viewer, English for the renderer.
constexpr std::array<Entry, static_cast<std::size_t>(Text::Count)> kTexts = {{
    {Text::VpnZero,
     "VPN {0} tiene longitud cero: no da la dirección de la normal del plano de vista",
     "VPN {0} has no length: it gives no direction for the view-plane normal"},
    {Text::VupZero, "VUP {0} tiene longitud cero: no hay dirección hacia arriba",
     "VUP {0} has no length: there is no up direction"},
    {Text::VupParallel, "VUP {0} es paralelo a VPN {1}: no hay dirección hacia arriba",
     "VUP {0} is parallel to VPN {1}: there is no up direction"},
    {Text::VrpTooLarge,
     "VRP {0} es demasiado grande: la matriz de orientación de la vista, que lleva VRP al "
     "origen, supera el mayor número representable",
     "VRP {0} is too large: the view orientation matrix, which moves VRP to the origin, goes "
     "beyond the range of numbers"},
    {Text::PrpFarFromWindow,
     "PRP {0} está demasiado lejos del centro de la ventana {1}: la recta del PRP al centro de la "
     "ventana, DOP = CW - PRP, supera el mayor número representable",
     "PRP {0} lies too far from the window's centre {1}: the direction of projection goes beyond "
     "the range of numbers"},
    {Text::PrpOnViewPlane,
     "PRP z es 0: el PRP {0} está en el plano de vista, y la recta del PRP al centro de la "
     "ventana {1} no tiene profundidad",
     "PRP z is 0: the PRP {0} lies on the view plane, and the direction of projection towards the "
     "window's centre {1} has no depth"},
    {Text::ShearTooLarge,
     "PRP z es {0}, demasiado cerca del plano de vista: la inclinación desde el PRP {1} hacia el "
     "centro de la ventana {2} supera el mayor número representable",
     "PRP z is {0}, too close to the view plane: the shear from the PRP {1} towards the window's "
     "centre {2} goes beyond the range of numbers"},
    {Text::WindowNoWidth, "u-min y u-max valen los dos {0}: la ventana no tiene anchura",
     "u-min and u-max are both {0}: the window has no width"},
    {Text::WindowNoHeight, "v-min y v-max valen los dos {0}: la ventana no tiene altura",
     "v-min and v-max are both {0}: the window has no height"},
    {Text::WindowTooNarrow,
     "u-min {0} y u-max {1} están tan cerca que la escala de la ventana supera el mayor número "
     "representable",
     "u-min {0} and u-max {1} lie so close that the window's scale goes beyond the range of "
     "numbers"},
    {Text::WindowTooLow,
     "v-min {0} y v-max {1} están tan cerca que la escala de la ventana supera el mayor número "
     "representable",
     "v-min {0} and v-max {1} lie so close that the window's scale goes beyond the range of "
     "numbers"},
    {Text::BackAtEye, "B es {0}, igual que PRP z: el plano trasero pasa por el ojo",
     "B is {0}, the same as PRP z: the back plane passes through the eye"},
    {Text::BackNearEye,
     "B {0} está tan cerca de PRP z {1} que la escala de profundidad supera el mayor número representable",
     "B {0} lies so close to PRP z {1} that the depth scale goes beyond the range of numbers"},
    {Text::PerspectiveScaleTooLarge,
     "la escala {0} supera el mayor número representable con PRP z {1}, {2} {3}, {4} {5} y B {6}",
     "the scale {0} goes beyond the range of numbers with PRP z {1}, {2} {3}, {4} {5} and B {6}"},
    {Text::PlanesCoincide,
     "F y B valen los dos {0}: los planos delantero y trasero coinciden y el volumen de visión no "
     "tiene profundidad",
     "F and B are both {0}: the front and back planes coincide, so the view volume has no depth"},
    {Text::PlanesTooClose,
     "F {0} y B {1} están tan cerca que la escala de profundidad supera el mayor número representable",
     "F {0} and B {1} lie so close that the depth scale goes beyond the range of numbers"},
    {Text::FrontDepthTooLarge,
     "con F {0}, B {1} y PRP z {2}, la profundidad del plano delantero, (F - PRP z) / (B - PRP z), "
     "supera el mayor número representable",
     "with F {0}, B {1} and PRP z {2}, the front plane's depth, (F - PRP z) / (B - PRP z), goes "
     "beyond the range of numbers"},
    {Text::FrontDepthMinusOne,
     "F {0} y B {1} están tan cerca, vistos desde PRP z {2}, que la profundidad del plano "
     "delantero se redondea a -1: el volumen de visión no tiene profundidad",
     "F {0} and B {1} lie so close, seen from PRP z {2}, that the front plane's depth rounds to "
     "-1: the view volume has no depth"},
    {Text::NormalizingTooLarge,
     "la matriz de normalización supera el mayor número representable con PRP {0}, la ventana {1} y F {2}, "
     "B {3}",
     "the normalizing matrix goes beyond the range of numbers with PRP {0}, the window {1} and "
     "F {2}, B {3}"},
    {Text::TotalTooLarge,
     "VRP {0} está demasiado lejos para la escala de esta cámara: las matrices de la vista juntas "
     "superan el mayor número representable",
     "VRP {0} lies too far out for the scale of this camera: the viewing matrices together go "
     "beyond the range of numbers"},
    {Text::VertexTooFar,
     "el vértice {0} {1} está demasiado lejos para esta cámara: transformado supera el mayor número "
     "representable",
     "vertex {0} {1} lies too far out for this camera: transformed, it goes beyond the range of "
     "numbers"},
    {Text::EdgeTooFar,
     "la arista {0}, del vértice {1} al {2}, supera el mayor número representable al recortarla o llevarla "
     "a la pantalla",
     "edge {0}, from vertex {1} to vertex {2}, goes beyond the range of numbers when it is clipped "
     "or mapped to the screen"},
    {Text::VertexAtEye, "el vértice {0} {1} está en el ojo (el PRP)",
     "vertex {0} {1} lies at the eye (the PRP)"},
    {Text::FrontThroughEye,
     "F es {0}, igual que PRP z: el plano delantero pasa por el ojo, y lo que toca el ojo no tiene "
     "imagen",
     "F is {0}, the same as PRP z: the front plane passes through the eye, and what touches the "
     "eye has no picture"},
    {Text::EdgeThroughEye, "la arista {0}, del vértice {1} al {2}, pasa por el ojo (el PRP)",
     "edge {0}, from vertex {1} to vertex {2}, passes through the eye (the PRP)"},
    {Text::PixelBeyond32Bits,
     "la arista {0} cae en un píxel fuera del rango de 32 bits: el área de dibujo va de x {1} a "
     "{2} y de y {3} a {4}, con una altura de {5} px",
     "edge {0} lands on a pixel beyond the 32-bit range: the viewport runs from x {1} to {2} and "
     "from y {3} to {4}, on a client area {5} pixels high"},
    {Text::WorldStageTooLarge,
     "la etapa del mundo no se puede dibujar: con VRP {0}, PRP {1}, la ventana {2}, F {3} y B {4}, "
     "el volumen de visión de la cámara o el modelo sale del rango de los números en coordenadas del "
     "mundo",
     "the world stage cannot be drawn: with VRP {0}, PRP {1}, the window {2}, F {3} and B {4}, the "
     "camera's view volume or the model goes beyond the range of numbers in world coordinates"},
    {Text::StageTooLarge,
     "la {0} no se puede dibujar: lo que muestra, visto desde el observador, sale del rango de los "
     "números; la traza hasta ella está completa",
     "the {0} cannot be drawn: what it shows, seen from the observer, goes beyond the range of "
     "numbers; the trace up to it is whole"},
    {Text::ModelTooDeep,
     "el modelo de {0} es demasiado profundo para ajustarle una cámara: su extensión en z supera el mayor "
     "número representable",
     "the model of {0} is too deep to fit a camera to: its extent in z goes beyond the range of "
     "numbers"},
    {Text::MoveTooFar,
     "mover la cámara desde el VRP {0} con la ventana {1} la lleva más allá del mayor número representable",
     "moving the camera from VRP {0} with the window {1} takes it beyond the range of numbers"},
    {Text::FieldTooLarge, "{0} tiene un número mayor que el mayor número representable ({1})",
     "{0} holds a number beyond the range of numbers (up to {1})"},
    {Text::FieldNotNumber, "el texto de {0} no es un número", "the value of {0} is not a number"},
    {Text::OtherSeparator,
     "'{0}' se leería con '{1}' como separador decimal, pero este sistema usa '{2}'",
     "'{0}' would read with '{1}' as the decimal separator, but numbers here use '{2}'"},
    {Text::FileNamed, "el archivo es {0}", "the file is {0}"},
    {Text::SceneIsFolder, "{0} es una carpeta, no un archivo de escena: dé un archivo que haya dentro",
     "{0} is a folder, not a scene file: give a file in it"},
    {Text::SceneBadNumber, "{0}, {1}, {2}: '{3}' no es un número",
     "{0}, {1}, {2}: '{3}' is not a number"},
    {Text::SceneTooManyVertices,
     "{0}, {1}: el número de vértices es {2}, y un modelo admite 100 como máximo",
     "{0}, {1}: the vertex count is {2}, and a model holds at most 100"},
    {Text::SceneTooManyEdges,
     "{0}, {1}: el número de aristas es {2}, y un modelo admite 100 como máximo",
     "{0}, {1}: the edge count is {2}, and a model holds at most 100"},
    {Text::SceneMissingVertex,
     "{0}, arista {1}, {2}: el vértice '{3}' no está entre los del archivo",
     "{0}, edge {1}, {2}: vertex '{3}' is not among the file's vertices"},
    {Text::SceneReadStopped, "{0}, {1}: la lectura se detuvo en {2}",
     "{0}, {1}: reading stopped at {2}"},
    {Text::SceneNumberTooLarge, "{0}, {1}, {2}: '{3}' supera el mayor número representable",
     "{0}, {1}, {2}: '{3}' is beyond the range of numbers"},
    {Text::LineAndByte, "línea {0}, byte {1}", "line {0}, byte {1}"},
    {Text::ByteOnly, "byte {0}", "byte {0}"},
    {Text::RecordVertexCount, "número de vértices", "the vertex count"},
    {Text::RecordVertex, "vértice {0}", "vertex {0}"},
    {Text::RecordEdgeCount, "número de aristas", "the edge count"},
    {Text::RecordEdge, "arista {0}", "edge {0}"},
    {Text::FrontBehindEye,
     "F {0} está detrás del ojo (PRP z {1}): en perspectiva el plano delantero va entre el ojo y el "
     "plano trasero, y así no queda nada que ver",
     "F {0} lies behind the eye (PRP z {1}): in perspective the front plane goes between the eye and "
     "the back plane, so nothing is left to see"},
    {Text::PlanesSwapped,
     "F {0} está detrás de B {1}: los planos delantero y trasero están intercambiados",
     "F {0} lies behind B {1}: the front and back planes are swapped"},
    {Text::EyeBehindViewPlane, "PRP z es {0}: el ojo (el PRP) está detrás del plano de vista",
     "PRP z is {0}: the eye (the PRP) lies behind the view plane"},
    {Text::WindowMissesModel,
     "la ventana {0} no muestra nada del modelo: ninguna arista pasa por ella",
     "the window {0} shows nothing of the model: no edge passes through it"},
    {Text::WindowMissesModelOneSide,
     "la ventana {0} no muestra nada del modelo: todas las aristas quedan más allá de su lado {1}",
     "the window {0} shows nothing of the model: every edge lies beyond its {1} side"},
    {Text::EdgesOutByPlane,
     "las {0} aristas quedan fuera del volumen de visión, todas por el plano {1}",
     "all {0} edges lie outside the view volume, all beyond the {1} plane"},
    {Text::EdgeOutByPlane, "la única arista queda fuera del volumen de visión, por el plano {0}",
     "the one edge lies outside the view volume, beyond the {0} plane"},
    {Text::NoEdgeInside, "ninguna arista queda dentro del volumen de visión: no se dibuja nada",
     "no edge lies inside the view volume: nothing is drawn"},
    {Text::PlaneLeft, "izquierdo", "left"},
    {Text::PlaneRight, "derecho", "right"},
    {Text::PlaneBottom, "inferior", "bottom"},
    {Text::PlaneTop, "superior", "top"},
    {Text::PlaneFront, "delantero", "front"},
    {Text::PlaneBack, "trasero", "back"},
}};

// Checks that row i carries the text with value i, which is what lets Writer::text index the table
// directly. A forgotten row is caught too: the array's last entry would then be value-initialised,
// its text would be 0, VpnZero, and 0 is not that entry's index.
constexpr bool texts_in_order()
{
    for (std::size_t i = 0; i < kTexts.size(); ++i) {
        if (static_cast<std::size_t>(kTexts[i].text) != i) return false;
    }
    return true;
}
static_assert(texts_in_order(), "kTexts lists every text once, in the order of Text");

// Adds the fields of `group` that `d` does not name yet, in their order.
void add_fields(Diagnosis& d, FieldGroup group)
{
    for (const int f : group) {
        bool known = false;
        // Groups overlap, as when two hints both name prp_z. The first mention fixes a field's
        // place in d.fields and later ones change nothing.
        for (const int g : d.fields) known = known || g == f;
        if (!known) d.fields.push_back(f);
    }
}

// Writes numbers, vectors and texts in the context's language and with its decimal separator, so
// that the parts of a hint agree with each other. It keeps a reference to the context, not a copy,
// so the context must outlive it; diagnose and warn make a Writer for the length of one call.
class Writer {
public:
    explicit Writer(const DiagnosisContext& c) : c_(c) {}

    std::string number(double v) const { return shortest_number(v, c_.decimal_separator); }

    // With "." as the separator this reads like (0.5, 1.5, 2.5), with "," like (0,5; 1,5; 2,5).
    std::string vector(Vec3 v) const { return "(" + list({number(v.x), number(v.y), number(v.z)}) + ")"; }

    std::string pair(double a, double b) const { return "(" + list({number(a), number(b)}) + ")"; }

    std::string list(std::initializer_list<std::string> items) const
    {
        // A decimal comma moves the list to semicolons; otherwise (0,5, 1,5) could be read as four
        // numbers.
        const std::string_view between = c_.decimal_separator == "," ? "; " : ", ";
        std::string out;
        for (const std::string& item : items) {
            if (!out.empty()) out.append(between);
            out.append(item);
        }
        return out;
    }

    // The qualified name reaches the free function; unqualified, the member would hide it.
    std::string field_name(int edit) const { return std::string(mirador::field_name(edit, c_.language)); }

    std::string file() const { return printable(c_.scene_path); }

    // The text of `which` with its values put in.
    std::string text(Text which, const std::vector<std::string>& args) const
    {
        // Indexing by the enumerator is valid because the static_assert on texts_in_order holds.
        const Entry& entry = kTexts[static_cast<std::size_t>(which)];
        const std::string_view pattern = c_.language == Language::Spanish ? entry.spanish : entry.english;
        std::string out;
        for (std::size_t i = 0; i < pattern.size(); ++i) {
            // A placeholder is exactly a brace, one character and a brace. The size test keeps the
            // look ahead inside the pattern, and a brace in any other position is copied as it is.
            if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}') {
                // One digit, so a text can use {0} to {9}. A character below '0' turns into a huge
                // index, and an index without a value puts in nothing.
                const auto k = static_cast<std::size_t>(pattern[i + 1] - '0');
                if (k < args.size()) out.append(args[k]);
                // With the loop's own ++i this passes the three characters. Values already put in
                // are not scanned again, so a file name that contains {0} stays as it is.
                i += 2;
            } else {
                out.push_back(pattern[i]);
            }
        }
        return out;
    }

    // Adds one hint outside the rule tables, for failures of the scene file and of a field's text.
    // The fields are added after the hint, in the order of the groups.
    void say(Diagnosis& d, Text which, std::initializer_list<std::string> values,
             std::initializer_list<FieldGroup> fields = {}) const
    {
        d.hints.push_back(text(which, std::vector<std::string>(values)));
        for (const FieldGroup group : fields) add_fields(d, group);
    }

private:
    const DiagnosisContext& c_;
};

// An exact test: -0 counts as zero, a component of 1e-300 does not.
bool is_zero(Vec3 v) { return v.x == 0 && v.y == 0 && v.z == 0; }

// The working vertex `number` (from 1) as the drawing computes it, or nothing
// when the matrices or the vertex cannot be formed.
std::optional<Vec4> transformed_vertex(const ViewParams& p, const WireModel& m, int number)
{
    // Forms the orientation matrix, the normalizing matrix and their product from the parameters
    // again, then puts a single vertex through it. That gives the caller the vertex as it is
    // before any clipping. The factors' order matters: normalizing matrix on the left.
    try {
        const Matrix4 vo = view_orientation_matrix(p.vrp, p.vpn, p.vup);
        const Matrix4 n = normalizing_matrix(p.projection, p.prp, p.window, p.planes);
        const Matrix4 total = matrix_product(n, vo);
        // Vertex numbers count from 1. The caller must pass a number the model has; vertex_at_eye
        // takes it from an edge that model_edge has checked.
        const std::array<Vec4, 1> one = {m.vertices[static_cast<std::size_t>(number - 1)]};
        std::array<Vec4, 1> out{};
        transform_vertices(one, total, out, 1);
        return out[0];
    } catch (const FloatFault&) {
        // A camera under diagnosis may fault again here. Catching it keeps the second fault from
        // escaping in place of the diagnosis of the first.
        return std::nullopt;
    }
}

// Drops the fourth coordinate without dividing by it, so the result is the point itself for
// vertices stored with w = 1.
Vec3 world(const Vec4& v) { return {v.x, v.y, v.z}; }

// The edge `number` of the model, when it is one the drawing draws.
std::optional<Edge> model_edge(const WireModel& m, std::int32_t number)
{
    // The number comes from a fault's site and indexes the edges below, so it is checked against
    // the model's count and against kMaxEdges.
    if (number < 1 || number > m.edge_count || number > kMaxEdges) return std::nullopt;
    const Edge e = m.edges[static_cast<std::size_t>(number - 1)];
    const int vertices = m.vertex_count;
    // Vertex numbers run from 1 to vertex_count, and 0 names none. After this check a caller may
    // index the vertices with from - 1 and to - 1.
    if (e.from == 0 || e.from > vertices || e.to == 0 || e.to > vertices) return std::nullopt;
    return e;
}

// What a rule of the camera reads: the fault and its inputs.
struct Case {
    const FloatFault& fault;
    const DiagnosisContext& c;
    const Writer& w;
    const ViewParams& p;  // a default camera where the context has none

    // What the number counts depends on the step: a field for FieldValue, a vertex for
    // VertexTransform, an edge for Clip, DevicePoint and PixelRange. Rules that look something up
    // with it check its range first.
    [[nodiscard]] std::int32_t number() const { return fault.site().number; }
    [[nodiscard]] bool parallel() const { return p.projection == Projection::Parallel; }
    [[nodiscard]] std::string n(double v) const { return w.number(v); }
    [[nodiscard]] std::string vec(Vec3 v) const { return w.vector(v); }
    [[nodiscard]] std::string centre() const
    {
        // The midpoint is formed in Extended and goes back to a double at the end. A window with u
        // from -1 to 3 and v from 0 to 4 has its centre at (1, 2).
        return w.pair(store((Extended(p.window.u_min) + p.window.u_max) / 2),
                      store((Extended(p.window.v_min) + p.window.v_max) / 2));
    }
    [[nodiscard]] std::string window() const
    {
        // The order is u-min, u-max, v-min, v-max; Drawn::window writes the same form for the
        // warnings.
        return "(" + w.list({n(p.window.u_min), n(p.window.u_max), n(p.window.v_min), n(p.window.v_max)}) +
               ")";
    }
    // The edge the fault's site names, when it is one the drawing draws.
    [[nodiscard]] std::optional<Edge> edge() const
    {
        // Without a model there is no edge, and the rules that begin with edge() then give no
        // hint.
        return c.model == nullptr ? std::nullopt : model_edge(*c.model, number());
    }
};

using Values = std::vector<std::string>;

// The vertex of the site's edge that lies at the eye (W' = 0 for a clipped end
// at the eye, which only (0, 0, 0, 0) is), if one does.
std::optional<int> vertex_at_eye(const Case& k)
{
    const std::optional<Edge> e = k.edge();
    if (!e) return std::nullopt;
    // `from` is tried before `to`, so when both ends lie at the eye the first one is named.
    for (const int v : {int(e->from), int(e->to)}) {
        const std::optional<Vec4> t = transformed_vertex(k.p, *k.c.model, v);
        // An exact test on the computed coordinates. A vertex that rounding leaves a hair away
        // from the eye is not found, and the rule for EdgeThroughEye speaks instead. An end that
        // could not be transformed counts as not at the eye.
        if (t && t->w == 0 && t->x == 0 && t->y == 0 && t->z == 0) return v;
    }
    return std::nullopt;
}

// The values {0} to {2} that EdgeTooFar and EdgeThroughEye share: the edge's number, then the
// numbers of its two ends.
Values edge_values(const Case& k, const Edge& e)
{
    return {std::to_string(k.number()), std::to_string(e.from), std::to_string(e.to)};
}

// A stage picture's name, as the table of steps gives it.
std::optional<Values> stage_picture(const Case& k)
{
    // The step alone gives the picture's name, so this applies whatever the camera is. The rules
    // from NormalizedStage to CanonicalStage share it.
    return Values{step_label({k.fault.site().step, 0}, k.c.language)};
}

// Which faults a rule concerns.
enum class When : std::uint8_t { Overflow, NotOverflow, Any };

// One hint: at a step, for a kind of fault, its text, the fields that text
// names (which get the focus in the viewer), and its values, or nothing
// where the hint does not apply.
struct Rule {
    // Compared with the step of the fault's site. Several rules may share a step, and those that
    // apply each add a hint; where a single one should speak, their `values` functions have to
    // exclude each other.
    FaultStep step;
    // NotOverflow takes in whatever kind is not FaultKind::Overflow, so a rule with it still has
    // to test for its own cause, such as a zero VPN.
    When when;
    Text text;
    // The fields named whenever the rule applies. PerspectiveScaleTooLarge fills the four places.
    std::array<FieldGroup, 4> fields;
    // The lambdas in the table capture nothing and so convert to this plain pointer. The order of
    // the returned values is that of {0}, {1} and so on in the text; std::nullopt means no hint at
    // all.
    std::optional<Values> (*values)(const Case&);
    // Without parameters Case::p refers to a default camera, and a rule that reads it would quote
    // numbers nobody entered. Such a rule is therefore skipped unless it sets this to false.
    bool needs_camera = true;  // false: it applies without the parameters
    // For a field known only when the fault occurs, which cannot be written into `fields`.
    // diagnose_camera adds it ahead of the fixed groups.
    bool site_field = false;   // it names the field the fault's site names
};


// Each rule of a step whose fault is of its kind adds its hint, in this order.
const Rule kRules[] = {
    {FaultStep::FieldValue, When::Any, Text::FieldTooLarge, {},
     [](const Case& k) -> std::optional<Values> {
         // The range check protects more than the name below: a rule that gives no values is
         // skipped before its site field is added, so an invalid number does not reach
         // Diagnosis::fields either.
         if (k.number() < 1 || k.number() > kFieldCount) return std::nullopt;
         // The second value is the largest double, which the text quotes as the limit.
         return Values{k.w.field_name(k.number()), k.n(std::numeric_limits<double>::max())};
     },
     false, true},
    {FaultStep::FitStore, When::Overflow, Text::ModelTooDeep, {},
     [](const Case& k) -> std::optional<Values> {
         // The text names the model by its file, so without a path there is nothing to say. The
         // rule reads the path alone and can do without the camera's parameters.
         if (k.c.scene_path.empty()) return std::nullopt;
         return Values{k.w.file()};
     },
     false},
    {FaultStep::MoveStore, When::Overflow, Text::MoveTooFar, {fields::vrp, fields::window},
     [](const Case& k) -> std::optional<Values> { return Values{k.vec(k.p.vrp), k.window()}; }},
    {FaultStep::RotationRz, When::NotOverflow, Text::VpnZero, {fields::vpn},
     [](const Case& k) -> std::optional<Values> {
         // Only a VPN of exactly (0, 0, 0) is explained; another fault at this step gets no hint
         // from the table.
         if (!is_zero(k.p.vpn)) return std::nullopt;
         return Values{k.vec(k.p.vpn)};
     }},
    {FaultStep::RotationRx, When::NotOverflow, Text::VupZero, {fields::vup},
     [](const Case& k) -> std::optional<Values> {
         // This rule and the next share a step and a kind of fault and divide the cases by whether
         // VUP is zero, so one of the two speaks, not both.
         if (!is_zero(k.p.vup)) return std::nullopt;
         return Values{k.vec(k.p.vup)};
     }},
    {FaultStep::RotationRx, When::NotOverflow, Text::VupParallel, {fields::vup, fields::vpn},
     [](const Case& k) -> std::optional<Values> {
         // With a VUP that has length, the fault is put down to its direction, as for VUP (0, 0,
         // 2) with VPN (0, 0, 1). Both vectors are named, since changing either one cures it.
         if (is_zero(k.p.vup)) return std::nullopt;
         return Values{k.vec(k.p.vup), k.vec(k.p.vpn)};
     }},
    {FaultStep::ViewOrientationProduct, When::Overflow, Text::VrpTooLarge, {fields::vrp},
     [](const Case& k) -> std::optional<Values> { return Values{k.vec(k.p.vrp)}; }},
    {FaultStep::DirectionOfProjection, When::Overflow, Text::PrpFarFromWindow, {fields::prp},
     [](const Case& k) -> std::optional<Values> { return Values{k.vec(k.p.prp), k.centre()}; }},
    {FaultStep::ShearX, When::NotOverflow, Text::PrpOnViewPlane, {fields::prp_z},
     [](const Case& k) -> std::optional<Values> {
         // The direction of projection runs from the PRP to the window's centre, which lies on the
         // view plane. Its depth is therefore 0 exactly when PRP z is 0, and the shear would
         // divide by it.
         if (k.p.prp.z != 0) return std::nullopt;
         return Values{k.vec(k.p.prp), k.centre()};
     }},
    {FaultStep::ShearX, When::Overflow, Text::ShearTooLarge, {fields::prp_z},
     [](const Case& k) -> std::optional<Values> {
         // On overflow PRP z is small but not zero. It is quoted by itself before the whole PRP,
         // because it is the number to change.
         return Values{k.n(k.p.prp.z), k.vec(k.p.prp), k.centre()};
     }},
    {FaultStep::ShearY, When::NotOverflow, Text::PrpOnViewPlane, {fields::prp_z},
     [](const Case& k) -> std::optional<Values> {
         // The two ShearY rules repeat those of ShearX: both shears meet the same depth, and a
         // fault carries the one step at which it occurred.
         if (k.p.prp.z != 0) return std::nullopt;
         return Values{k.vec(k.p.prp), k.centre()};
     }},
    {FaultStep::ShearY, When::Overflow, Text::ShearTooLarge, {fields::prp_z},
     [](const Case& k) -> std::optional<Values> {
         return Values{k.n(k.p.prp.z), k.vec(k.p.prp), k.centre()};
     }},
    {FaultStep::ScaleX, When::NotOverflow, Text::BackAtEye, {fields::back, fields::prp_z},
     [](const Case& k) -> std::optional<Values> {
         // For perspective only. The test is independent of the window's in the next rule: with B
         // and PRP z both 5 and u-min equal to u-max, both hints are given.
         if (k.parallel() || k.p.planes.back != k.p.prp.z) return std::nullopt;
         return Values{k.n(k.p.planes.back)};
     }},
    {FaultStep::ScaleX, When::NotOverflow, Text::WindowNoWidth, {fields::u_min, fields::u_max},
     [](const Case& k) -> std::optional<Values> {
         // Applies in either projection, since a window without width cannot be scaled in any
         // case.
         if (k.p.window.u_min != k.p.window.u_max) return std::nullopt;
         return Values{k.n(k.p.window.u_min)};
     }},
    {FaultStep::ScaleX, When::Overflow, Text::WindowTooNarrow, {fields::u_min, fields::u_max},
     [](const Case& k) -> std::optional<Values> {
         // The overflow of sx is divided by projection: in parallel the window's width is the
         // cause, while in perspective the next rule names PRP z, the window and B together.
         if (!k.parallel()) return std::nullopt;
         return Values{k.n(k.p.window.u_min), k.n(k.p.window.u_max)};
     }},
    {FaultStep::ScaleX, When::Overflow, Text::PerspectiveScaleTooLarge,
     {fields::prp_z, fields::u_min, fields::u_max, fields::back},
     [](const Case& k) -> std::optional<Values> {
         if (k.parallel()) return std::nullopt;
         // The names "u-min" and "u-max" are values too, which lets one text serve both scales.
         // The result reads: the scale sx goes beyond the range of numbers with PRP z 6, u-min -1,
         // u-max 1 and B -5, given those numbers.
         return Values{"sx", k.n(k.p.prp.z), "u-min", k.n(k.p.window.u_min), "u-max",
                       k.n(k.p.window.u_max), k.n(k.p.planes.back)};
     }},
    {FaultStep::ScaleY, When::NotOverflow, Text::BackAtEye, {fields::back, fields::prp_z},
     [](const Case& k) -> std::optional<Values> {
         // The ScaleY rules follow those of ScaleX, with v in place of u. A change to one group
         // usually belongs in the other as well.
         if (k.parallel() || k.p.planes.back != k.p.prp.z) return std::nullopt;
         return Values{k.n(k.p.planes.back)};
     }},
    {FaultStep::ScaleY, When::NotOverflow, Text::WindowNoHeight, {fields::v_min, fields::v_max},
     [](const Case& k) -> std::optional<Values> {
         if (k.p.window.v_min != k.p.window.v_max) return std::nullopt;
         return Values{k.n(k.p.window.v_min)};
     }},
    {FaultStep::ScaleY, When::Overflow, Text::WindowTooLow, {fields::v_min, fields::v_max},
     [](const Case& k) -> std::optional<Values> {
         if (!k.parallel()) return std::nullopt;
         return Values{k.n(k.p.window.v_min), k.n(k.p.window.v_max)};
     }},
    {FaultStep::ScaleY, When::Overflow, Text::PerspectiveScaleTooLarge,
     {fields::prp_z, fields::v_min, fields::v_max, fields::back},
     [](const Case& k) -> std::optional<Values> {
         if (k.parallel()) return std::nullopt;
         return Values{"sy", k.n(k.p.prp.z), "v-min", k.n(k.p.window.v_min), "v-max",
                       k.n(k.p.window.v_max), k.n(k.p.planes.back)};
     }},
    {FaultStep::ScaleZ, When::NotOverflow, Text::PlanesCoincide, {fields::front, fields::back},
     [](const Case& k) -> std::optional<Values> {
         // What sets the depth scale depends on the projection. In parallel it is the distance
         // between F and B, tested here; in perspective it is the distance from B to PRP z, tested
         // by the BackAtEye rule of this step.
         if (!k.parallel() || k.p.planes.front != k.p.planes.back) return std::nullopt;
         return Values{k.n(k.p.planes.front)};
     }},
    {FaultStep::ScaleZ, When::Overflow, Text::PlanesTooClose, {fields::front, fields::back},
     [](const Case& k) -> std::optional<Values> {
         // The overflow is divided the same way: F and B lying close in parallel, B lying close to
         // the eye in perspective.
         if (!k.parallel()) return std::nullopt;
         return Values{k.n(k.p.planes.front), k.n(k.p.planes.back)};
     }},
    {FaultStep::ScaleZ, When::NotOverflow, Text::BackAtEye, {fields::back, fields::prp_z},
     [](const Case& k) -> std::optional<Values> {
         if (k.parallel() || k.p.planes.back != k.p.prp.z) return std::nullopt;
         return Values{k.n(k.p.planes.back)};
     }},
    {FaultStep::ScaleZ, When::Overflow, Text::BackNearEye, {fields::back, fields::prp_z},
     [](const Case& k) -> std::optional<Values> {
         if (k.parallel()) return std::nullopt;
         return Values{k.n(k.p.planes.back), k.n(k.p.prp.z)};
     }},
    {FaultStep::FrontDepth, When::Overflow, Text::FrontDepthTooLarge,
     {fields::front, fields::back, fields::prp_z},
     [](const Case& k) -> std::optional<Values> {
         // The quotient is (F - PRP z) / (B - PRP z). With PRP z 10, F 4 and B -2 it is -6 / -12 =
         // 0.5; as B nears PRP z the divisor shrinks and the quotient can overflow.
         return Values{k.n(k.p.planes.front), k.n(k.p.planes.back), k.n(k.p.prp.z)};
     }},
    {FaultStep::FrontDepth, When::NotOverflow, Text::BackAtEye, {fields::back, fields::prp_z},
     [](const Case& k) -> std::optional<Values> {
         // Here the divisor B - PRP z is exactly zero.
         if (k.p.planes.back != k.p.prp.z) return std::nullopt;
         return Values{k.n(k.p.planes.back)};
     }},
    {FaultStep::MppZZ, When::NotOverflow, Text::PlanesCoincide, {fields::front, fields::back},
     [](const Case& k) -> std::optional<Values> {
         // This rule and the next divide the cases at MppZZ: equal planes are reported as
         // coinciding, and different ones as planes whose depth was lost to rounding.
         if (k.p.planes.front != k.p.planes.back) return std::nullopt;
         return Values{k.n(k.p.planes.front)};
     }},
    {FaultStep::MppZZ, When::NotOverflow, Text::FrontDepthMinusOne, {fields::front, fields::back},
     [](const Case& k) -> std::optional<Values> {
         // F and B differ, yet their distances from the eye may round to the same number. With F
         // 1, B 0 and PRP z 1e40 both differences become -1e40, the quotient is 1 and the front
         // plane's depth -1. PRP z is quoted for that reason.
         if (k.p.planes.front == k.p.planes.back) return std::nullopt;
         return Values{k.n(k.p.planes.front), k.n(k.p.planes.back), k.n(k.p.prp.z)};
     }},
    {FaultStep::NormalizingProduct, When::Overflow, Text::NormalizingTooLarge, {},
     [](const Case& k) -> std::optional<Values> {
         // The four arguments are two finished groups, the PRP and the window, and then F and B as
         // single numbers.
         return Values{k.vec(k.p.prp), k.window(), k.n(k.p.planes.front), k.n(k.p.planes.back)};
     }},
    {FaultStep::TotalProduct, When::Overflow, Text::TotalTooLarge, {fields::vrp},
     [](const Case& k) -> std::optional<Values> { return Values{k.vec(k.p.vrp)}; }},
    {FaultStep::VertexTransform, When::Overflow, Text::VertexTooFar, {},
     [](const Case& k) -> std::optional<Values> {
         // The number counts from 1 and is checked before it indexes the vertices; without a model
         // there is no position to quote.
         if (k.c.model == nullptr || k.number() < 1 || k.number() > kMaxVertices) return std::nullopt;
         const Vec4& v = k.c.model->vertices[static_cast<std::size_t>(k.number() - 1)];
         return Values{std::to_string(k.number()), k.vec(world(v))};
     }},
    {FaultStep::Clip, When::Overflow, Text::EdgeTooFar, {},
     [](const Case& k) -> std::optional<Values> {
         // An edge the drawing would skip gives no hint, since model_edge returns nothing for it.
         const std::optional<Edge> e = k.edge();
         if (!e) return std::nullopt;
         return edge_values(k, *e);
     }},
    {FaultStep::DevicePoint, When::Overflow, Text::EdgeTooFar, {},
     [](const Case& k) -> std::optional<Values> {
         const std::optional<Edge> e = k.edge();
         if (!e) return std::nullopt;
         return edge_values(k, *e);
     }},
    {FaultStep::DevicePoint, When::NotOverflow, Text::VertexAtEye, {},
     [](const Case& k) -> std::optional<Values> {
         // Three rules share this step and kind. For a drawn edge either this one or the next
         // applies, depending on whether an end of the edge lies at the eye; the rule for F can be
         // added to either.
         const std::optional<int> v = vertex_at_eye(k);
         if (!v) return std::nullopt;
         const Vec4& at = k.c.model->vertices[static_cast<std::size_t>(*v - 1)];
         // The position given is the vertex as the model stores it, not the transformed one, which
         // is zero in its four coordinates.
         return Values{std::to_string(*v), k.vec(world(at))};
     }},
    {FaultStep::DevicePoint, When::NotOverflow, Text::EdgeThroughEye, {},
     [](const Case& k) -> std::optional<Values> {
         const std::optional<Edge> e = k.edge();
         // The negated test is what keeps this from repeating the hint about a vertex at the eye.
         // Here the eye lies somewhere along the edge, or at an end that rounding has moved.
         if (!e || vertex_at_eye(k)) return std::nullopt;
         return edge_values(k, *e);
     }},
    {FaultStep::DevicePoint, When::NotOverflow, Text::FrontThroughEye, {fields::front, fields::prp_z},
     [](const Case& k) -> std::optional<Values> {
         // Explains why the eye was reached at all: with F equal to PRP z the front plane does not
         // cut it off. It names the fields to change, which the two hints before it do not.
         if (!k.edge() || k.p.planes.front != k.p.prp.z) return std::nullopt;
         return Values{k.n(k.p.planes.front)};
     }},
    {FaultStep::PixelRange, When::Any, Text::PixelBeyond32Bits, {},
     [](const Case& k) -> std::optional<Values> {
         // The edge's number is printed without a check, because nothing is looked up with it. The
         // client height comes from the context, not from the camera.
         const DeviceViewport& v = k.p.viewport;
         return Values{std::to_string(k.number()), std::to_string(v.x_min), std::to_string(v.x_max),
                       std::to_string(v.y_min), std::to_string(v.y_max),
                       std::to_string(k.c.client_height)};
     }},
    {FaultStep::WorldStage, When::Any, Text::WorldStageTooLarge, {},
     [](const Case& k) -> std::optional<Values> {
         return Values{k.vec(k.p.vrp), k.vec(k.p.prp), k.window(), k.n(k.p.planes.front), k.n(k.p.planes.back)};
     }},
    {FaultStep::NormalizedStage, When::Any, Text::StageTooLarge, {}, stage_picture},
    {FaultStep::CameraStage, When::Any, Text::StageTooLarge, {}, stage_picture},
    {FaultStep::TranslateVrpStage, When::Any, Text::StageTooLarge, {}, stage_picture},
    {FaultStep::RotateStage, When::Any, Text::StageTooLarge, {}, stage_picture},
    {FaultStep::TranslatePrpStage, When::Any, Text::StageTooLarge, {}, stage_picture},
    {FaultStep::ShearStage, When::Any, Text::StageTooLarge, {}, stage_picture},
    {FaultStep::TranslateWindowStage, When::Any, Text::StageTooLarge, {}, stage_picture},
    {FaultStep::ScaleStage, When::Any, Text::StageTooLarge, {}, stage_picture},
    {FaultStep::CanonicalStage, When::Any, Text::StageTooLarge, {}, stage_picture},
};

// What a warning rule reads: a camera that drew without a fault, its model,
// and what the drawing did with the edges.
struct Drawn {
    const DiagnosisContext& c;
    const Writer& w;
    const ViewParams& p;
    const EdgeTally& edges;

    [[nodiscard]] bool perspective() const { return p.projection == Projection::Perspective; }
    [[nodiscard]] std::string n(double v) const { return w.number(v); }
    // Edges that were clipped: none drawn, at least one rejected.
    [[nodiscard]] int rejected() const
    {
        // The sum runs over the slots of rejected_by, Boundary::None included, so an edge rejected
        // without a named plane still counts.
        int total = 0;
        for (const int r : edges.rejected_by) total += r;
        return total;
    }
    // False for a model without edges and for one whose edges were all skipped: an empty picture
    // is then no fault of the camera.
    [[nodiscard]] bool nothing_drawn() const { return edges.drawn == 0 && rejected() > 0; }
    // The one plane that rejected every rejected edge, if one did.
    [[nodiscard]] std::optional<Boundary> one_plane() const
    {
        std::optional<Boundary> plane;
        for (std::size_t b = 0; b < edges.rejected_by.size(); ++b) {
            // Looks for a single slot that is not zero. Three edges out by Left and none elsewhere
            // give Left; three by Left and two by Top give nothing at the second slot.
            if (edges.rejected_by[b] == 0) continue;
            if (plane) return std::nullopt;
            // The slots are indexed by the value of Boundary, as EdgeTally::count fills them.
            plane = static_cast<Boundary>(b);
        }
        return plane;
    }
    [[nodiscard]] std::string plane_name(Boundary b) const
    {
        // Gives the name in the writer's language; Boundary::None has no name and yields an empty
        // string.
        switch (b) {
        case Boundary::Left: return w.text(Text::PlaneLeft, {});
        case Boundary::Right: return w.text(Text::PlaneRight, {});
        case Boundary::Bottom: return w.text(Text::PlaneBottom, {});
        case Boundary::Top: return w.text(Text::PlaneTop, {});
        case Boundary::Front: return w.text(Text::PlaneFront, {});
        case Boundary::Back: return w.text(Text::PlaneBack, {});
        case Boundary::None: break;
        }
        return {};
    }
    [[nodiscard]] std::string window() const
    {
        // The binding goes by position, so it relies on the window's members being declared in
        // this order.
        const auto& [u_min, u_max, v_min, v_max] = p.window;
        return "(" + w.list({n(u_min), n(u_max), n(v_min), n(v_max)}) + ")";
    }
    [[nodiscard]] bool sides_only() const
    {
        // True when neither the front nor the back plane nor an unnamed one rejected an edge. It
        // is also true when nothing was rejected, so the rules test nothing_drawn as well.
        return edges.rejected_by[static_cast<std::size_t>(Boundary::Front)] == 0 &&
               edges.rejected_by[static_cast<std::size_t>(Boundary::Back)] == 0 &&
               edges.rejected_by[static_cast<std::size_t>(Boundary::None)] == 0;
    }
};

// A warning: a camera that computes but is most likely a mistake, with its
// text and the fields it names. The drawing stays exactly as it is.
struct WarningRule {
    Text text;
    std::array<FieldGroup, 4> fields;
    // An empty list of values still gives a warning, as in the rule for NoEdgeInside; std::nullopt
    // gives none.
    std::optional<Values> (*values)(const Drawn&);
    // A cause: the camera's volume holds nothing whatever the model, so
    // what the clipper then reports (every edge out, by one plane or
    // another: a consequence) is the cause's doing, not a warning of its own.
    enum class Role : std::uint8_t { Other, Cause, Consequence } role = Role::Other;
};

// Each rule that applies adds its warning, in this order.
const WarningRule kWarningRules[] = {
    {Text::FrontBehindEye, {fields::front, fields::prp_z},
     [](const Drawn& k) -> std::optional<Values> {
         // Depth grows towards the eye and past it, so with PRP z 10 a front plane at 12 lies
         // behind the eye. F equal to PRP z does not count here.
         if (!k.perspective() || !(k.p.planes.front > k.p.prp.z)) return std::nullopt;
         return Values{k.n(k.p.planes.front), k.n(k.p.prp.z)};
     },
     WarningRule::Role::Cause},
    {Text::PlanesSwapped, {fields::front, fields::back},
     [](const Drawn& k) -> std::optional<Values> {
         // F has to be the larger of the two: F -5 with B 0 is swapped. This can come together
         // with the warning above, as for PRP z 1, F 2 and B 3, because a cause does not silence
         // another cause.
         if (!(k.p.planes.front < k.p.planes.back)) return std::nullopt;
         return Values{k.n(k.p.planes.front), k.n(k.p.planes.back)};
     },
     WarningRule::Role::Cause},
    {Text::EyeBehindViewPlane, {fields::prp_z},
     [](const Drawn& k) -> std::optional<Values> {
         // Its role stays Other: an eye behind the view plane does not by itself empty the volume,
         // so what the clipper reports is still given.
         if (!k.perspective() || !(k.p.prp.z < 0)) return std::nullopt;
         return Values{k.n(k.p.prp.z)};
     }},
    {Text::WindowMissesModel, {fields::window},
     [](const Drawn& k) -> std::optional<Values> {
         // The five consequences from here on exclude each other when nothing was drawn. They are
         // divided by whether the window's sides alone rejected the edges, whether a single plane
         // did, and whether there was one edge or more. This one takes several sides, such as two
         // edges out by Left and one by Top.
         if (!k.nothing_drawn() || !k.sides_only() || k.one_plane()) return std::nullopt;
         return Values{k.window()};
     },
     WarningRule::Role::Consequence},
    {Text::WindowMissesModelOneSide, {fields::window},
     [](const Drawn& k) -> std::optional<Values> {
         const std::optional<Boundary> plane = k.one_plane();
         // The same case with a single side, which the text can then name.
         if (!k.nothing_drawn() || !k.sides_only() || !plane) return std::nullopt;
         return Values{k.window(), k.plane_name(*plane)};
     },
     WarningRule::Role::Consequence},
    {Text::EdgesOutByPlane, {},
     [](const Drawn& k) -> std::optional<Values> {
         const std::optional<Boundary> plane = k.one_plane();
         // One plane rejected everything and it is not a side of the window. Twelve edges out by
         // the front plane read: all 12 edges lie outside the view volume, all beyond the front
         // plane.
         if (!k.nothing_drawn() || k.sides_only() || !plane || k.rejected() == 1) return std::nullopt;
         return Values{std::to_string(k.rejected()), k.plane_name(*plane)};
     },
     WarningRule::Role::Consequence},
    {Text::EdgeOutByPlane, {},
     [](const Drawn& k) -> std::optional<Values> {
         const std::optional<Boundary> plane = k.one_plane();
         // A single edge has its own sentence, since "all 1 edges" would not read. The count here
         // and in the rule above must stay complementary.
         if (!k.nothing_drawn() || k.sides_only() || !plane || k.rejected() != 1) return std::nullopt;
         return Values{k.plane_name(*plane)};
     },
     WarningRule::Role::Consequence},
    {Text::NoEdgeInside, {},
     [](const Drawn& k) -> std::optional<Values> {
         // What remains: several planes share the rejections and at least one of them is not a
         // side, such as two edges out by Left and one by Back.
         if (!k.nothing_drawn() || k.one_plane() || k.sides_only()) return std::nullopt;
         return Values{};
     },
     WarningRule::Role::Consequence},
};

// Walks through kRules once, in table order, and lets each rule that passes the filters add its
// hint and fields. The cheap tests on step, kind and camera come before `values`, which may read
// the camera and even transform vertices again. A fault that no rule matches leaves `d` as it was.
void diagnose_camera(const FloatFault& fault, const Writer& w, const DiagnosisContext& c, Diagnosis& d)
{
    // Static, so the object that Case refers to is built once; the rules that run without
    // parameters are those marked as not needing a camera.
    static const ViewParams no_camera{};
    const Case k{fault, c, w, c.params != nullptr ? *c.params : no_camera};
    const bool overflow = fault.kind() == FaultKind::Overflow;
    for (const Rule& rule : kRules) {
        if (rule.step != fault.site().step) continue;
        if ((rule.when == When::Overflow && !overflow) || (rule.when == When::NotOverflow && overflow)) {
            continue;
        }
        if (rule.needs_camera && c.params == nullptr) continue;
        const std::optional<Values> values = rule.values(k);
        if (!values) continue;
        d.hints.push_back(w.text(rule.text, *values));
        // Reached only after `values` accepted the number, so it is a valid field here. A group of
        // length 1 is that single field.
        if (rule.site_field) add_fields(d, {k.number(), 1});
        for (const FieldGroup group : rule.fields) add_fields(d, group);
    }
}

// "line 3, byte 10", or "byte 10" where the line is unknown.
std::string location_text(const Writer& w, const ScenePosition& at)
{
    if (at.line == 0) return w.text(Text::ByteOnly, {std::to_string(at.offset)});
    return w.text(Text::LineAndByte, {std::to_string(at.line), std::to_string(at.offset)});
}

// Names the record that was being read. The number is used for a vertex or an edge; the two counts
// occur once and have none.
std::string record_text(const Writer& w, const ScenePosition& at)
{
    switch (at.record) {
    case SceneRecord::VertexCount: return w.text(Text::RecordVertexCount, {});
    case SceneRecord::Vertex: return w.text(Text::RecordVertex, {std::to_string(at.number)});
    case SceneRecord::EdgeCount: return w.text(Text::RecordEdgeCount, {});
    case SceneRecord::Edge: return w.text(Text::RecordEdge, {std::to_string(at.number)});
    case SceneRecord::None: break;
    }
    return {};
}

void diagnose_scene(const SceneFileError& error, const Writer& w, const DiagnosisContext& c,
                    Diagnosis& d)
{
    const ScenePosition& at = error.position();
    const std::string file = w.file();
    // A folder opens, and fails at its first read.
    if (error.code() == EISDIR && !c.scene_path.empty()) {
        w.say(d, Text::SceneIsFolder, {file});
        // Ends here, because the position inside a folder would tell the reader nothing.
        return;
    }
    if (at.record == SceneRecord::None) {
        // Opening or closing the file: only its name is known.
        if (!c.scene_path.empty()) w.say(d, Text::FileNamed, {file});
        // Nothing was being read, so there is no position to give; without a path no hint is added
        // either.
        return;
    }
    const std::string where = location_text(w, at);
    const std::string text = printable(at.text);
    // The codes with a case are the reader's own findings about the file's contents. The default
    // takes the remaining ones and says where reading stopped, without quoting any text.
    switch (error.code()) {
    case kInvalidNumericInput:
        w.say(d, Text::SceneBadNumber, {file, record_text(w, at), where, text});
        break;
    case kTooManyVertices:
        w.say(d, Text::SceneTooManyVertices, {file, where, text});
        break;
    case kTooManyEdges:
        w.say(d, Text::SceneTooManyEdges, {file, where, text});
        break;
    case kMissingVertex:
        // The text itself contains the word for an edge, so the bare number goes in rather than
        // record_text.
        w.say(d, Text::SceneMissingVertex, {file, std::to_string(at.number), where, text});
        break;
    default:
        w.say(d, Text::SceneReadStopped, {file, record_text(w, at), where});
        break;
    }
}

}  // namespace

// Makes a hint stand alone by raising its first letter and adding a full stop. A first word with a
// hyphen keeps its case because it is a field's name: "u-min and u-max are both 1" stays small,
// while "the file is x" becomes "The file is x.". An empty hint gives just the full stop.
std::string as_sentence(std::string_view hint)
{
    std::string out(hint);
    // Without a space find gives npos, and the whole hint is the first word.
    const std::string_view first = hint.substr(0, hint.find(' '));
    if (!out.empty() && out[0] >= 'a' && out[0] <= 'z' && first.find('-') == std::string_view::npos) {
        out[0] = static_cast<char>(out[0] - 'a' + 'A');
    }
    out.push_back('.');
    return out;
}

// Takes the characters of shortest_chars and puts `sep` in place of the point, so 0.5 with ","
// becomes "0,5". The separator may be longer than one character; the rest, sign and exponent
// included, is copied as it is.
std::string shortest_number(double value, std::string_view sep)
{
    std::string out;
    for (const char c : shortest_chars(value)) {
        if (c == '.') {
            out.append(sep);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

void EdgeTally::count(const EdgeOutcome& edge)
{
    // An edge that was cut short still shows, so Clipped counts as drawn along with Inside.
    // Skipped edges enter neither count, which is why warn says nothing about a model that has no
    // others.
    switch (edge.fate) {
    case EdgeFate::Inside:
    case EdgeFate::Clipped: ++drawn; break;
    case EdgeFate::Rejected: ++rejected_by[static_cast<std::size_t>(edge.clip.rejected_by)]; break;
    case EdgeFate::Skipped: break;
    }
}

// Adds up the outcomes of a finished trace into the counts that warn reads.
EdgeTally tally_edges(const Trace& trace)
{
    EdgeTally tally;
    for (const TracedEdge& e : trace.edges) tally.count(e.outcome);
    return tally;
}

// Looks for likely mistakes in a camera that drew without a fault. The table is gone through once,
// and the order of its rows matters: a cause silences the consequences that come after it, so
// causes must stand first. The result is empty when there are no parameters or when no rule
// applies.
Diagnosis warn(const DiagnosisContext& context, const EdgeTally& edges)
{
    Diagnosis d;
    if (context.params == nullptr) return d;
    const Writer w(context);
    const Drawn k{context, w, *context.params, edges};
    bool caused = false;
    for (const WarningRule& rule : kWarningRules) {
        // Skipped before `values` is called. With F behind the eye, for example, the sentence
        // about edges lying outside is held back, since correcting F may well bring them in.
        if (caused && rule.role == WarningRule::Role::Consequence) continue;
        const std::optional<Values> values = rule.values(k);
        if (!values) continue;
        // Set after the rule has proved to apply; a cause that does not hold silences nothing.
        caused = caused || rule.role == WarningRule::Role::Cause;
        d.hints.push_back(w.text(rule.text, *values));
        for (const FieldGroup group : rule.fields) add_fields(d, group);
    }
    return d;
}

// Chooses the explanation by the failure's dynamic type. The first cast that succeeds decides, so
// a class has to be tested before any base it shares with a later test. A failure of another type
// gives an empty diagnosis.
Diagnosis diagnose(const std::exception& failure, const DiagnosisContext& context)
{
    Diagnosis d;
    const Writer w(context);
    if (const auto* overflow = dynamic_cast<const SceneNumberOverflow*>(&failure)) {
        const ScenePosition& at = overflow->position();
        // The values follow the text's order: file, record, position, then the number as it was
        // written.
        w.say(d, Text::SceneNumberTooLarge,
              {w.file(), record_text(w, at), location_text(w, at), printable(at.text)});
    } else if (const auto* fault = dynamic_cast<const FloatFault*>(&failure)) {
        diagnose_camera(*fault, w, context, d);
    } else if (const auto* bad = dynamic_cast<const ConversionError*>(&failure)) {
        // Fields are numbered from 1 to kFieldCount. A conversion error that carries another
        // number has no field to name and gives no hint.
        if (bad->field() >= 1 && bad->field() <= kFieldCount && bad->beyond_range()) {
            w.say(d, Text::FieldTooLarge,
                  {w.field_name(bad->field()), w.number(std::numeric_limits<double>::max())},
                  {FieldGroup{bad->field(), 1}});
        } else if (bad->field() >= 1 && bad->field() <= kFieldCount) {
            w.say(d, Text::FieldNotNumber, {w.field_name(bad->field())}, {FieldGroup{bad->field(), 1}});
            // Whichever of the point and the comma is not in use. The second attempt is made only
            // if the text contains it, for otherwise the other separator would change nothing.
            const std::string_view other = context.decimal_separator == "," ? "." : ",";
            if (bad->text().find(other) != std::string::npos) {
                // Tries the whole text again with the other separator and keeps only whether it
                // worked. With "," in use, "2.5" reads as a number this way and the second hint is
                // added, while "2.5x" fails again and gets the first hint alone.
                bool reads = false;
                try {
                    (void)text_to_number(bad->text(), other);
                    // Reached only if text_to_number did not throw.
                    reads = true;
                } catch (const Failure&) {
                }
                if (reads) {
                    // Names no field, because the hint before it has already added it.
                    w.say(d, Text::OtherSeparator,
                          {printable(bad->text()), std::string(other),
                           std::string(context.decimal_separator)});
                }
            }
        }
    } else if (const auto* scene = dynamic_cast<const SceneFileError*>(&failure)) {
        diagnose_scene(*scene, w, context, d);
    }
    return d;
}

}  // namespace mirador
