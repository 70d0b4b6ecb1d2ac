// SPDX-License-Identifier: MIT
#include "render/options.h"

#include <algorithm>
#include <charconv>

#include "view_settings/text_to_number.h"

namespace mirador::render {

const std::string_view kUsage = "Usage: mirador3d-render [OPTION]...\n";

const std::string_view kHelp =
    "Usage: mirador3d-render [OPTION]...\n"
    "Draw a wireframe model through the synthetic camera, as the Mirador 3D viewer draws it.\n"
    "\n"
    "Camera (numbers use \".\" as the decimal separator; defaults in brackets):\n"
    "  --vrp X Y Z              view reference point [16 0 54]\n"
    "  --vpn X Y Z              view-plane normal [1 0 1]\n"
    "  --vup X Y Z              view-up vector [0 1 0]\n"
    "  --prp X Y Z              projection reference point, in view coordinates [0 25 28.28]\n"
    "  --window UMIN UMAX VMIN VMAX\n"
    "                           window on the view plane [-20 20 -5 35]\n"
    "  --front F                front clipping plane [1]\n"
    "  --back B                 back clipping plane [-29]\n"
    "  --parallel               parallel projection instead of perspective\n"
    "\n"
    "Model:\n"
    "  --scene FILE             draw the model of a scene file instead of the built-in house;\n"
    "                           - reads it from standard input\n"
    "  --fit                    fit the camera to the scene file's model (needs --scene) and\n"
    "                           write the fitted parameters to standard error\n"
    "\n"
    "Output:\n"
    "  --size WxH               picture size in pixels, each side 1 to 16384 [400x400]\n"
    "  --format lines|svg|png|trace|json\n"
    "                           one line \"N X0 Y0 X1 Y1\" per drawn edge, an SVG picture,\n"
    "                           a PNG picture, the trace of the redraw as text, or the\n"
    "                           trace as JSON [lines]\n"
    "  --stage device|world|normalized\n"
    "                           draw the picture, the world with the camera, or the\n"
    "                           canonical volume with the normalized model [device]\n"
    "  --exact                  write the trace's numbers as hexadecimal floats\n"
    "  --output FILE            write to FILE instead of standard output (needed for png;\n"
    "                           - is standard output); FILE is replaced only once the whole\n"
    "                           picture is written, and left as it was on any failure\n"
    "  --help                   show this help and exit\n"
    "  --version                show the version and exit\n"
    "\n"
    "Exit status: 0 on success, 1 if the model could not be read or drawn or the output\n"
    "could not be written, 2 on a usage error.\n";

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

}  // namespace

Options parse_options(const std::vector<std::string_view>& args)
{
    Options o;
    o.camera = initial_field_params({});  // the viewer's first drawing
    std::size_t i = 0;

    // A value may start with "-" (a negative number), but "--" and a letter
    // is the next option: the values before it are too few.
    const auto values = [&](std::string_view option, std::size_t count) {
        const bool too_few =
            args.size() - i < count ||
            std::any_of(args.begin() + static_cast<std::ptrdiff_t>(i),
                        args.begin() + static_cast<std::ptrdiff_t>(i + count),
                        [](std::string_view v) {
                            return v.size() > 2 && v.starts_with("--") &&
                                   ((v[2] >= 'a' && v[2] <= 'z') || (v[2] >= 'A' && v[2] <= 'Z'));
                        });
        if (too_few) {
            throw UsageError("option '" + std::string(option) + "' needs " +
                             std::to_string(count) + (count == 1 ? " value" : " values"));
        }
        std::vector<std::string_view> v(args.begin() + i, args.begin() + i + count);
        i += count;
        return v;
    };
    // The option's values go to its fields; the diagnosis names a value that
    // is not a number, or beyond a double, by the field that holds it.
    const auto numbers = [&](std::string_view option, const OptionFields& fields) {
        const auto texts = values(option, static_cast<std::size_t>(fields.count));
        for (int k = 0; k < fields.count; ++k) {
            const int edit = fields.edits[static_cast<std::size_t>(k)];
            try {
                field_descriptor(edit).value(o.camera) = text_to_number(texts[static_cast<std::size_t>(k)], ".");
            } catch (Failure& failure) {
                if (auto* bad = dynamic_cast<ConversionError*>(&failure)) bad->set_field(edit);
                if (auto* fault = dynamic_cast<FloatFault*>(&failure)) {
                    fault->set_step(FaultStep::FieldValue);
                    fault->set_number(edit);
                }
                throw;
            }
        }
    };

    while (i < args.size()) {
        const std::string_view arg = args[i++];
        ViewParams& c = o.camera;
        if (arg == "--help") {
            o.action = Options::Action::Help;
            return o;
        } else if (arg == "--version") {
            o.action = Options::Action::Version;
            return o;
        } else if (const OptionFields fields = option_fields(arg); fields.count > 0) {
            numbers(arg, fields);
        } else if (arg == "--parallel") {
            c.projection = Projection::Parallel;
        } else if (arg == "--scene") {
            o.scene = std::string(values(arg, 1)[0]);
        } else if (arg == "--fit") {
            o.fit = true;
        } else if (arg == "--size") {
            const std::string_view size = values(arg, 1)[0];
            const std::size_t x = size.find('x');
            o.width = x == std::string_view::npos ? 0 : parse_side(size.substr(0, x));
            o.height = x == std::string_view::npos ? 0 : parse_side(size.substr(x + 1));
            if (o.width == 0 || o.height == 0) {
                throw UsageError("invalid size '" + std::string(size) +
                                 "': give WxH with each side from 1 to 16384");
            }
        } else if (arg == "--format") {
            const std::string_view format = values(arg, 1)[0];
            if (format == "lines") {
                o.format = Format::Lines;
            } else if (format == "svg") {
                o.format = Format::Svg;
            } else if (format == "png") {
                o.format = Format::Png;
            } else if (format == "trace") {
                o.format = Format::Trace;
            } else if (format == "json") {
                o.format = Format::Json;
            } else {
                throw UsageError("invalid format '" + std::string(format) +
                                 "': give lines, svg, png, trace or json");
            }
        } else if (arg == "--stage") {
            const std::string_view stage = values(arg, 1)[0];
            if (stage == "device") {
                o.stage = Stage::Device;
            } else if (stage == "world") {
                o.stage = Stage::World;
            } else if (stage == "normalized") {
                o.stage = Stage::Normalized;
            } else {
                throw UsageError("invalid stage '" + std::string(stage) +
                                 "': give device, world or normalized");
            }
        } else if (arg == "--exact") {
            o.exact = true;
        } else if (arg == "--output") {
            o.output = std::string(values(arg, 1)[0]);
            if (o.output->empty()) {
                throw UsageError("invalid output '': give a file name, or - for standard output");
            }
        } else {
            throw UsageError("unknown argument '" + std::string(arg) + "'");
        }
    }
    if (o.fit && !o.scene) throw UsageError("--fit needs --scene");
    if (o.exact && o.format != Format::Trace) throw UsageError("--exact needs --format trace");
    if (o.format == Format::Png && !o.output) throw UsageError("the png format needs --output");
    return o;
}

}  // namespace mirador::render
