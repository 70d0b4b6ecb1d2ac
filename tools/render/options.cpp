// SPDX-License-Identifier: MIT
#include "render/options.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cmath>
#include <iterator>
#include <span>
#include <utility>

#include "view_settings/text_to_number.h"

namespace mirador::render {

const std::string_view kUsage = "Usage: mirador3d-render [OPTION]... [SCENE]\n";

// Every line fits 80 columns.
const std::string_view kHelp =
    "Usage: mirador3d-render [OPTION]... [SCENE]\n"
    "Draw a wireframe model through the synthetic camera, as the Mirador 3D viewer\n"
    "draws it. SCENE is a scene file to draw instead of the built-in house, as\n"
    "--scene gives it.\n"
    "\n"
    "Camera (numbers use \".\" as the decimal separator; defaults in brackets):\n"
    "      --vrp X Y Z          view reference point [16 0 54]\n"
    "      --vpn X Y Z          view-plane normal [1 0 1]\n"
    "      --vup X Y Z          view-up vector [0 1 0]\n"
    "      --prp X Y Z          projection reference point, in view coordinates\n"
    "                           [0 25 28.28]\n"
    "      --window UMIN UMAX VMIN VMAX\n"
    "                           window on the view plane [-20 20 -5 35]\n"
    "      --front F            front clipping plane [1]\n"
    "      --back B             back clipping plane [-29]\n"
    "      --parallel           parallel projection\n"
    "      --perspective        perspective projection [the default]\n"
    "      --camera FILE        take the camera from a camera file (- reads it from\n"
    "                           standard input); camera options after it override\n"
    "                           its values\n"
    "      --save-camera FILE   write the camera in effect (after --fit) to FILE as\n"
    "                           a camera file; - is standard output\n"
    "\n"
    "Model:\n"
    "      --scene FILE         draw the model of a scene file instead of the\n"
    "                           built-in house; - reads it from standard input\n"
    "      --fit                fit the camera to the scene file's model and write\n"
    "                           the fitted parameters to standard error\n"
    "\n"
    "Output:\n"
    "      --size WxH           picture size in pixels, each side 1 to 16384\n"
    "                           [400x400]\n"
    "      --format FORMAT      lines (one line \"N X0 Y0 X1 Y1\" per drawn edge),\n"
    "                           svg, png, trace (the trace of the redraw as text)\n"
    "                           or json (the trace as JSON) [the output file's\n"
    "                           extension: .png, .svg, .json; else lines]\n"
    "      --stage STAGE        device (the picture), world (the world with the\n"
    "                           camera) or normalized (the canonical volume with\n"
    "                           the normalized model) [device]; or step by step,\n"
    "                           labelled, each after one more factor:\n"
    "                           camera            the world, its axes, the camera\n"
    "                           translate-vrp     after T(-VRP)\n"
    "                           rotate            after R: view reference coords\n"
    "                           translate-prp     after T(-PRP) (perspective)\n"
    "                           shear             after SH\n"
    "                           translate-window  after T(-CW, -F) (parallel)\n"
    "                           scale             after S: the canonical\n"
    "                                             perspective frustum, or the\n"
    "                                             canonical parallel volume\n"
    "                           canonical         after Mpp: the canonical\n"
    "                                             parallel volume\n"
    "      --observer AZIMUTH ELEVATION ZOOM\n"
    "                           where a stage picture is seen from: degrees around\n"
    "                           the world's y axis and above its x-z plane (-89 to\n"
    "                           89), and a zoom from 0.001 to 1000 [world -55 45 1,\n"
    "                           normalized 30 25 1, the steps -35 30 1]\n"
    "      --exact              write the trace's numbers as hexadecimal floats\n"
    "  -o, --output FILE        write to FILE instead of standard output (- is\n"
    "                           standard output); FILE is replaced only once the\n"
    "                           whole output is written, and left as it was on any\n"
    "                           failure; PNG bytes never go to a terminal\n"
    "  -h, --help               show this help and exit\n"
    "  -V, --version            show the version and exit\n"
    "\n"
    "Exit status: 0 on success, 1 if the model or the camera could not be read or\n"
    "drawn or the output could not be written, 2 on a usage error.\n";

namespace {

constexpr int kMaxSide = 16384;

int parse_side(std::string_view text)
{
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty() || text[0] == '+' ||
        value < 1 || value > kMaxSide) {
        return 0;
    }
    return value;
}

// The words of an option with a fixed set of values.
template <typename Value>
struct Choice {
    std::string_view word;
    Value value;
};

constexpr Choice<Format> kFormats[] = {
    {"lines", Format::Lines}, {"svg", Format::Svg},   {"png", Format::Png},
    {"trace", Format::Trace}, {"json", Format::Json},
};

// A stage, and for Stage::Step its step, named as the core's step table
// names it.
using StageChoice = std::pair<Stage, StageStep>;
constexpr auto kStages = [] {
    std::array<Choice<StageChoice>, 3 + kStageSteps.size()> out{{
        {"device", {Stage::Device, StageStep::Camera}},
        {"world", {Stage::World, StageStep::Camera}},
        {"normalized", {Stage::Normalized, StageStep::Camera}},
    }};
    for (std::size_t i = 0; i < kStageSteps.size(); ++i) out[3 + i] = {kStageSteps[i].key, {Stage::Step, kStageSteps[i].step}};
    return out;
}();

// The formats an output file's extension implies when --format is not given.
constexpr Choice<Format> kExtensions[] = {
    {".png", Format::Png}, {".svg", Format::Svg}, {".json", Format::Json}};

template <typename Choices>
auto choose(const Choices& choices, std::string_view what, std::string_view word)
{
    const std::size_t N = std::size(choices);
    for (const auto& choice : choices) {
        if (choice.word == word) return choice.value;
    }
    std::string words;
    for (std::size_t i = 0; i < N; ++i) {
        words += i == 0 ? "" : i + 1 == N ? " or " : ", ";
        words += choices[i].word;
    }
    throw UsageError("invalid " + std::string(what) + " '" + std::string(word) + "': give " + words);
}

bool ends_with_ignoring_case(std::string_view text, std::string_view tail)
{
    return text.size() >= tail.size() &&
           std::equal(tail.begin(), tail.end(), text.end() - static_cast<std::ptrdiff_t>(tail.size()),
                      [](char a, char b) {
                          return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
                      });
}

// What a parse keeps besides the options themselves.
struct Parse {
    Options& o;
    const CameraReader& read_camera;
    std::optional<Format> format;  // as --format gave it
    std::string name;              // the option being applied, as the user wrote it
    bool camera_from_input = false;
};

using Values = std::span<const std::string_view>;

// Reads `values` into the fields that the option being applied sets (the
// field table's), in the order it takes them. A value that is not a number,
// or beyond a double, names its field for the diagnosis.
void set_fields(Parse& p, Values values)
{
    const OptionFields fields = option_fields(p.name);
    assert(static_cast<std::size_t>(fields.count) == values.size());
    for (int k = 0; k < fields.count; ++k) {
        const int edit = fields.edits[static_cast<std::size_t>(k)];
        try {
            field_descriptor(edit).value(p.o.camera) = text_to_number(values[static_cast<std::size_t>(k)], ".");
        } catch (ConversionError& bad) {
            bad.set_field(edit);
            throw;
        } catch (FloatFault& fault) {
            fault.set_step(FaultStep::FieldValue);
            fault.set_number(edit);
            throw;
        }
    }
}

std::string non_empty_name(const Parse& p, std::string_view value)
{
    if (value.empty()) {
        throw UsageError("invalid " + p.name.substr(2) + " '': give a file name, or - for " +
                         (p.name == "--save-camera" || p.name == "--output" || p.name == "-o"
                              ? "standard output"
                              : "standard input"));
    }
    return std::string(value);
}

// One option: its long name, its short letter (0 for none), how many values
// it takes, and what it does with them.
struct OptionEntry {
    std::string_view name;
    char letter;
    std::size_t values;
    void (*apply)(Parse&, Values);
};

constexpr OptionEntry kOptionTable[] = {
    {"help", 'h', 0, [](Parse& p, Values) { p.o.action = Options::Action::Help; }},
    {"version", 'V', 0, [](Parse& p, Values) { p.o.action = Options::Action::Version; }},
    // The camera's options: the field table says which fields each sets and
    // in which order (--window: u-min, u-max, v-min, v-max).
    {"vrp", 0, 3, set_fields},
    {"vpn", 0, 3, set_fields},
    {"vup", 0, 3, set_fields},
    {"prp", 0, 3, set_fields},
    {"window", 0, 4, set_fields},
    {"front", 0, 1, set_fields},
    {"back", 0, 1, set_fields},
    {"parallel", 0, 0, [](Parse& p, Values) { p.o.camera.projection = Projection::Parallel; }},
    {"perspective", 0, 0,
     [](Parse& p, Values) { p.o.camera.projection = Projection::Perspective; }},
    {"camera", 0, 1,
     [](Parse& p, Values v) {
         p.camera_from_input = p.camera_from_input || v[0] == "-";
         const CameraFile camera = p.read_camera(non_empty_name(p, v[0]));
         p.o.camera = camera_params(camera, {});
     }},
    {"save-camera", 0, 1, [](Parse& p, Values v) { p.o.camera_output = non_empty_name(p, v[0]); }},
    {"scene", 0, 1, [](Parse& p, Values v) { p.o.scene = non_empty_name(p, v[0]); }},
    {"fit", 0, 0, [](Parse& p, Values) { p.o.fit = true; }},
    {"size", 0, 1,
     [](Parse& p, Values v) {
         const std::string_view size = v[0];
         const std::size_t x = size.find('x');
         p.o.width = x == std::string_view::npos ? 0 : parse_side(size.substr(0, x));
         p.o.height = x == std::string_view::npos ? 0 : parse_side(size.substr(x + 1));
         if (p.o.width == 0 || p.o.height == 0) {
             throw UsageError("invalid size '" + std::string(size) +
                              "': give WxH with each side from 1 to 16384");
         }
     }},
    {"format", 0, 1, [](Parse& p, Values v) { p.format = choose(kFormats, "format", v[0]); }},
    {"stage", 0, 1,
     [](Parse& p, Values v) {
         const StageChoice stage = choose(kStages, "stage", v[0]);
         p.o.stage = stage.first;
         p.o.step = stage.second;
     }},
    {"observer", 0, 3,
     [](Parse& p, Values v) {
         StageView view;
         double* const targets[] = {&view.azimuth, &view.elevation, &view.zoom};
         for (std::size_t k = 0; k < 3; ++k) *targets[k] = text_to_number(v[k], ".");
         if (!std::isfinite(view.azimuth) || !(view.elevation >= -89 && view.elevation <= 89) ||
             !(view.zoom >= 1e-3 && view.zoom <= 1e3)) {
             throw UsageError("invalid observer: give an azimuth, an elevation from -89 to 89 and a zoom "
                              "from 0.001 to 1000");
         }
         p.o.observer = view;
     }},
    {"exact", 0, 0, [](Parse& p, Values) { p.o.exact = true; }},
    {"output", 'o', 1,
     [](Parse& p, Values v) {
         if (v[0].empty()) throw UsageError("invalid output '': give a file name, or - for standard output");
         p.o.output = std::string(v[0]);
     }},
};

// "--" and a letter: the next option, never a value (a value may start with
// "-": a negative number).
bool looks_like_long_option(std::string_view arg)
{
    return arg.size() > 2 && arg.starts_with("--") &&
           ((arg[2] >= 'a' && arg[2] <= 'z') || (arg[2] >= 'A' && arg[2] <= 'Z'));
}

const OptionEntry* find_long(std::string_view name)
{
    for (const OptionEntry& entry : kOptionTable) {
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

const OptionEntry* find_short(char letter)
{
    for (const OptionEntry& entry : kOptionTable) {
        if (entry.letter != 0 && entry.letter == letter) return &entry;
    }
    return nullptr;
}

std::string needs(std::string_view option, std::size_t count)
{
    return "option '" + std::string(option) + "' needs " + std::to_string(count) +
           (count == 1 ? " value" : " values");
}

// The checks that concern several options, once all are read.
void finish(Parse& p, const std::vector<std::string_view>& operands)
{
    Options& o = p.o;
    if (operands.size() > 1) throw UsageError("extra operand '" + std::string(operands[1]) + "'");
    if (!operands.empty()) {
        if (o.scene) throw UsageError("two scene files: give SCENE or --scene, not both");
        if (operands[0].empty()) throw UsageError("invalid scene '': give a file name, or - for standard input");
        o.scene = std::string(operands[0]);
    }
    if (p.format) {
        o.format = *p.format;
    } else if (o.output) {
        for (const auto& [extension, format] : kExtensions) {
            if (ends_with_ignoring_case(*o.output, extension)) o.format = format;
        }
    }
    if (o.fit && !o.scene) throw UsageError("--fit needs --scene");
    if (p.camera_from_input && o.scene == "-") {
        throw UsageError("the scene and the camera cannot both come from standard input");
    }
    if (o.exact && o.format != Format::Trace) throw UsageError("--exact needs --format trace");
    if (o.observer && o.stage == Stage::Device) throw UsageError("--observer needs --stage");
    if (o.camera_output) {
        const std::string& camera = *o.camera_output;
        if (camera == "-" && o.output.value_or("-") == "-") {
            throw UsageError("--save-camera - needs --output FILE for the picture");
        }
        if (o.output && camera == *o.output) {
            throw UsageError("--save-camera and --output name the same file");
        }
    }
}

}  // namespace

CameraFile read_camera_argument(const std::string& path)
{
    return path == "-" ? read_camera_descriptor(STDIN_FILENO, "standard input")
                       : read_camera_file(path, NamedPipes::Read);
}

Options parse_options(const std::vector<std::string_view>& args, const CameraReader& read_camera)
{
    Options options;
    options.camera = initial_field_params({});  // the viewer's first drawing
    Parse p{options, read_camera, std::nullopt, {}};
    std::vector<std::string_view> operands;

    std::size_t i = 0;
    while (i < args.size()) {
        const std::string_view arg = args[i++];
        const OptionEntry* entry = nullptr;
        std::optional<std::string_view> attached;  // "--name=VALUE", "-oVALUE"
        if (arg == "--") {
            operands.insert(operands.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
            break;
        } else if (arg.starts_with("--")) {
            const std::size_t equals = arg.find('=');
            const std::string_view name = arg.substr(2, equals == std::string_view::npos ? arg.npos : equals - 2);
            entry = find_long(name);
            if (entry == nullptr) throw UsageError("unknown argument '" + std::string(arg) + "'");
            p.name = "--" + std::string(name);
            if (equals != std::string_view::npos) {
                if (entry->values != 1) {
                    throw UsageError("option '" + p.name + "' takes " +
                                     (entry->values == 0 ? std::string("no value")
                                                        : std::to_string(entry->values) +
                                                              " values after it, not '='"));
                }
                attached = arg.substr(equals + 1);
            }
        } else if (arg.size() >= 2 && arg[0] == '-' && find_short(arg[1]) != nullptr) {
            entry = find_short(arg[1]);
            p.name = std::string(arg.substr(0, 2));
            if (arg.size() > 2) {
                if (entry->values == 0) throw UsageError("unknown argument '" + std::string(arg) + "'");
                attached = arg.substr(2);
            }
        } else if (arg.size() >= 2 && arg[0] == '-') {
            throw UsageError("unknown argument '" + std::string(arg) + "'");
        } else {
            operands.push_back(arg);  // a scene file, or "-"
            continue;
        }

        std::vector<std::string_view> values;
        if (attached) {
            values.push_back(*attached);
        } else {
            const bool too_few =
                args.size() - i < entry->values ||
                std::any_of(args.begin() + static_cast<std::ptrdiff_t>(i),
                            args.begin() + static_cast<std::ptrdiff_t>(i + entry->values),
                            looks_like_long_option);
            if (too_few) throw UsageError(needs(p.name, entry->values));
            values.assign(args.begin() + static_cast<std::ptrdiff_t>(i),
                          args.begin() + static_cast<std::ptrdiff_t>(i + entry->values));
            i += entry->values;
        }
        entry->apply(p, values);
        if (options.action != Options::Action::Render) return options;
    }
    finish(p, operands);
    return options;
}

}  // namespace mirador::render
