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
    "                           its values, and it overrides those before it\n"
    "      --save-camera FILE   write the camera in effect (after --fit and the\n"
    "                           moves) to FILE as a camera file, once the picture\n"
    "                           is drawn; - is standard output\n"
    "\n"
    "Camera moves (made after --camera, the camera options and --fit, in the order\n"
    "given, so that a script can draw the frames of an animation):\n"
    "      --preset PRESET      a classic projection fitted to the model: front,\n"
    "                           top, side (multiview), isometric, dimetric,\n"
    "                           trimetric (axonometric), cavalier, cabinet\n"
    "                           (oblique), one-point, two-point or three-point\n"
    "                           (perspective)\n"
    "      --orbit AZIMUTH ELEVATION\n"
    "                           turn the camera about the centre of the model's\n"
    "                           box: ELEVATION degrees up towards VUP (-180 to\n"
    "                           180; it stops 1 degree short of VUP), then\n"
    "                           AZIMUTH degrees about VUP, the viewer going to its\n"
    "                           right (-360 to 360)\n"
    "      --zoom FACTOR        scale the window about its centre by 1/FACTOR (a\n"
    "                           number above 0): above 1 the picture grows\n"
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
    "                           the world's y axis (-360 to 360) and above its x-z\n"
    "                           plane (-89 to 89), and a zoom from 0.001 to 1000\n"
    "                           [world -55 45 1, normalized 30 25 1, the steps\n"
    "                           -35 30 1]; a step is seen as every step of its\n"
    "                           scale (those before S, or S and Mpp), so that its\n"
    "                           axes stand still and the factor moves the rest\n"
    "      --fit-step           fit a step picture's observer to that step alone\n"
    "      --no-labels          draw a step picture's lines alone, without its\n"
    "                           labels and legend (SVG and PNG)\n"
    "      --language LANG      texts inside pictures (labels, legend): en or es\n"
    "                           [en]\n"
    "      --exact              write the trace's numbers as hexadecimal floats\n"
    "      --batch FILE         run the jobs of FILE (- standard input), one JSON\n"
    "                           object of options a line, such as {\"scene\":\n"
    "                           \"a.scene\", \"fit\": true, \"output\": \"a.png\"}; each\n"
    "                           output is written as a single run writes it, and a\n"
    "                           result line for each job goes to standard output\n"
    "  -o, --output FILE        write to FILE instead of standard output (- is\n"
    "                           standard output); FILE is replaced only once the\n"
    "                           whole output is written, and left as it was on any\n"
    "                           failure; PNG bytes never go to a terminal. A file\n"
    "                           of several names (or that only its writer's folder\n"
    "                           or owner keeps from being replaced) is written over\n"
    "                           in place once the whole output and its space are\n"
    "                           ready: only a SIGKILL or a power cut during that\n"
    "                           overwrite can leave it part new, part old, where\n"
    "                           the shell's > would leave it cut short\n"
    "  -h, --help               show this help and exit\n"
    "  -V, --version            show the version and exit\n"
    "\n"
    "Options may be cut to any beginning that only they have (--form=json), and\n"
    "short options grouped (-hV).\n"
    "\n"
    "Exit status: 0 on success, 1 if the model or the camera could not be read or\n"
    "drawn or the output could not be written (with --batch: if any job failed),\n"
    "2 on a usage error (an unknown option, a missing or invalid value, options\n"
    "that do not go together).\n";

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

// The classic projections, by the core's keys.
constexpr auto kPresetChoices = [] {
    std::array<Choice<Preset>, kPresets.size()> out{};
    for (std::size_t i = 0; i < kPresets.size(); ++i) out[i] = {kPresets[i].key, kPresets[i].preset};
    return out;
}();
constexpr Choice<Language> kLanguages[] = {{"en", Language::English}, {"es", Language::Spanish}};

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
    std::optional<Format> format;  // as --format gave it
    std::string name;              // the option being applied, by its whole name
    bool camera_from_input = false;
    int applied = 0;               // options applied so far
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
            const double value = text_to_number(values[static_cast<std::size_t>(k)], ".");
            field_descriptor(edit).value(p.o.camera) = value;
            p.o.camera_edits.fields.emplace_back(edit, value);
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

void set_projection(Parse& p, Projection projection)
{
    p.o.camera.projection = projection;
    p.o.camera_edits.projection = projection;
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
// What the shell offers for an option's value (bash_completion_script).
enum class Completion { None, Format, Stage, Preset, Language, Size, SceneFile, CameraFile, AnyFile };

struct OptionEntry {
    std::string_view name;
    char letter;
    std::size_t values;
    void (*apply)(Parse&, Values);
    Completion completion = Completion::None;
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
    {"parallel", 0, 0, [](Parse& p, Values) { set_projection(p, Projection::Parallel); }},
    {"perspective", 0, 0, [](Parse& p, Values) { set_projection(p, Projection::Perspective); }},
    {"camera", 0, 1,
     [](Parse& p, Values v) {
         // Standard input holds one camera: a second "-" would read nothing.
         if (v[0] == "-" && p.camera_from_input) {
             throw UsageError("--camera - given twice: standard input holds one camera");
         }
         p.camera_from_input = p.camera_from_input || v[0] == "-";
         // The file replaces every value given before it.
         p.o.camera_file = non_empty_name(p, v[0]);
         p.o.camera = initial_field_params({});
         p.o.camera_edits = {};
     },
     Completion::CameraFile},
    // The moves, made in their order once the camera is in effect.
    {"preset", 0, 1, [](Parse& p, Values v) { p.o.moves.emplace_back(choose(kPresetChoices, "preset", v[0])); },
     Completion::Preset},
    {"orbit", 0, 2,
     [](Parse& p, Values v) {
         const OrbitAngles angles{text_to_number(v[0], "."), text_to_number(v[1], ".")};
         if (!(angles.azimuth_degrees >= -360 && angles.azimuth_degrees <= 360) ||
             !(angles.elevation_degrees >= -180 && angles.elevation_degrees <= 180)) {
             throw UsageError("invalid orbit: give an azimuth from -360 to 360 and an elevation from -180 to "
                              "180, in degrees");
         }
         p.o.moves.emplace_back(angles);
     }},
    {"zoom", 0, 1,
     [](Parse& p, Values v) {
         const double factor = text_to_number(v[0], ".");
         if (!(factor > 0)) throw UsageError("invalid zoom '" + std::string(v[0]) + "': give a factor above 0");
         p.o.moves.emplace_back(ZoomBy{factor});
     }},
    {"save-camera", 0, 1, [](Parse& p, Values v) { p.o.camera_output = non_empty_name(p, v[0]); },
     Completion::AnyFile},
    {"scene", 0, 1, [](Parse& p, Values v) { p.o.scene = non_empty_name(p, v[0]); }, Completion::SceneFile},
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
     },
     Completion::Size},
    {"format", 0, 1, [](Parse& p, Values v) { p.format = choose(kFormats, "format", v[0]); }, Completion::Format},
    {"stage", 0, 1,
     [](Parse& p, Values v) {
         const StageChoice stage = choose(kStages, "stage", v[0]);
         p.o.stage = stage.first;
         p.o.step = stage.second;
     },
     Completion::Stage},
    {"observer", 0, 3,
     [](Parse& p, Values v) {
         StageView view;
         double* const targets[] = {&view.azimuth, &view.elevation, &view.zoom};
         for (std::size_t k = 0; k < 3; ++k) *targets[k] = text_to_number(v[k], ".");
         if (!(view.azimuth >= -360 && view.azimuth <= 360) || !(view.elevation >= -89 && view.elevation <= 89) ||
             !(view.zoom >= 1e-3 && view.zoom <= 1e3)) {
             throw UsageError("invalid observer: give an azimuth from -360 to 360, an elevation from -89 to 89 "
                              "and a zoom from 0.001 to 1000");
         }
         p.o.observer = view;
     }},
    {"fit-step", 0, 0, [](Parse& p, Values) { p.o.fit_step = true; }},
    {"no-labels", 0, 0, [](Parse& p, Values) { p.o.no_labels = true; }},
    {"language", 0, 1, [](Parse& p, Values v) { p.o.language = choose(kLanguages, "language", v[0]); },
     Completion::Language},
    {"exact", 0, 0, [](Parse& p, Values) { p.o.exact = true; }},
    {"batch", 0, 1, [](Parse& p, Values v) { p.o.batch = non_empty_name(p, v[0]); }, Completion::AnyFile},
    {"output", 'o', 1,
     [](Parse& p, Values v) {
         if (v[0].empty()) throw UsageError("invalid output '': give a file name, or - for standard output");
         p.o.output = std::string(v[0]);
     },
     Completion::AnyFile},
};

// "--" and a letter: the next option, never a value (a value may start with
// "-": a negative number).
bool looks_like_long_option(std::string_view arg)
{
    return arg.size() > 2 && arg.starts_with("--") &&
           ((arg[2] >= 'a' && arg[2] <= 'z') || (arg[2] >= 'A' && arg[2] <= 'Z'));
}

// The option `name` names: its whole name, or as getopt_long takes it, a
// beginning that only one option's name has ("--form" for --format).
const OptionEntry* find_long(std::string_view name, std::string_view arg)
{
    const OptionEntry* found = nullptr;
    int matches = 0;
    std::string candidates;
    for (const OptionEntry& entry : kOptionTable) {
        if (entry.name == name) return &entry;
        if (!name.empty() && entry.name.starts_with(name)) {
            found = &entry;
            ++matches;
            candidates += " '--" + std::string(entry.name) + "'";
        }
    }
    if (matches > 1) {
        throw UsageError("option '" + std::string(arg.substr(0, arg.find('='))) + "' is ambiguous; possibilities:" +
                         candidates);
    }
    return found;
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
    if (o.batch && (p.applied > 1 || !operands.empty())) {
        throw UsageError("--batch takes no other option or operand: give each job's options in its line");
    }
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
    if (o.camera_file == "-" && o.scene == "-") {
        throw UsageError("the scene and the camera cannot both come from standard input");
    }
    if (o.exact && o.format != Format::Trace) throw UsageError("--exact needs --format trace");
    if (o.observer && o.stage == Stage::Device) throw UsageError("--observer needs --stage");
    if (o.fit_step && o.stage != Stage::Step) throw UsageError("--fit-step needs --stage with a step");
    if (o.no_labels && o.stage != Stage::Step) throw UsageError("--no-labels needs --stage with a step");
    if (o.camera_output) {
        // One file by two names, also by links, is refused once the names
        // can be looked at (main.cpp).
        if (*o.camera_output == "-" && o.output.value_or("-") == "-") {
            throw UsageError("--save-camera - needs --output FILE for the picture");
        }
    }
}

}  // namespace

CameraFile read_camera_argument(const std::string& path)
{
    return path == "-" ? read_camera_descriptor(STDIN_FILENO, "standard input")
                       : read_camera_file(path, NamedPipes::Read);
}

ViewParams camera_in_effect(const Options& o, const CameraReader& read_camera)
{
    if (!o.camera_file) return o.camera;
    ViewParams camera = camera_params(read_camera(*o.camera_file), {});
    for (const auto& [edit, value] : o.camera_edits.fields) field_descriptor(edit).value(camera) = value;
    if (o.camera_edits.projection) camera.projection = *o.camera_edits.projection;
    return camera;
}

Options parse_options(const std::vector<std::string_view>& args)
{
    Options options;
    options.camera = initial_field_params({});  // the viewer's first drawing
    Parse p{options, std::nullopt, {}};
    std::vector<std::string_view> operands;

    std::size_t i = 0;
    // Takes the values of `entry`, the option being applied (p.name): the
    // attached one ("--name=VALUE", "-oVALUE"), else the next arguments.
    const auto take_values = [&](const OptionEntry& entry, std::optional<std::string_view> attached) {
        std::vector<std::string_view> values;
        if (attached) {
            values.push_back(*attached);
        } else {
            const bool too_few =
                args.size() - i < entry.values ||
                std::any_of(args.begin() + static_cast<std::ptrdiff_t>(i),
                            args.begin() + static_cast<std::ptrdiff_t>(i + entry.values), looks_like_long_option);
            if (too_few) throw UsageError(needs(p.name, entry.values));
            values.assign(args.begin() + static_cast<std::ptrdiff_t>(i),
                          args.begin() + static_cast<std::ptrdiff_t>(i + entry.values));
            i += entry.values;
        }
        entry.apply(p, values);
        ++p.applied;
    };
    while (i < args.size()) {
        const std::string_view arg = args[i++];
        if (arg == "--") {
            operands.insert(operands.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
            break;
        }
        if (arg.starts_with("--")) {
            const std::size_t equals = arg.find('=');
            const std::string_view name = arg.substr(2, equals == std::string_view::npos ? arg.npos : equals - 2);
            const OptionEntry* entry = find_long(name, arg);
            if (entry == nullptr) throw UsageError("unknown argument '" + std::string(arg) + "'");
            p.name = "--" + std::string(entry->name);
            std::optional<std::string_view> attached;
            if (equals != std::string_view::npos) {
                if (entry->values != 1) {
                    throw UsageError("option '" + p.name + "' takes " +
                                     (entry->values == 0 ? std::string("no value")
                                                        : std::to_string(entry->values) +
                                                              " values after it, not '='"));
                }
                attached = arg.substr(equals + 1);
            }
            take_values(*entry, attached);
        } else if (arg.size() >= 2 && arg[0] == '-') {
            // Short options, grouped as getopt groups them ("-hV"): each
            // letter in turn; one that takes a value takes the rest of the
            // argument, or the next argument.
            for (std::size_t k = 1; k < arg.size(); ++k) {
                const OptionEntry* entry = find_short(arg[k]);
                if (entry == nullptr) {
                    throw UsageError(k == 1 ? "unknown argument '" + std::string(arg) + "'"
                                            : "unknown option '-" + std::string(1, arg[k]) + "' in '" +
                                                  std::string(arg) + "'");
                }
                p.name = "-" + std::string(1, arg[k]);
                if (entry->values == 0) {
                    take_values(*entry, std::nullopt);
                    if (options.action != Options::Action::Render) return options;
                    continue;
                }
                take_values(*entry, k + 1 < arg.size() ? std::optional(arg.substr(k + 1)) : std::nullopt);
                break;
            }
        } else {
            operands.push_back(arg);  // a scene file, or "-"
            continue;
        }
        if (options.action != Options::Action::Render) return options;
    }
    finish(p, operands);
    return options;
}

namespace {

template <typename Choices>
std::string words_of(const Choices& choices)
{
    std::string words;
    for (const auto& choice : choices) words += (words.empty() ? "" : " ") + std::string(choice.word);
    return words;
}

// The names an option is given by on the command line, "--name | -x".
std::string case_pattern(const OptionEntry& entry)
{
    std::string pattern = "--" + std::string(entry.name);
    if (entry.letter != 0) pattern += " | -" + std::string(1, entry.letter);
    return pattern;
}

}  // namespace

std::string bash_completion_script()
{
    std::string value_cases;
    std::string numbers;
    std::string words;
    for (const OptionEntry& entry : kOptionTable) {
        words += (words.empty() ? "" : " ") + std::string("--") + std::string(entry.name);
        if (entry.values == 1) words += " --" + std::string(entry.name) + "=";
        if (entry.letter != 0) words += " -" + std::string(1, entry.letter);
        const std::string pattern = case_pattern(entry);
        std::string action;
        switch (entry.completion) {
        case Completion::Format: action = "COMPREPLY=($(compgen -W '" + words_of(kFormats) + "' -- \"$cur\"))"; break;
        case Completion::Language:
            action = "COMPREPLY=($(compgen -W '" + words_of(kLanguages) + "' -- \"$cur\"))";
            break;
        case Completion::Stage: action = "COMPREPLY=($(compgen -W '" + words_of(kStages) + "' -- \"$cur\"))"; break;
        case Completion::Preset:
            action = "COMPREPLY=($(compgen -W '" + words_of(kPresetChoices) + "' -- \"$cur\"))";
            break;
        case Completion::Size: action = "COMPREPLY=($(compgen -W '400x400' -- \"$cur\"))"; break;
        case Completion::SceneFile: action = "_filedir scene"; break;
        case Completion::CameraFile: action = "_filedir camera"; break;
        case Completion::AnyFile: action = "_filedir"; break;
        case Completion::None:
            // A number, or no value at all.
            if (entry.values > 0) numbers += (numbers.empty() ? "" : " | ") + pattern;
            continue;
        }
        value_cases += "    " + pattern + ")\n        " + action + "\n        return ;;\n";
    }
    return "# SPDX-License-Identifier: MIT\n"
           "# bash completion for mirador3d-render: its options (and the --name= form of\n"
           "# each that takes one value), the words of --format, --stage and --preset, and\n"
           "# file names for the options that take a file (scene files for --scene and the\n"
           "# operand, camera files for --camera). Made from the renderer's option table by\n"
           "# mirador3d-render-completion: `cmake --build build --target update-completion`\n"
           "# writes it again; do not edit it by hand.\n"
           "_mirador3d_render()\n"
           "{\n"
           "    local cur prev words cword split\n"
           "    _init_completion -s || return\n"
           "\n"
           "    case $prev in\n" +
           value_cases + "    " + numbers +
           ")\n"
           "        return ;;\n"
           "    esac\n"
           "    $split && return\n"
           "\n"
           "    case $cur in\n"
           "    -*)\n"
           "        COMPREPLY=($(compgen -W '" +
           words +
           "' -- \"$cur\"))\n"
           "        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace\n"
           "        return ;;\n"
           "    esac\n"
           "    _filedir scene\n"
           "} &&\n"
           "    complete -F _mirador3d_render mirador3d-render\n";
}

}  // namespace mirador::render
