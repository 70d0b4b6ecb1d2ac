// SPDX-License-Identifier: MIT
#include "app/texts.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <new>
#include <string>

#include "core/failure.h"
#include "diagnosis/diagnosis.h"
#include "io/output_file.h"
#include "model/scene_reader.h"
#include "view_settings/text_to_number.h"

namespace mirador {
namespace {

// Checks the Spanish and English texts built for message boxes, detail lines, picture labels,
// legends and step captions. The tests mostly run tables of cases and compare whole strings, so a
// change of wording must be made here as well. Two loops go beyond fixed examples: one asks for a
// legend name for each segment kind, the other holds the step table's factor names to the formulas
// of the trace.
TEST(Texts, BoxMessagesSaySpanishWhatTheProgramsOwnTextsDoNot)
{
    // A null message or in_words means that text is not checked for the case. The failures are
    // held as exception_ptr so that one table can carry several exception types without losing the
    // type thrown.
    struct Case {
        const char* name;
        std::exception_ptr failure;
        const char* message;
        const char* in_words;
    };
    // Where both texts are given they differ at most in the case of the first letter, since
    // in_words is meant to stand inside a sentence. Details come through from the failure: edge 12
    // from its record, 0x0 from the English message. What libpng says is dropped.
    const Case cases[] = {
        {"memory", std::make_exception_ptr(std::bad_alloc()), "No hay memoria suficiente",
         "no hay memoria suficiente"},
        {"write", std::make_exception_ptr(io::WriteError("out/casa.png", ENOSPC)),
         "No se puede escribir out/casa.png: no queda espacio en el dispositivo",
         "no se puede escribir out/casa.png: no queda espacio en el dispositivo"},
        {"vertices", std::make_exception_ptr(SceneFileError(kTooManyVertices, "too many")),
         "El archivo de escena supera la capacidad de 100 vértices",
         "el archivo de escena supera la capacidad de 100 vértices"},
        {"missing vertex", std::make_exception_ptr(SceneFileError(kMissingVertex, "missing", {SceneRecord::Edge, 12, 14, 80, "13"})),
         "La arista 12 del archivo de escena nombra un vértice que no existe",
         "la arista 12 del archivo de escena nombra un vértice que no existe"},
        {"fault", std::make_exception_ptr(FloatFault(FaultKind::DivisionByZero)), nullptr, "una división por cero"},
        {"picture", std::make_exception_ptr(Failure("Cannot write a picture of 0x0 pixels as PNG")),
         "No se puede guardar como PNG una imagen de 0x0 píxeles", nullptr},
        {"png library", std::make_exception_ptr(Failure("Cannot write the PNG picture: libpng says so")),
         "No se puede escribir la imagen PNG", nullptr},
        {"stage not drawn", std::make_exception_ptr(Failure("the redraw ended before this step")),
         "el último redibujado terminó antes de este paso", "el último redibujado terminó antes de este paso"},
        {"stage not saved", std::make_exception_ptr(Failure("Cannot save a stage that cannot be drawn")),
         "No se puede guardar una etapa que no se puede dibujar", nullptr},
        {"no trace", std::make_exception_ptr(Failure("There is no trace to save")), "No hay ninguna traza que guardar",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // An exception_ptr gives access to its exception only by throwing it again; the object
            // caught as std::exception keeps its own type, by which the failures can be told
            // apart.
            std::rethrow_exception(c.failure);
        } catch (const std::exception& e) {
            if (c.message) {
                EXPECT_EQ(app::box_message(e), c.message);
            }
            if (c.in_words) {
                EXPECT_EQ(app::failure_in_words(e), c.in_words);
            }
        }
    }
    EXPECT_EQ(app::fault_in_words({"Overflow", FaultKind::Overflow, {}}), "un desbordamiento");
    // With no fault kind to translate, the text comes back as it stands, even in English.
    EXPECT_EQ(app::fault_in_words({"the redraw ended", std::nullopt, {}}), "the redraw ended");
    // A number with no text of its own falls back to showing the number.
    EXPECT_EQ(app::system_error_text(9999), "error del sistema 9999");
    EXPECT_EQ(app::counted(1, "arista", "aristas"), "1 arista");
    EXPECT_EQ(app::counted(0, "arista", "aristas"), "0 aristas");
}

// A scene file's name stands as given at the start of a detail line; any
// other line starts with a capital, but for a parameter's name.
TEST(Texts, DetailLinesKeepAFileNameAsGiven)
{
    struct Case {
        const char* hint;
        const char* file;
        const char* line;
    };
    // Each line gains a full stop. The last row opens with the same name as the first but passes
    // an empty file name: nothing then marks casa.scene as a name, so it becomes Casa.scene.
    const Case cases[] = {
        {"casa.scene, vértice 2, línea 3: 'x' no es un número", "casa.scene",
         "casa.scene, vértice 2, línea 3: 'x' no es un número."},
        {"el archivo es casa.scene", "casa.scene", "El archivo es casa.scene."},
        {"u-min es mayor que u-max", "casa.scene", "u-min es mayor que u-max."},
        {"casa.scene, línea 1: la lectura se detuvo", "", "Casa.scene, línea 1: la lectura se detuvo."},
    };
    for (const Case& c : cases) EXPECT_EQ(app::detail_line(c.hint, c.file), c.line) << c.hint;

    // As the diagnosis of a scene file that cannot be read gives them.
    DiagnosisContext context;
    context.language = Language::Spanish;
    context.scene_path = "casa.scene";
    const Diagnosis d =
        diagnose(SceneFileError(kInvalidNumericInput, "Invalid numeric input", {SceneRecord::Vertex, 2, 3, 9, "x"}), context);
    ASSERT_FALSE(d.hints.empty());
    // The loop checks only hints that open with the file name, so it would pass if there were
    // none; this flag makes sure there was at least one.
    bool named = false;
    for (const std::string& hint : d.hints) {
        const std::string line = app::detail_line(hint, "casa.scene");
        if (hint.starts_with("casa.scene")) {
            named = true;
            EXPECT_TRUE(line.starts_with("casa.scene, ")) << line;
        }
    }
    EXPECT_TRUE(named);
}

TEST(Texts, PictureLabelsInSpanishForTheFacesAndInEnglishForTheRenderer)
{
    using app::picture_label;
    const auto perspective = Projection::Perspective;
    const auto parallel = Projection::Parallel;
    EXPECT_EQ(picture_label(LabelKind::Prp, StageStep::Camera, perspective), "ojo (PRP)");
    EXPECT_EQ(picture_label(LabelKind::Prp, StageStep::Camera, perspective, Language::English), "PRP (eye)");
    EXPECT_EQ(picture_label(LabelKind::Prp, StageStep::Camera, parallel), "PRP");
    EXPECT_EQ(picture_label(LabelKind::Window, StageStep::Rotate, parallel), "ventana");
    EXPECT_EQ(picture_label(LabelKind::Window, StageStep::Rotate, parallel, Language::English), "window");
    EXPECT_EQ(picture_label(LabelKind::Front, StageStep::Canonical, parallel), "F: z = 0");
    EXPECT_EQ(picture_label(LabelKind::Back, StageStep::Scale, parallel, Language::English), "B");
    EXPECT_EQ(app::legend_name(SegmentKind::ClippedAway), "recortado");
    // The legend is indexed by the value of SegmentKind, so its order must follow the
    // enumeration's.
    EXPECT_EQ(app::stage_legend(Language::English)[static_cast<std::size_t>(SegmentKind::Model)],
              "model (kept by clipping)");
    // Casts each number from 0 up to the count, which relies on the kinds being numbered without
    // gaps; a kind with an empty name in either language fails here.
    for (int k = 0; k < kSegmentKindCount; ++k) {
        EXPECT_FALSE(app::legend_name(static_cast<SegmentKind>(k)).empty());
        EXPECT_FALSE(app::legend_name(static_cast<SegmentKind>(k), Language::English).empty());
    }
}

// Each step's caption names its factor as the trace names its matrix.
TEST(Texts, StepCaptionsNameTheFactorAsTheTraceDoes)
{
    // step is empty for the device picture, which comes after the last step.
    struct Case {
        int position;
        std::optional<StageStep> step;
        Projection projection;
        const char* caption;
    };
    const auto P = Projection::Perspective;
    // Positions count from 0 and captions from 1: position 3 of 8 reads "Paso 4 de 8". Positions 3
    // and 5 come twice because their captions differ with the projection: position 3 names T(-PRP)
    // in perspective and T(-CW, -F) in parallel.
    const Case cases[] = {
        {0, StageStep::Camera, P, "Paso 1 de 8: el mundo: el modelo, la cámara y los ejes x, y, z"},
        {1, StageStep::TranslateVrp, P, "Paso 2 de 8: tras T(-VRP), traslación de VRP al origen"},
        {3, StageStep::TranslatePrp, P, "Paso 4 de 8: tras T(-PRP), traslación del PRP al origen (perspectiva)"},
        {3, StageStep::TranslateWindow, Projection::Parallel,
         "Paso 4 de 8: tras T(-CW, -F), traslación del centro de la ventana y de F al origen (paralela)"},
        {5, StageStep::Scale, P, "Paso 6 de 8: tras S, escala al volumen canónico: el volumen canónico de perspectiva"},
        {5, StageStep::Scale, Projection::Parallel,
         "Paso 6 de 8: tras S, escala al volumen canónico: el volumen canónico paralelo"},
        {6, StageStep::Canonical, P,
         "Paso 7 de 8: tras Mpp, de volumen en perspectiva a volumen paralelo: el volumen canónico paralelo que usa el "
         "recorte"},
        {7, std::nullopt, P, "Paso 8 de 8: la ventana de dispositivo: los píxeles, con la fila contada hacia abajo"},
    };
    for (const Case& c : cases) EXPECT_EQ(app::step_caption(c.position, 8, c.step, c.projection), c.caption);
    for (const StageStepRow& row : kStageSteps) {
        // Rows without a matrix have no formula to agree with, so they are passed over.
        if (row.matrix) {
            EXPECT_EQ(row.factor(), step_row(*row.matrix).formula) << row.key;
        }
    }
}

}  // namespace
}  // namespace mirador
