// SPDX-License-Identifier: MIT
#include "app/texts.h"

#include <cerrno>
#include <new>

#include "core/failure.h"
#include "core/printable.h"
#include "diagnosis/diagnosis.h"
#include "geometry/number_chars.h"
#include "geometry/numeric.h"
#include "model/scene_reader.h"
#include "view_settings/camera_file.h"
#include "view_settings/text_to_number.h"
#include "io/output_file.h"
#include "viewing/steps.h"

namespace mirador::app {

namespace {

// `pattern` with each %1 replaced by `first` and each %2 by `second`.
std::string filled(std::string_view pattern, std::string_view first, std::string_view second = {})
{
    // Built in one pass over the pattern, so text put in is not searched again: a file name that
    // itself holds "%2" comes out as it is.
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // The bounds test comes before the look at the next character, so a "%" at the end of the
        // pattern, or one before anything but 1 or 2, is copied like ordinary text.
        if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == '1' || pattern[i + 1] == '2')) {
            out += pattern[i + 1] == '1' ? first : second;
            // Skips the digit as well; otherwise it would be copied after the text that replaced
            // the marker.
            ++i;
        } else {
            out.push_back(pattern[i]);
        }
    }
    return out;
}

// The failures of the picture writers, which carry no type of their own:
// the start of the English message and its Spanish, the rest kept.
struct Prefix {
    // Matched byte for byte against what() in box_message, as the whole message or as its start
    // depending on the table, so a change of wording where the message is thrown must be made here
    // too.
    std::string_view english;
    std::string_view spanish;
};
// No entry is the start of another, so their order does not matter. An entry that began with
// another one's text would have to come before it, since the first match wins.
constexpr Prefix kPrefixes[] = {
    {"Cannot write a picture of ", "No se puede guardar como PNG una imagen de "},
    {"Not enough memory to write the PNG picture", "No hay memoria suficiente para escribir la imagen PNG"},
    {"Cannot write the PNG picture", "No se puede escribir la imagen PNG"},
    {"Not enough memory for a picture of ", "No hay memoria suficiente para una imagen de "},
    {"Invalid picture size ", "Tamaño de imagen no válido: "},
};

// The failures of "Etapas", which carry no type of their own either: the
// whole English message and its Spanish.
constexpr Prefix kStageFailures[] = {
    {"Cannot save a stage that cannot be drawn", "No se puede guardar una etapa que no se puede dibujar"},
    {"There is no trace to save", "No hay ninguna traza que guardar"},
    {"the redraw ended before this step", "el último redibujado terminó antes de este paso"},
    {"the stage's points are too large to draw", "los puntos de la etapa son demasiado grandes para dibujarlos"},
};

// Replaces every occurrence in place, left to right. `from` must not be empty: find would then
// match at every position and the loop would not end.
void replace_all(std::string& text, std::string_view from, std::string_view to)
{
    // The search goes on after the inserted text, so a replacement that contains `from` is not
    // replaced again.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

std::string translated_rest(std::string rest)
{
    // The longer phrase has to go first: if " pixels" were replaced before it, " pixels as PNG"
    // would become " píxeles as PNG" and no longer match.
    replace_all(rest, " pixels as PNG", " píxeles");
    replace_all(rest, " pixels", " píxeles");
    return rest;
}

// Each phrase carries its own article because it is set into running text, as after "por" in "se
// detuvo por una división por cero".
std::string_view fault_kind_in_words(FaultKind kind)
{
    // There is no default, so a compiler that checks switches over enums can point out a kind
    // added later; a value outside the enum gives an empty text.
    switch (kind) {
    case FaultKind::InvalidOperation: return "una operación no válida";
    case FaultKind::DivisionByZero: return "una división por cero";
    case FaultKind::Overflow: return "un desbordamiento";
    }
    return {};
}

// `kind` is only read by the compile-time check below; at run time a row is found by its index
// alone.
struct LegendRow {
    SegmentKind kind;
    std::string_view spanish;  // as the faces' legend names it
    std::string_view english;  // as the renderer's stage pictures name it
};
// In the order of SegmentKind.
constexpr LegendRow kLegend[] = {
    {SegmentKind::Model, "modelo", "model (kept by clipping)"},
    {SegmentKind::ClippedAway, "recortado", "clipped away"},
    {SegmentKind::AxisU, "eje u", "u axis"},
    {SegmentKind::AxisV, "eje v", "v axis"},
    {SegmentKind::AxisN, "eje n", "n axis"},
    {SegmentKind::Window, "ventana", "window"},
    {SegmentKind::Projector, "proyectores", "projectors"},
    {SegmentKind::ViewVolume, "volumen de visión", "view volume"},
    {SegmentKind::CanonicalVolume, "volumen canónico", "canonical view volume"},
    {SegmentKind::AxisX, "eje x", "x axis"},
    {SegmentKind::AxisY, "eje y", "y axis"},
    {SegmentKind::AxisZ, "eje z", "z axis"},
    {SegmentKind::Projection, "dirección de proyección", "direction of projection"},
};
// One row for each kind, so indexing with any kind below kSegmentKindCount stays inside the table.
static_assert(std::size(kLegend) == kSegmentKindCount);
// legend_name uses the kind's number as the index without a search. Two swapped rows would compile
// and label the colours wrongly, so the order is checked here at compile time.
static_assert(
    [] {
        for (std::size_t i = 0; i < std::size(kLegend); ++i) {
            if (static_cast<std::size_t>(kLegend[i].kind) != i) return false;
        }
        return true;
    }(),
    "kLegend lists every kind once, in the order of SegmentKind");

}  // namespace

// `number` is an errno value. The phrases begin in lower case and have no final period because
// box_message puts them after a colon; a number not listed is shown as such, for example "error
// del sistema 5000".
std::string system_error_text(int number)
{
    switch (number) {
    case ENOENT: return "no existe el archivo o la carpeta";
    case ENOTDIR: return "una parte de la ruta no es una carpeta";
    case EISDIR: return "es una carpeta";
    case EACCES: return "permiso denegado";
    case EPERM: return "operación no permitida";
    case EROFS: return "el sistema de archivos es de solo lectura";
    case ENOSPC: return "no queda espacio en el dispositivo";
    case EDQUOT: return "se ha superado la cuota de disco";
    case EFBIG: return "el archivo es demasiado grande";
    case ENAMETOOLONG: return "el nombre es demasiado largo";
    case ELOOP: return "demasiados enlaces simbólicos";
    case EEXIST: return "el archivo ya existe";
    case EIO: return "error de entrada/salida";
    case ETXTBSY: return "el archivo está en uso";
    // The limit of the process and that of the whole system share one text.
    case EMFILE:
    case ENFILE: return "hay demasiados archivos abiertos";
    case ENOMEM: return "no hay memoria suficiente";
    case EXDEV: return "el archivo temporal y el destino están en sistemas de archivos distintos";
    case EBUSY: return "el dispositivo o el recurso está ocupado";
    case EPIPE: return "la tubería está cerrada";
    default: return "error del sistema " + std::to_string(number);
    }
}

// Picks the text for a message box. Failures with a type of their own are told apart first, by
// pointer casts that give null when the type differs; the rest are recognised by their English
// wording. What matches nothing is shown as it came.
std::string box_message(const std::exception& failure)
{
    // Tested by type because the text of bad_alloc's what() is left to the implementation and
    // cannot be matched.
    if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr) return "No hay memoria suficiente";
    if (const auto* write = dynamic_cast<const io::WriteError*>(&failure)) {
        // The name comes from outside the program, so it goes through printable before it enters
        // the message.
        return "No se puede escribir " + printable(write->name()) + ": " + system_error_text(write->error_number());
    }
    if (const auto* scene = dynamic_cast<const SceneFileError*>(&failure)) {
        // Only these codes have a Spanish text here. The others leave the switch through default
        // and show the reader's own message.
        switch (scene->code()) {
        case kTooManyVertices: return "El archivo de escena supera la capacidad de 100 vértices";
        case kTooManyEdges: return "El archivo de escena supera la capacidad de 100 aristas";
        case kMissingVertex:
            return filled("La arista %1 del archivo de escena nombra un vértice que no existe",
                          std::to_string(scene->position().number));
        case kNotRegularFile: return "No es un archivo normal";
        default: break;
        }
        return failure.what();
    }
    if (const auto* camera = dynamic_cast<const CameraFileError*>(&failure)) {
        // A number other than 0 means the system refused the read, and the text is built from it;
        // with 0 the error brings its own Spanish sentence.
        if (camera->error_number() != 0) {
            return "No se puede leer " + printable(camera->file()) + ": " + system_error_text(camera->error_number());
        }
        return printable(camera->spanish());
    }
    // These two keep their message unchanged and skip the tables below. failure_in_words gives
    // their Spanish description, and stopped_status can quote the message beside it.
    if (dynamic_cast<const FloatFault*>(&failure) != nullptr ||
        dynamic_cast<const ConversionError*>(&failure) != nullptr) {
        return failure.what();
    }
    // A view into the exception's own text, valid while `failure` lives; each return below copies
    // what it needs into a new string.
    const std::string_view message = failure.what();
    // The whole message has to be equal here. A longer one that merely begins the same way goes on
    // to the prefixes.
    for (const Prefix& whole : kStageFailures) {
        if (message == whole.english) return std::string(whole.spanish);
    }
    for (const Prefix& prefix : kPrefixes) {
        if (message.starts_with(prefix.english)) {
            // What the PNG library adds is in its own language, and left out.
            const std::string_view rest = message.substr(prefix.english.size());
            // What follows the prefix is kept only if it is not a ": " detail. "Cannot write the
            // PNG picture: bad header" becomes just "No se puede escribir la imagen PNG", while a
            // size after "Invalid picture size " stays, with its " pixels" translated.
            return std::string(prefix.spanish) + (rest.starts_with(": ") ? std::string() : translated_rest(std::string(rest)));
        }
    }
    return std::string(message);
}

// Gives the failure as a phrase to set inside a sentence, where box_message gives one that stands
// alone.
std::string failure_in_words(const std::exception& failure)
{
    // This test and the next must come before box_message, which would return the untranslated
    // what() for both types.
    if (const auto* fault = dynamic_cast<const FloatFault*>(&failure)) {
        return std::string(fault_kind_in_words(fault->kind()));
    }
    if (dynamic_cast<const ConversionError*>(&failure) != nullptr) return "un texto que no es un número";
    // The first letter is lowered so that the text can follow other words: "No hay memoria
    // suficiente" becomes "no hay memoria suficiente". The range test leaves the bytes of an
    // accented UTF-8 letter alone.
    std::string message = box_message(failure);
    // Every box message starts with an ASCII capital or with a name that
    // stands as given.
    if (!message.empty() && message[0] >= 'A' && message[0] <= 'Z') message[0] = static_cast<char>(message[0] - 'A' + 'a');
    return message;
}

std::string fault_in_words(const TracedFault& fault)
{
    // `kind` is optional: a fault without one has no phrase of its own, and its recorded message
    // is used instead.
    if (fault.kind) return std::string(fault_kind_in_words(*fault.kind));
    return fault.message;
}

std::string counted(long long count, std::string_view singular, std::string_view plural)
{
    // Only exactly 1 takes the singular, so zero reads "0 vértices", as Spanish wants.
    return std::to_string(count) + " " + std::string(count == 1 ? singular : plural);
}

std::string detail_line(std::string_view hint, std::string_view file_name)
{
    // A hint that opens with the file's name keeps that name as written and just gains a period.
    // The test for an empty name is needed because every string starts with the empty one, which
    // would send all hints this way.
    if (!file_name.empty() && hint.starts_with(file_name)) return std::string(hint) + ".";
    return as_sentence(hint);
}

// The period is added here, so a warning comes without one and in lower case, as
// empty_model_warning does.
std::string warning_line(std::string_view warning) { return "Aviso: " + std::string(warning) + "."; }

// Feminine, to agree with "arista". answer_word accepts the same four words, so a result read in
// the table can be typed as an answer; a word changed here must be changed in kAnswerWords too.
std::string_view fate_label(EdgeFate fate)
{
    switch (fate) {
    case EdgeFate::Inside: return "dentro";
    case EdgeFate::Clipped: return "recortada";
    case EdgeFate::Rejected: return "rechazada";
    case EdgeFate::Skipped: return "omitida";
    }
    return {};
}

// Each label has the side's name and its plane in homogeneous coordinates, before the division by
// w: with w = 2 the left plane is x = -2 and the back one z = -2. Only the first word is an answer
// answer_word knows, since it compares whole words.
std::string_view boundary_label(Boundary boundary)
{
    switch (boundary) {
    case Boundary::None: return "ninguno";
    case Boundary::Left: return "izquierdo x=-w";
    case Boundary::Right: return "derecho x=w";
    case Boundary::Bottom: return "inferior y=-w";
    case Boundary::Top: return "superior y=w";
    case Boundary::Front: return "frontal z=0";
    case Boundary::Back: return "trasero z=-w";
    }
    return {};
}

std::string edge_result(const EdgeOutcome& outcome)
{
    std::string out(fate_label(outcome.fate));
    // Only a rejected edge names a boundary, as in "rechazada (izquierdo x=-w)"; for the other
    // fates `rejected_by` is not read.
    if (outcome.fate == EdgeFate::Rejected) out += " (" + std::string(boundary_label(outcome.clip.rejected_by)) + ")";
    return out;
}

std::string clip_end(std::string number, Boundary by)
{
    // An end that no plane set shows its number alone, without "(ninguno)"; otherwise it reads
    // like "0.25 (izquierdo x=-w)".
    if (by == Boundary::None) return number;
    return number + " (" + std::string(boundary_label(by)) + ")";
}

std::array<std::string, 5> matrix_headers() { return {"Matriz", "Columna 1", "Columna 2", "Columna 3", "Columna 4"}; }

std::array<std::string, 4> vertex_headers(std::string_view decimal_separator)
{
    const auto axes = [&](std::string list) {
        // With a decimal comma the coordinates are listed with semicolons, "(x; y; z; w)", so that
        // the heading matches the points written by point_text below it.
        if (decimal_separator == ",") replace_all(list, ",", ";");
        return "(" + list + ")";
    };
    return {"Nº", "Mundo " + axes("x, y, z, w"), "Visión " + axes("u, v, n, w"), "Normalizadas " + axes("x, y, z, w")};
}

std::array<std::string, 6> edge_headers()
{
    return {"Nº", "Vértices", "Resultado", "t entrada (plano)", "t salida (plano)", "Píxeles"};
}

std::array<std::string, 3> table_titles() { return {"Matrices", "Vértices", "Aristas"}; }

std::string fault_row_label() { return "FALLO"; }

PixelRowTexts pixel_row(std::int32_t height)
{
    // Rows count down from the top while Y' grows upwards, hence the subtraction: with a height of
    // 600, Y'/W' = 150 falls on row 450. device_pixel_formula states the same rule, so the two
    // must change together.
    return {"píxel", "x = X'/W'", "fila = " + std::to_string(height) + " − Y'/W'"};
}

std::string step_caption(int position, int count, std::optional<StageStep> step, Projection projection)
{
    // `position` counts from 0 and the caption from 1: position 2 of 8 reads "Paso 3 de 8: ".
    // `count` includes the device picture, which is the last position.
    std::string out = "Paso " + std::to_string(position + 1) + " de " + std::to_string(count) + ": ";
    if (!step) return out + "la ventana de dispositivo: los píxeles, con la fila contada hacia abajo";
    const StageStepRow& row = stage_step_row(*step);
    // The world step applies no matrix. Returning here also guards the use of *row.matrix below,
    // which needs a value.
    if (!row.matrix) return out + "el mundo: el modelo, la cámara y los ejes x, y, z";
    // The factor it applies, named as the step table names its matrix, and
    // what the volume has become.
    out += "tras " + std::string(row.factor()) + ", " + std::string(step_row(*row.matrix).spanish);
    // The projection matters to the caption only at this step, where the volume's shape depends on
    // it; at Canonical the text is the same whatever the projection.
    if (*step == StageStep::Scale) {
        out += projection == Projection::Perspective ? ": el volumen canónico de perspectiva"
                                                     : ": el volumen canónico paralelo";
    } else if (*step == StageStep::Canonical) {
        out += ": el volumen canónico paralelo que usa el recorte";
    }
    return out;
}

std::string no_factor_yet() { return "Coordenadas del mundo:\nninguna matriz todavía."; }

std::string device_pixel_formula(std::int32_t height)
{
    // The leading spaces set the formula apart from the matrix numbers when it is put at the end
    // of their row.
    return "   píxel: x = X'/W', fila = " + std::to_string(height) + " − Y'/W'";
}

std::string device_note() { return "(0, 0) arriba a la izquierda; fila = alto - y"; }

// The labels are views of literals, so they stay valid after the call. Letters such as u, v, n are
// the same in both languages; just the window and the perspective PRP differ.
std::string_view picture_label(LabelKind kind, StageStep step, Projection projection, Language language)
{
    const bool spanish = language == Language::Spanish;
    switch (kind) {
    case LabelKind::Vrp: return "VRP";
    case LabelKind::Prp:
        // Only in perspective is the PRP the point the projectors meet at, so only there is it
        // called the eye.
        if (projection != Projection::Perspective) return "PRP";
        return spanish ? "ojo (PRP)" : "PRP (eye)";
    case LabelKind::U: return "u";
    case LabelKind::V: return "v";
    case LabelKind::N: return "n";
    case LabelKind::X: return "x";
    case LabelKind::Y: return "y";
    case LabelKind::Z: return "z";
    // In the canonical volume the front and back planes have fixed places, z = 0 and z = -1, so
    // the label can give them; these are boundary_label's planes with w = 1. At other steps the
    // letter stands alone.
    case LabelKind::Front: return step == StageStep::Canonical ? "F: z = 0" : "F";
    case LabelKind::Back: return step == StageStep::Canonical ? "B: z = -1" : "B";
    case LabelKind::Window: return spanish ? "ventana" : "window";
    }
    return "?";
}

// There is no bounds check: `kind` must be a real SegmentKind. The assertions beside kLegend
// guarantee that its number leads to its own row.
std::string_view legend_name(SegmentKind kind, Language language)
{
    const LegendRow& row = kLegend[static_cast<std::size_t>(kind)];
    return language == Language::Spanish ? row.spanish : row.english;
}

StageLegend stage_legend(Language language)
{
    StageLegend out{};
    // The kinds are numbered from 0 without gaps, as the assertion on kLegend proves, so every
    // entry of the result is filled and sits at its kind's number.
    for (int k = 0; k < kSegmentKindCount; ++k) {
        out[static_cast<std::size_t>(k)] = legend_name(static_cast<SegmentKind>(k), language);
    }
    return out;
}

std::string complete_status(std::size_t vertices, std::size_t edges)
{
    // Each count brings its own noun, so 1 and 12 give "Redibujado completo: 1 vértice, 12
    // aristas."
    return filled("Redibujado completo: %1, %2.", counted(static_cast<long long>(vertices), "vértice", "vértices"),
                  counted(static_cast<long long>(edges), "arista", "aristas"));
}

std::string stopped_status(std::string_view in_words, std::string_view message, std::string_view step)
{
    std::string out = filled("El último redibujado se detuvo por %1 (el mensaje «%2»).", in_words, message);
    // The step is a sentence of its own, added only when known, so that no bare "Paso: ." appears.
    if (!step.empty()) out += filled(" Paso: %1.", step);
    return out;
}

std::string stopped_before_drawing_status(std::string_view in_words, std::string_view message)
{
    return filled("El último redibujado se detuvo antes de dibujar, al leer los campos, por %1 (el mensaje «%2»).",
                  in_words, message);
}

std::string nothing_to_show() { return "nada que mostrar, el último redibujado no llegó a dibujar"; }

// The pattern ends the sentence, so `in_words` must come without a period, as failure_in_words
// gives kStageFailures' texts.
std::string cannot_draw_stage(std::string_view in_words) { return filled("No se puede dibujar esta etapa: %1.", in_words); }

const StagesControlTexts& stages_controls()
{
    // The texts are matched to the struct's fields by position alone. Swapping two strings would
    // compile and put the wrong caption on a control, so a new field needs its text at the same
    // place. Each "&" marks the next letter as the keyboard shortcut; the letters used here are
    // all different and should stay so.
    static const StagesControlTexts texts{
        "Etapas",
        "Mundo: modelo y cámara",
        "&Paso:",
        "Paso del proceso",
        "Números e&xactos",
        "Cada número con todas sus cifras; sin marcar, redondeado a cuatro decimales. El número exacto está "
        "siempre en la ayuda de su celda.",
        "Guardar &etapa...",
        "Guardar &traza...",
        "Arrastre o flechas para girar, rueda o +/- para acercar, doble clic o Inicio para volver a la vista "
        "inicial. Los campos de la cámara no cambian.",
        "Matrices, vértices y aristas del último redibujado",
        "&Reproducir",
        "&Detener",
        "Recorre todas las etapas, una tras otra, desde el mundo hasta la imagen del dispositivo.",
        "Sin a&nimación",
        "Pasa de una etapa a otra sin movimiento intermedio.",
        "Copiar como &LaTeX",
        "Copiar como &CSV (tabulado)",
        "Modo pre&sentación",
    };
    return texts;
}

const StageSideTexts& stage_side_dialog()
{
    // The range is part of the text, so it has to be edited if the accepted sizes change.
    static const StageSideTexts texts{"Tamaño de la etapa", "Lado de la imagen (de 16 a 4096 píxeles):"};
    return texts;
}

const SaveDialogTexts& save_dialog(SaveDialog dialog)
{
    // Each filter stands with the extension of its format, and the two must agree: "*.svg" with
    // "svg".
    static const SaveDialogTexts picture{
        "Guardar imagen", "imagen", {{{"Imagen PNG (*.png)", "png"}, {"Imagen SVG (*.svg)", "svg"}}}};
    if (dialog == SaveDialog::Picture) return picture;
    static const SaveDialogTexts stage{
        "Guardar etapa", "etapa", {{{"Imagen PNG (*.png)", "png"}, {"Imagen SVG (*.svg)", "svg"}}}};
    static const SaveDialogTexts trace{
        "Guardar traza", "traza", {{{"Traza JSON (*.json)", "json"}, {"Traza de texto (*.txt)", "txt"}}}};
    // Whatever is neither Picture nor Stage gets the trace's texts, so a new kind of dialog needs
    // a branch of its own before this line.
    return dialog == SaveDialog::Stage ? stage : trace;
}

const CameraDialogTexts& camera_dialogs()
{
    static const CameraDialogTexts texts{
        "Abrir cámara", "Guardar cámara", {"Cámaras (*.camera)", "Todos los archivos (*)"}, "camera"};
    return texts;
}

const CommandLineTexts& command_line()
{
    // Filled by position, like the other text tables. The last two texts end with a line break and
    // the others do not. The first one states the exit codes, which must stay those the program
    // returns.
    static const CommandLineTexts texts{
        "Visor de modelos 3D de alambre a través de la cámara sintética.\n"
        "Estado de salida: 0 al terminar, 1 si no hay pantalla para las ventanas, 2 si la línea de órdenes no se\n"
        "entiende.",
        "Muestra esta ayuda y termina.",
        "Muestra la versión y termina.",
        "ARCHIVO",
        "Un archivo de escena para abrir tras el arranque, un archivo de cámara (.camera) cuya cámara se toma, o un "
        "ejercicio (.exercise) que se abre como con «Abrir ejercicio...».",
        "Pruebe «mirador3d --help» para más información.\n",
        "mirador3d: no hay pantalla en la que abrir las ventanas (ni DISPLAY ni WAYLAND_DISPLAY llevan a una).\n",
    };
    return texts;
}

const CameraMenuTexts& camera_menus()
{
    static const CameraMenuTexts texts{"&Proyecciones clásicas", "&Editar", "&Deshacer", "&Rehacer"};
    return texts;
}

std::string opening_file(std::string_view name) { return filled("Abriendo %1...", name); }

std::string empty_model_warning() { return "el modelo no tiene vértices: no hay nada que dibujar"; }

std::string cancel_caption() { return "Cancelar"; }

std::string extra_operand(std::string_view operand) { return filled("sobra el argumento «%1»", operand); }

}  // namespace mirador::app

// ---- Exercises ----

namespace mirador::app {

namespace {

std::string points_number(double points, std::string_view separator)
{
    std::string text = shortest_chars(points);
    // shortest_chars writes a point; with "," as the separator 0.5 reads "0,5".
    if (separator != ".") replace_all(text, ".", separator);
    return text;
}

std::string points_of(double points, double of, std::string_view separator)
{
    // The noun agrees with the points possible, not with those won: "0.5 de 1 punto", but "1 de 2
    // puntos".
    return points_number(points, separator) + " de " + points_number(of, separator) + (of == 1 ? " punto" : " puntos");
}

// Several Spanish words may lead to one key, so both genders are accepted: "izquierdo" and
// "izquierda" both give "left".
struct WordRow {
    std::string_view spanish;
    std::string_view key;
};
// The words "Etapas" writes, and their everyday neighbours.
constexpr WordRow kAnswerWords[] = {
    {"dentro", "inside"},       {"recortada", "clipped"}, {"recortado", "clipped"}, {"rechazada", "rejected"},
    {"rechazado", "rejected"},  {"omitida", "skipped"},   {"omitido", "skipped"},   {"izquierdo", "left"},
    {"izquierda", "left"},      {"derecho", "right"},     {"derecha", "right"},     {"inferior", "bottom"},
    {"superior", "top"},        {"frontal", "front"},     {"delantero", "front"},   {"trasero", "back"},
    {"posterior", "back"},      {"ninguno", "none"},      {"ninguna", "none"},      {"perspectiva", "perspective"},
    {"paralela", "parallel"},   {"paralelo", "parallel"},
};
// The keys themselves are accepted as answers too. Every key of kAnswerWords is repeated here; one
// added there should be added here as well.
constexpr std::string_view kFileWords[] = {"inside", "clipped", "rejected", "skipped", "left", "right", "bottom",
                                           "top", "front", "back", "none", "perspective", "parallel"};

}  // namespace

const ExerciseTexts& exercise_texts()
{
    // Filled by position as well. The closing hint lists words the student may type, and each of
    // them has to be in kAnswerWords to be understood.
    static const ExerciseTexts texts{
        "Abrir &ejercicio...",
        "Abrir ejercicio",
        {"Ejercicios (*.exercise)", "Todos los archivos (*)"},
        "Ejercicio",
        "&Comprobar",
        "&Guardar respuestas...",
        "Guardar respuestas",
        {"Respuestas (*.answers)", "Todos los archivos (*)"},
        "answers",
        "Alumno",
        "Identificador del alumno (el que le dio el profesor):",
        "Respuesta",
        "Imagen que debe dibujar la cámara",
        "Los campos no muestran la cámara del ejercicio: búsquela usted.",
        "oculto",
        "Números separados por espacios; palabras: dentro, recortada, rechazada, omitida; izquierdo, derecho, "
        "inferior, superior, frontal, trasero, ninguno; perspectiva, paralela.",
    };
    return texts;
}

std::string question_heading(int number, double points, std::string_view decimal_separator)
{
    // Singular for exactly 1 point: "(1 punto)", but "(0.5 puntos)".
    return "Pregunta " + std::to_string(number) + " (" + points_number(points, decimal_separator) +
           (points == 1 ? " punto)" : " puntos)");
}

std::string student_line(std::string_view student) { return filled("Alumno: %1", student); }

std::string picture_size_line(int width, int height)
{
    return filled("Imagen de %1 × %2 píxeles", std::to_string(width), std::to_string(height));
}

// Says how many values an answer takes and in what order, so it must agree with what the check of
// the answers reads. Each inner switch is followed by a break, so an unknown stage or ask ends in
// the empty text instead of running into the next kind.
std::string answer_form(const exercise::Question& q)
{
    using exercise::EdgeAsk;
    using exercise::QuestionKind;
    using exercise::VertexStage;
    switch (q.kind) {
    case QuestionKind::Vertex:
        switch (q.stage) {
        case VertexStage::ViewReference: return "4 números: u v n w";
        case VertexStage::Normalized: return "4 números: x y z w";
        // Dividing by w leaves three coordinates, so w is no longer asked.
        case VertexStage::Divided: return "3 números: x/w y/w z/w";
        case VertexStage::Pixel: return "2 números: x y";
        }
        break;
    case QuestionKind::Matrix:
        // Rows and columns count from 1, and 0 means all of them: row 3 with column 2 asks for one
        // entry, row 3 with column 0 for the four of that row, and 0 with 0 for the whole matrix.
        if (q.row != 0 && q.column != 0) return "1 número";
        if (q.row != 0) return "4 números: la fila";
        return "16 números, fila a fila";
    case QuestionKind::Edge:
        switch (q.ask) {
        case EdgeAsk::Outcome: return "dentro, recortada, rechazada u omitida";
        case EdgeAsk::TEnter:
        case EdgeAsk::TLeave: return "1 número, o ninguno si la arista se omite";
        case EdgeAsk::Boundaries:
            return "la frontera de entrada y la de salida (izquierdo, derecho, inferior, superior, frontal, trasero o "
                   "ninguno); la que la rechaza, si se rechaza";
        case EdgeAsk::Pixels: return "4 números: x0 y0 x1 y1, o ninguno si no se dibuja";
        }
        break;
    case QuestionKind::Camera:
        // Four triples and six single values make 18 numbers, followed by one word for the
        // projection.
        return "VRP, VPN, VUP y PRP (x y z cada uno), F, B, u-min, u-max, v-min, v-max, y perspectiva o paralela";
    }
    return {};
}

std::string mark_text(bool right, bool answered, double points, double of, std::string_view why,
                      std::string_view decimal_separator)
{
    const std::string score = points_of(points, of, decimal_separator);
    // `right` is looked at first, then whether there was an answer; `why` is used for a wrong
    // answer only and is ignored in the other two cases.
    if (right) return "Bien: " + score;
    if (!answered) return "Sin respuesta: " + score;
    std::string text = "Mal: " + score;
    // The score has no period of its own, so one is put before the reason, which detail_line turns
    // into a sentence.
    if (!why.empty()) text += ". " + detail_line(why);
    return text;
}

std::string total_text(double points, double of, std::string_view decimal_separator)
{
    return "Total: " + points_of(points, of, decimal_separator);
}

std::string hidden_factor(std::string_view name)
{
    // Stands in the factor's place and keeps its name, so the student still sees which matrix the
    // step applies but none of its entries.
    return filled("%1 = (oculta: la pregunta el ejercicio abierto)", name);
}

std::string unreadable_answer(int number, std::string_view why)
{
    return "No se han guardado las respuestas: la de la pregunta " + std::to_string(number) + " no se lee (" +
           std::string(why) + ")";
}

// Compares bytes exactly: "Dentro" or " dentro" finds nothing, so case and spaces must be settled
// before the call. An unknown word gives an empty optional, distinct from "none", which is the key
// of a real answer.
std::optional<std::string_view> answer_word(std::string_view spanish)
{
    for (const WordRow& row : kAnswerWords) {
        if (row.spanish == spanish) return row.key;
    }
    for (const std::string_view key : kFileWords) {
        // Returns the table's view and not the equal argument: the table lasts as long as the
        // program, while the caller's text may not.
        if (key == spanish) return key;
    }
    return std::nullopt;
}

}  // namespace mirador::app
