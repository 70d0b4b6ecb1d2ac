// SPDX-License-Identifier: MIT
#include "diagnosis/diagnosis.h"

#include <array>
#include <cstddef>
#include <limits>
#include <optional>

#include "core/printable.h"
#include "geometry/matrix.h"
#include "geometry/number_chars.h"
#include "geometry/numeric.h"
#include "model/scene_reader.h"
#include "view_settings/fields.h"
#include "view_settings/text_to_number.h"
#include "viewing/viewing.h"

namespace mirador {

namespace {

// Every text a diagnosis can give, by what it says. {0}, {1}, ... stand for
// the values, written as the language writes them.
enum class Text {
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
    ModelTooDeep,
    FieldTooLarge,
    FieldNotNumber,
    OtherSeparator,
    FileNamed,
    SceneBadNumber,
    SceneTooManyVertices,
    SceneTooManyEdges,
    SceneMissingVertex,
    SceneReadStopped,
    SceneNumberTooLarge,
    LineAndByte,
    ByteOnly,
    RecordVertexCount,
    RecordVertex,
    RecordEdgeCount,
    RecordEdge,
    Count
};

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
     "origen, sale del rango de los números",
     "VRP {0} is too large: the view orientation matrix, which moves VRP to the origin, goes "
     "beyond the range of numbers"},
    {Text::PrpFarFromWindow,
     "PRP {0} está demasiado lejos del centro de la ventana {1}: la dirección de proyección "
     "sale del rango de los números",
     "PRP {0} lies too far from the window's centre {1}: the direction of projection goes beyond "
     "the range of numbers"},
    {Text::PrpOnViewPlane,
     "PRP z es 0: el PRP {0} está en el plano de vista, y la dirección de proyección hacia el "
     "centro de la ventana {1} no tiene profundidad",
     "PRP z is 0: the PRP {0} lies on the view plane, and the direction of projection towards the "
     "window's centre {1} has no depth"},
    {Text::ShearTooLarge,
     "PRP z es {0}, demasiado cerca del plano de vista: la inclinación desde el PRP {1} hacia el "
     "centro de la ventana {2} sale del rango de los números",
     "PRP z is {0}, too close to the view plane: the shear from the PRP {1} towards the window's "
     "centre {2} goes beyond the range of numbers"},
    {Text::WindowNoWidth, "u-min y u-max valen los dos {0}: la ventana no tiene anchura",
     "u-min and u-max are both {0}: the window has no width"},
    {Text::WindowNoHeight, "v-min y v-max valen los dos {0}: la ventana no tiene altura",
     "v-min and v-max are both {0}: the window has no height"},
    {Text::WindowTooNarrow,
     "u-min {0} y u-max {1} están tan cerca que la escala de la ventana sale del rango de los "
     "números",
     "u-min {0} and u-max {1} lie so close that the window's scale goes beyond the range of "
     "numbers"},
    {Text::WindowTooLow,
     "v-min {0} y v-max {1} están tan cerca que la escala de la ventana sale del rango de los "
     "números",
     "v-min {0} and v-max {1} lie so close that the window's scale goes beyond the range of "
     "numbers"},
    {Text::BackAtEye, "B es {0}, igual que PRP z: el plano trasero pasa por el ojo",
     "B is {0}, the same as PRP z: the back plane passes through the eye"},
    {Text::BackNearEye,
     "B {0} está tan cerca de PRP z {1} que la escala de profundidad sale del rango de los números",
     "B {0} lies so close to PRP z {1} that the depth scale goes beyond the range of numbers"},
    {Text::PerspectiveScaleTooLarge,
     "la escala {0} sale del rango de los números con PRP z {1}, {2} {3}, {4} {5} y B {6}",
     "the scale {0} goes beyond the range of numbers with PRP z {1}, {2} {3}, {4} {5} and B {6}"},
    {Text::PlanesCoincide,
     "F y B valen los dos {0}: los planos delantero y trasero coinciden y el volumen de vista no "
     "tiene profundidad",
     "F and B are both {0}: the front and back planes coincide, so the view volume has no depth"},
    {Text::PlanesTooClose,
     "F {0} y B {1} están tan cerca que la escala de profundidad sale del rango de los números",
     "F {0} and B {1} lie so close that the depth scale goes beyond the range of numbers"},
    {Text::FrontDepthTooLarge,
     "con F {0}, B {1} y PRP z {2}, la profundidad del plano delantero, (F - PRP z) / (B - PRP z), "
     "sale del rango de los números",
     "with F {0}, B {1} and PRP z {2}, the front plane's depth, (F - PRP z) / (B - PRP z), goes "
     "beyond the range of numbers"},
    {Text::FrontDepthMinusOne,
     "F {0} y B {1} están tan cerca, vistos desde PRP z {2}, que la profundidad del plano "
     "delantero se redondea a -1: el volumen de vista no tiene profundidad",
     "F {0} and B {1} lie so close, seen from PRP z {2}, that the front plane's depth rounds to "
     "-1: the view volume has no depth"},
    {Text::NormalizingTooLarge,
     "la matriz de normalización sale del rango de los números con PRP {0}, la ventana {1} y F {2}, "
     "B {3}",
     "the normalizing matrix goes beyond the range of numbers with PRP {0}, the window {1} and "
     "F {2}, B {3}"},
    {Text::TotalTooLarge,
     "VRP {0} está demasiado lejos para la escala de esta cámara: las matrices de la vista juntas "
     "salen del rango de los números",
     "VRP {0} lies too far out for the scale of this camera: the viewing matrices together go "
     "beyond the range of numbers"},
    {Text::VertexTooFar,
     "el vértice {0} {1} está demasiado lejos para esta cámara: transformado sale del rango de los "
     "números",
     "vertex {0} {1} lies too far out for this camera: transformed, it goes beyond the range of "
     "numbers"},
    {Text::EdgeTooFar,
     "la arista {0}, del vértice {1} al {2}, sale del rango de los números al recortarla o llevarla "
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
     "{2} y de y {3} a {4}, con una altura de {5} píxeles",
     "edge {0} lands on a pixel beyond the 32-bit range: the viewport runs from x {1} to {2} and "
     "from y {3} to {4}, on a client area {5} pixels high"},
    {Text::ModelTooDeep,
     "el modelo de {0} es demasiado profundo para ajustarle una cámara: su extensión en z sale del "
     "rango de los números",
     "the model of {0} is too deep to fit a camera to: its extent in z goes beyond the range of "
     "numbers"},
    {Text::FieldTooLarge, "{0} tiene un número fuera del rango de los números (hasta {1})",
     "{0} holds a number beyond the range of numbers (up to {1})"},
    {Text::FieldNotNumber, "el texto de {0} no es un número", "the value of {0} is not a number"},
    {Text::OtherSeparator,
     "'{0}' se leería con '{1}' como separador decimal, pero este sistema usa '{2}'",
     "'{0}' would read with '{1}' as the decimal separator, but numbers here use '{2}'"},
    {Text::FileNamed, "el archivo es {0}", "the file is {0}"},
    {Text::SceneBadNumber, "{0}, {1}, {2}: '{3}' no es un número",
     "{0}, {1}, {2}: '{3}' is not a number"},
    {Text::SceneTooManyVertices,
     "{0}, {1}: el número de vértices es {2}, y un modelo tiene 100 como mucho",
     "{0}, {1}: the vertex count is {2}, and a model holds at most 100"},
    {Text::SceneTooManyEdges,
     "{0}, {1}: el número de aristas es {2}, y un modelo tiene 100 como mucho",
     "{0}, {1}: the edge count is {2}, and a model holds at most 100"},
    {Text::SceneMissingVertex,
     "{0}, arista {1}, {2}: el vértice '{3}' no está entre los del archivo",
     "{0}, edge {1}, {2}: vertex '{3}' is not among the file's vertices"},
    {Text::SceneReadStopped, "{0}, {1}: la lectura se detuvo en {2}",
     "{0}, {1}: reading stopped at {2}"},
    {Text::SceneNumberTooLarge, "{0}, {1}, {2}: '{3}' sale del rango de los números",
     "{0}, {1}, {2}: '{3}' is beyond the range of numbers"},
    {Text::LineAndByte, "línea {0}, byte {1}", "line {0}, byte {1}"},
    {Text::ByteOnly, "byte {0}", "byte {0}"},
    {Text::RecordVertexCount, "número de vértices", "the vertex count"},
    {Text::RecordVertex, "vértice {0}", "vertex {0}"},
    {Text::RecordEdgeCount, "número de aristas", "the edge count"},
    {Text::RecordEdge, "arista {0}", "edge {0}"},
}};

constexpr bool texts_in_order()
{
    for (std::size_t i = 0; i < kTexts.size(); ++i) {
        if (static_cast<std::size_t>(kTexts[i].text) != i) return false;
    }
    return true;
}
static_assert(texts_in_order(), "kTexts lists every text once, in the order of Text");

// The names of the fields, by edit number: in the viewer's own terms, and
// as the renderer's options take them.
constexpr std::array<std::string_view, kFieldCount> kPanelNames = {
    "VRP x", "VRP y", "VRP z", "VPN x", "VPN y", "VPN z", "VUP x", "VUP y", "VUP z",
    "PRP x", "PRP y", "PRP z", "F",     "B",     "u-min", "v-min", "u-max", "v-max"};
constexpr std::array<std::string_view, kFieldCount> kOptionNames = {
    "--vrp X", "--vrp Y", "--vrp Z", "--vpn X", "--vpn Y", "--vpn Z",
    "--vup X", "--vup Y", "--vup Z", "--prp X", "--prp Y", "--prp Z",
    "--front", "--back",  "--window UMIN", "--window VMIN", "--window UMAX", "--window VMAX"};

// Edit numbers of the parameters.
constexpr std::initializer_list<int> kVrp = {1, 2, 3};
constexpr std::initializer_list<int> kVpn = {4, 5, 6};
constexpr std::initializer_list<int> kVup = {7, 8, 9};
constexpr int kPrpZ = 12, kFront = 13, kBack = 14, kUMin = 15, kVMin = 16, kUMax = 17, kVMax = 18;

class Writer {
public:
    explicit Writer(const DiagnosisContext& c) : c_(c) {}

    std::string number(double v) const { return shortest_number(v, c_.decimal_separator); }

    std::string vector(Vec3 v) const { return "(" + list({number(v.x), number(v.y), number(v.z)}) + ")"; }

    std::string pair(double a, double b) const { return "(" + list({number(a), number(b)}) + ")"; }

    std::string list(std::initializer_list<std::string> items) const
    {
        const std::string_view between = c_.decimal_separator == "," ? "; " : ", ";
        std::string out;
        for (const std::string& item : items) {
            if (!out.empty()) out.append(between);
            out.append(item);
        }
        return out;
    }

    std::string field_name(int edit) const
    {
        const auto i = static_cast<std::size_t>(edit - 1);
        return std::string(c_.language == Language::Spanish ? kPanelNames[i] : kOptionNames[i]);
    }

    std::string file() const { return printable(c_.scene_path); }

    // The text of `which` with its values put in.
    std::string text(Text which, std::initializer_list<std::string> values) const
    {
        const Entry& entry = kTexts[static_cast<std::size_t>(which)];
        const std::string_view pattern = c_.language == Language::Spanish ? entry.spanish : entry.english;
        const std::vector<std::string> args(values);
        std::string out;
        for (std::size_t i = 0; i < pattern.size(); ++i) {
            if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}') {
                const auto k = static_cast<std::size_t>(pattern[i + 1] - '0');
                if (k < args.size()) out.append(args[k]);
                i += 2;
            } else {
                out.push_back(pattern[i]);
            }
        }
        return out;
    }

    void say(Diagnosis& d, Text which, std::initializer_list<std::string> values,
             std::initializer_list<int> fields = {}) const
    {
        d.hints.push_back(text(which, values));
        for (const int f : fields) {
            bool known = false;
            for (const int g : d.fields) known = known || g == f;
            if (!known) d.fields.push_back(f);
        }
    }

private:
    const DiagnosisContext& c_;
};

bool is_zero(Vec3 v) { return v.x == 0 && v.y == 0 && v.z == 0; }

// The working vertex `number` (from 1) as the drawing computes it, or nothing
// when the matrices or the vertex cannot be formed.
std::optional<Vec4> transformed_vertex(const ViewParams& p, const WireModel& m, int number)
{
    try {
        const Matrix4 vo = view_orientation_matrix(p.vrp, p.vpn, p.vup);
        const Matrix4 n = normalizing_matrix(p.projection, p.prp, p.window, p.planes);
        const Matrix4 total = matrix_product(n, vo);
        VertexArray one{};
        one[0] = m.vertices[static_cast<std::size_t>(number - 1)];
        VertexArray out{};
        transform_vertices(one, total, out, 1);
        return out[0];
    } catch (const FloatFault&) {
        return std::nullopt;
    }
}

Vec3 world(const Vec4& v) { return {v.x, v.y, v.z}; }

// The edge `number` of the model, when it is one the drawing draws.
std::optional<Edge> model_edge(const WireModel& m, std::int32_t number)
{
    if (number < 1 || number > m.edge_count || number > kMaxEdges) return std::nullopt;
    const Edge e = m.edges[static_cast<std::size_t>(number - 1)];
    const int vertices = m.vertex_count;
    if (e.from == 0 || e.from > vertices || e.to == 0 || e.to > vertices) return std::nullopt;
    return e;
}

void diagnose_camera(const FloatFault& fault, const Writer& w, const DiagnosisContext& c, Diagnosis& d)
{
    const FaultSite site = fault.site();
    const FaultKind kind = fault.kind();
    const bool overflow = kind == FaultKind::Overflow;
    if (site.step == FaultStep::FieldValue && site.number >= 1 && site.number <= kFieldCount) {
        w.say(d, Text::FieldTooLarge,
              {w.field_name(site.number), w.number(std::numeric_limits<double>::max())}, {site.number});
        return;
    }
    if (site.step == FaultStep::FitStore) {
        if (overflow && !c.scene_path.empty()) w.say(d, Text::ModelTooDeep, {w.file()});
        return;
    }
    if (c.params == nullptr) return;
    const ViewParams& p = *c.params;
    const bool parallel = p.projection == Projection::Parallel;
    const auto [u_min, u_max, v_min, v_max] = p.window;
    const auto [f, b] = p.planes;
    const std::string centre = w.pair(store((Extended(u_min) + u_max) / 2),
                                      store((Extended(v_min) + v_max) / 2));
    const std::string window = "(" + w.list({w.number(u_min), w.number(u_max), w.number(v_min),
                                             w.number(v_max)}) + ")";

    switch (site.step) {
    case FaultStep::RotationRz:
        if (!overflow && is_zero(p.vpn)) w.say(d, Text::VpnZero, {w.vector(p.vpn)}, kVpn);
        break;
    case FaultStep::RotationRx:
        if (overflow) break;
        if (is_zero(p.vup)) {
            w.say(d, Text::VupZero, {w.vector(p.vup)}, kVup);
        } else {
            w.say(d, Text::VupParallel, {w.vector(p.vup), w.vector(p.vpn)},
                  {7, 8, 9, 4, 5, 6});
        }
        break;
    case FaultStep::ViewOrientationProduct:
        if (overflow) w.say(d, Text::VrpTooLarge, {w.vector(p.vrp)}, kVrp);
        break;
    case FaultStep::DirectionOfProjection:
        if (overflow) w.say(d, Text::PrpFarFromWindow, {w.vector(p.prp), centre}, {10, 11, 12});
        break;
    case FaultStep::ShearX:
    case FaultStep::ShearY:
        if (!overflow && p.prp.z == 0) {
            w.say(d, Text::PrpOnViewPlane, {w.vector(p.prp), centre}, {kPrpZ});
        } else if (overflow) {
            w.say(d, Text::ShearTooLarge, {w.number(p.prp.z), w.vector(p.prp), centre}, {kPrpZ});
        }
        break;
    case FaultStep::ScaleX:
    case FaultStep::ScaleY: {
        const bool x = site.step == FaultStep::ScaleX;
        const double lo = x ? u_min : v_min;
        const double hi = x ? u_max : v_max;
        const int lo_field = x ? kUMin : kVMin;
        const int hi_field = x ? kUMax : kVMax;
        if (!overflow) {
            if (!parallel && b == p.prp.z) w.say(d, Text::BackAtEye, {w.number(b)}, {kBack, kPrpZ});
            if (lo == hi) {
                w.say(d, x ? Text::WindowNoWidth : Text::WindowNoHeight, {w.number(lo)},
                      {lo_field, hi_field});
            }
        } else if (parallel) {
            w.say(d, x ? Text::WindowTooNarrow : Text::WindowTooLow, {w.number(lo), w.number(hi)},
                  {lo_field, hi_field});
        } else {
            w.say(d, Text::PerspectiveScaleTooLarge,
                  {x ? "sx" : "sy", w.number(p.prp.z), x ? "u-min" : "v-min", w.number(lo),
                   x ? "u-max" : "v-max", w.number(hi), w.number(b)},
                  {kPrpZ, lo_field, hi_field, kBack});
        }
        break;
    }
    case FaultStep::ScaleZ:
        if (parallel) {
            if (!overflow && f == b) w.say(d, Text::PlanesCoincide, {w.number(f)}, {kFront, kBack});
            if (overflow) w.say(d, Text::PlanesTooClose, {w.number(f), w.number(b)}, {kFront, kBack});
        } else {
            if (!overflow && b == p.prp.z) w.say(d, Text::BackAtEye, {w.number(b)}, {kBack, kPrpZ});
            if (overflow) w.say(d, Text::BackNearEye, {w.number(b), w.number(p.prp.z)}, {kBack, kPrpZ});
        }
        break;
    case FaultStep::FrontDepth:
        if (overflow) {
            w.say(d, Text::FrontDepthTooLarge, {w.number(f), w.number(b), w.number(p.prp.z)},
                  {kFront, kBack, kPrpZ});
        } else if (b == p.prp.z) {
            w.say(d, Text::BackAtEye, {w.number(b)}, {kBack, kPrpZ});
        }
        break;
    case FaultStep::MppZZ:
        if (overflow) break;
        if (f == b) {
            w.say(d, Text::PlanesCoincide, {w.number(f)}, {kFront, kBack});
        } else {
            w.say(d, Text::FrontDepthMinusOne, {w.number(f), w.number(b), w.number(p.prp.z)},
                  {kFront, kBack});
        }
        break;
    case FaultStep::NormalizingProduct:
        if (overflow) {
            w.say(d, Text::NormalizingTooLarge, {w.vector(p.prp), window, w.number(f), w.number(b)});
        }
        break;
    case FaultStep::TotalProduct:
        if (overflow) w.say(d, Text::TotalTooLarge, {w.vector(p.vrp)}, kVrp);
        break;
    case FaultStep::VertexTransform:
        if (overflow && c.model != nullptr && site.number >= 1 && site.number <= kMaxVertices) {
            const Vec4& v = c.model->vertices[static_cast<std::size_t>(site.number - 1)];
            w.say(d, Text::VertexTooFar, {std::to_string(site.number), w.vector(world(v))});
        }
        break;
    case FaultStep::Clip:
    case FaultStep::DevicePoint: {
        if (c.model == nullptr) break;
        const std::optional<Edge> e = model_edge(*c.model, site.number);
        if (!e) break;
        const std::string edge = std::to_string(site.number);
        const std::string from = std::to_string(e->from);
        const std::string to = std::to_string(e->to);
        if (overflow) {
            w.say(d, Text::EdgeTooFar, {edge, from, to});
            break;
        }
        if (site.step != FaultStep::DevicePoint) break;
        // W' = 0: a clipped end at the eye, which only (0, 0, 0, 0) is. It is
        // a vertex of the edge, or a point between them.
        bool vertex = false;
        for (const int n : {int(e->from), int(e->to)}) {
            const std::optional<Vec4> t = transformed_vertex(p, *c.model, n);
            if (t && t->w == 0 && t->x == 0 && t->y == 0 && t->z == 0 && !vertex) {
                vertex = true;
                const Vec4& v = c.model->vertices[static_cast<std::size_t>(n - 1)];
                w.say(d, Text::VertexAtEye, {std::to_string(n), w.vector(world(v))});
            }
        }
        if (!vertex) w.say(d, Text::EdgeThroughEye, {edge, from, to});
        if (f == p.prp.z) w.say(d, Text::FrontThroughEye, {w.number(f)}, {kFront, kPrpZ});
        break;
    }
    case FaultStep::PixelRange:
        w.say(d, Text::PixelBeyond32Bits,
              {std::to_string(site.number), std::to_string(p.viewport.x_min),
               std::to_string(p.viewport.x_max), std::to_string(p.viewport.y_min),
               std::to_string(p.viewport.y_max), std::to_string(c.client_height)});
        break;
    default:
        break;
    }
}

// "line 3, byte 10", or "byte 10" where the line is unknown.
std::string location_text(const Writer& w, const ScenePosition& at)
{
    if (at.line == 0) return w.text(Text::ByteOnly, {std::to_string(at.offset)});
    return w.text(Text::LineAndByte, {std::to_string(at.line), std::to_string(at.offset)});
}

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
    if (at.record == SceneRecord::None) {
        // Opening or closing the file: only its name is known.
        if (!c.scene_path.empty()) w.say(d, Text::FileNamed, {file});
        return;
    }
    const std::string where = location_text(w, at);
    const std::string text = printable(at.text);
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
        w.say(d, Text::SceneMissingVertex, {file, std::to_string(at.number), where, text});
        break;
    default:
        w.say(d, Text::SceneReadStopped, {file, record_text(w, at), where});
        break;
    }
}

}  // namespace

std::string as_sentence(std::string_view hint)
{
    std::string out(hint);
    const std::string_view first = hint.substr(0, hint.find(' '));
    if (!out.empty() && out[0] >= 'a' && out[0] <= 'z' && first.find('-') == std::string_view::npos) {
        out[0] = static_cast<char>(out[0] - 'a' + 'A');
    }
    out.push_back('.');
    return out;
}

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

Diagnosis diagnose(const std::exception& failure, const DiagnosisContext& context)
{
    Diagnosis d;
    const Writer w(context);
    if (const auto* overflow = dynamic_cast<const SceneNumberOverflow*>(&failure)) {
        const ScenePosition& at = overflow->position();
        w.say(d, Text::SceneNumberTooLarge,
              {w.file(), record_text(w, at), location_text(w, at), printable(at.text)});
    } else if (const auto* fault = dynamic_cast<const FloatFault*>(&failure)) {
        diagnose_camera(*fault, w, context, d);
    } else if (const auto* bad = dynamic_cast<const ConversionError*>(&failure)) {
        if (bad->field() >= 1 && bad->field() <= kFieldCount) {
            w.say(d, Text::FieldNotNumber, {w.field_name(bad->field())}, {bad->field()});
            const std::string_view other = context.decimal_separator == "," ? "." : ",";
            if (bad->text().find(other) != std::string::npos) {
                bool reads = false;
                try {
                    (void)text_to_number(bad->text(), other);
                    reads = true;
                } catch (const Failure&) {
                }
                if (reads) {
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
