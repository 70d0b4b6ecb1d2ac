// SPDX-License-Identifier: MIT
// The renderer's command line.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "view_settings/fields.h"
#include "view_settings/view_params.h"
#include "viewing/stages.h"

namespace mirador::render {

enum class Format { Lines, Svg, Png, Trace, Json };

// Which picture of the pipeline is drawn: the scene window's, the world with
// the camera, the canonical volume with the normalized model, or one step of
// the pipeline (Options::step).
enum class Stage { Device, World, Normalized, Step };

struct Options {
    enum class Action { Render, Help, Version } action = Action::Render;
    ViewParams camera;  // the viewport is left zero: it comes from the size
    std::optional<std::string> scene;
    bool fit = false;
    int width = 400;
    int height = 400;
    Format format = Format::Lines;
    Stage stage = Stage::Device;
    StageStep step = StageStep::Camera;      // for Stage::Step
    std::optional<StageView> observer;      // the stage's own starting view if empty
    bool exact = false;  // the trace's numbers as hexadecimal floats
    std::optional<std::string> output;
};

// A command line that cannot be understood; the message says why.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the arguments after the program name. Numbers are read as the control
// panel reads its fields, with "." as the separator; a bad number raises that
// reader's failure (ConversionError or an overflow), anything else a
// UsageError.
Options parse_options(const std::vector<std::string_view>& args);

extern const std::string_view kUsage;
extern const std::string_view kHelp;

}  // namespace mirador::render
