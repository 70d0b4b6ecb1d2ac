// SPDX-License-Identifier: MIT
// What a failure means, in plain words: from the step where a fault arose
// (fault_site.h), the parameters and the model, or from the position where a
// scene file stopped, short texts that name the parameters, fields, vertices,
// edges or records concerned and their values.
//
// A diagnosis states only what its inputs show: where no rule of the table in
// diagnosis.cpp applies, it is empty. It never changes or repeats the
// failure's message, and it runs none of the pipeline in any other way than
// the pipeline itself does.
//
// Numbers are written in their shortest form that reads back as the same
// double ("28.28", "1e-300", "-0"), with the language's decimal separator: the
// one decimal of the fields' fitted texts would show 20.01 and 20.04 both as
// 20.0 and call them equal. When that separator is ",", the members of a
// vector are set apart by "; " instead of ", ". File names and the texts of a
// scene file or a field are quoted as every message prints them
// (printable, in core/printable.h: control bytes and bytes outside UTF-8 as
// \xhh).
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include <array>

#include "core/language.h"
#include "model/wire_model.h"
#include "view_settings/view_params.h"
#include "viewing/clipper.h"
#include "viewing/trace.h"

namespace mirador {

// What a diagnosis may read besides the failure itself. Each pointer may be
// null when the failing command had no such input.
struct DiagnosisContext {
    // Spanish for the viewer, English for the renderer; each also names the
    // fields in its own terms (field_name: "PRP z" or "--prp Z").
    Language language = Language::English;
    std::string_view decimal_separator = ".";  // of the numbers the user types
    const ViewParams* params = nullptr;        // of the command that failed
    const WireModel* model = nullptr;          // the model it drew
    std::string_view scene_path;               // the scene file it opened, if any
    std::int32_t client_height = 0;            // of the surface it drew on
};

struct Diagnosis {
    std::vector<std::string> hints;  // one sentence each, without a full stop
    std::vector<int> fields;         // the fields the hints name, by edit number
    [[nodiscard]] bool empty() const noexcept { return hints.empty(); }
};

// The diagnosis of `failure` (a FloatFault, ConversionError, SceneFileError
// or anything else, which has none). Never throws but for lack of memory.
[[nodiscard]] Diagnosis diagnose(const std::exception& failure, const DiagnosisContext& context);

// What a drawing did with the model's edges: how many it drew, whole or
// clipped, and how many each plane of the view volume rejected (indexed by
// Boundary; None for the test that needs no plane).
struct EdgeTally {
    int drawn = 0;
    std::array<int, 7> rejected_by{};
    void count(const EdgeOutcome& edge);
};
[[nodiscard]] EdgeTally tally_edges(const Trace& trace);

// The warnings of a drawing that raised no fault: a camera that computes but
// is most likely a mistake (the front plane behind the eye, F behind B, the
// eye behind the view plane, a window that the model misses, every edge
// rejected). They change nothing of the drawing. The texts and fields are
// those of a diagnosis; `context.params` is the camera drawn (none: no
// warnings).
[[nodiscard]] Diagnosis warn(const DiagnosisContext& context, const EdgeTally& edges);

// `hint` as a sentence of its own, as the viewer's error box shows it: the
// first letter in capitals unless the hint starts with a parameter's name
// such as "u-min", and a full stop at the end.
[[nodiscard]] std::string as_sentence(std::string_view hint);

// The shortest text that reads back as `value`, with `decimal_separator`.
[[nodiscard]] std::string shortest_number(double value, std::string_view decimal_separator);

}  // namespace mirador
