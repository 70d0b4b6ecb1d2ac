// SPDX-License-Identifier: MIT
// The renderer's command line.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/language.h"
#include "view_settings/camera_file.h"
#include "view_settings/camera_moves.h"
#include "view_settings/fields.h"
#include "view_settings/presets.h"
#include "view_settings/view_params.h"
#include "viewing/stages.h"

namespace mirador::render {

enum class Format { Lines, Svg, Png, Trace, Json };

// Which picture of the pipeline is drawn: the scene window's, the world with
// the camera, the canonical volume with the normalized model, or one step of
// the pipeline (Options::step).
enum class Stage { Device, World, Normalized, Step };

// What the camera options after the last --camera set, to be put over the
// camera file once it is read: each field's value in their order, and the
// projection.
struct CameraEdits {
    std::vector<std::pair<int, double>> fields;  // edit number, value
    std::optional<Projection> projection;
};

// A move of the camera in effect: --preset, --orbit or --zoom.
struct ZoomBy {
    double factor = 1;
    friend bool operator==(const ZoomBy&, const ZoomBy&) = default;
};
using CameraMove = std::variant<Preset, OrbitAngles, ZoomBy>;

struct Options {
    enum class Action { Render, Help, Version } action = Action::Render;
    // The camera of the options alone: the start-up camera (over which the
    // camera file goes, if there is one) with the camera options applied.
    // The viewport is left zero: it comes from the size.
    ViewParams camera;
    // The last --camera, read only once every option is understood
    // (camera_in_effect), and the camera options after it.
    std::optional<std::string> camera_file;
    CameraEdits camera_edits;
    std::optional<std::string> scene;
    bool fit = false;
    // The moves, in the order given, made once the camera file is read, the
    // camera options are applied and the camera is fitted.
    std::vector<CameraMove> moves;
    int width = 400;
    int height = 400;
    // --format's, else the output file's extension's (.png, .svg, .json),
    // else lines.
    Format format = Format::Lines;
    Stage stage = Stage::Device;
    StageStep step = StageStep::Camera;      // for Stage::Step
    std::optional<StageView> observer;      // the stage's own starting view if empty
    bool fit_step = false;                  // the step's own observer, not the steady one
    bool no_labels = false;                 // a step picture's lines alone
    Language language = Language::English;  // of the texts inside pictures
    bool exact = false;  // the trace's numbers as hexadecimal floats
    std::optional<std::string> output;
    std::optional<std::string> camera_output;  // --save-camera FILE
    // --batch FILE: the jobs, one a line (batch.h), instead of one run.
    std::optional<std::string> batch;
};

// A command line that cannot be understood; the message says why.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the camera file that --camera names ("-" standard input).
using CameraReader = std::function<CameraFile(const std::string& path)>;

// The camera file at `path` as the renderer reads it: a named pipe too, "-"
// standard input. Throws CameraFileError.
CameraFile read_camera_argument(const std::string& path);

// Reads the arguments after the program name, in the forms getopt_long
// reads: "--name VALUE", "--name=VALUE" for an option of one value, a long
// name cut to any beginning that only it has ("--form=json", "--outp x"),
// "-o FILE", "-oFILE", short options grouped ("-hV", "-ho-"), and "--",
// after which every argument is an operand (the one operand is the scene
// file). An option's values are the next arguments, a negative number among
// them, but never one that starts "--" and a letter. Options act in order, so that the camera
// options after --camera override its values and a later option wins over
// an earlier one. Numbers are read as the control panel reads its fields,
// with "." as the separator; a bad number raises that reader's failure
// (ConversionError or an overflow), anything else a UsageError. No file is
// read or written: the camera file waits for camera_in_effect.
Options parse_options(const std::vector<std::string_view>& args);

// The camera the options ask for: Options::camera, or the camera file read
// with `read_camera` and the camera options after it. Throws what
// `read_camera` throws.
ViewParams camera_in_effect(const Options& options, const CameraReader& read_camera = read_camera_argument);

// The bash completion of the renderer, made from the option table: every
// option, the --name= form of each that takes one value, the formats, the
// stages and the presets, and file names where an option takes a file.
std::string bash_completion_script();

extern const std::string_view kUsage;
extern const std::string_view kHelp;

}  // namespace mirador::render
