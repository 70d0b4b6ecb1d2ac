// SPDX-License-Identifier: MIT
// The renderer's option table: options act in their order, --camera among
// them, and the format follows --format, else the output's extension; and
// --batch's job lines.
#include "render/batch.h"
#include "render/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mirador::render {
namespace {

// A camera file that gives VRP (1, 2, 3) and parallel projection; every
// other name takes its start-up value.
CameraFile given_camera(const std::string& path)
{
    EXPECT_EQ(path, "given.camera");
    CameraFile camera = initial_camera_file();
    camera.texts[0] = "1";
    camera.texts[1] = "2";
    camera.texts[2] = "3";
    camera.projection = Projection::Parallel;
    return camera;
}

Options parsed(std::vector<std::string_view> args)
{
    return parse_options(args);
}

ViewParams camera_of(std::vector<std::string_view> args)
{
    return camera_in_effect(parse_options(args), given_camera);
}

TEST(Options, CameraOptionsActInTheirOrder)
{
    const ViewParams after = camera_of({"--front", "5", "--camera", "given.camera", "--vpn", "0", "0", "1"});
    EXPECT_EQ(after.vrp, (Vec3{1, 2, 3}));       // from the file
    EXPECT_EQ(after.vpn, (Vec3{0, 0, 1}));       // after it: overrides it
    EXPECT_EQ(after.planes.front, 1);            // before it: the file's start-up value wins
    EXPECT_EQ(after.projection, Projection::Parallel);
    EXPECT_EQ(camera_of({"--camera=given.camera", "--perspective"}).projection, Projection::Perspective);
    EXPECT_EQ(camera_of({"--parallel", "--camera=given.camera"}).projection, Projection::Parallel);
    // --window takes u-min, u-max, v-min, v-max.
    EXPECT_EQ(camera_of({"--window", "-1", "2", "-3", "4"}).window, (ViewWindow{-1, 2, -3, 4}));
}

// The moves keep their order, and a later --camera does not undo them: they
// move whatever camera is in effect.
TEST(Options, MovesKeepTheirOrder)
{
    const Options o = parsed({"--zoom", "2", "--preset", "cabinet", "--orbit", "-10", "5", "--camera", "c",
                              "--zoom", "0.5"});
    const std::vector<CameraMove> expected{ZoomBy{2}, Preset::Cabinet, OrbitAngles{-10, 5}, ZoomBy{0.5}};
    EXPECT_EQ(o.moves, expected);
    EXPECT_TRUE(parsed({"--fit", "--scene", "s"}).moves.empty());
}

// The parse reads no file: a camera file waits until every option is
// understood, so that --help helps and a usage error comes first.
TEST(Options, TheCameraFileIsReadAfterTheParse)
{
    EXPECT_EQ(parsed({"--camera", "/no/such.camera", "--help"}).action, Options::Action::Help);
    const Options o = parsed({"--camera", "a.camera", "--camera", "b.camera", "--vrp", "1", "2", "3"});
    EXPECT_EQ(o.camera_file, "b.camera");
    int reads = 0;
    (void)camera_in_effect(o, [&](const std::string& path) {
        ++reads;
        EXPECT_EQ(path, "b.camera");
        return initial_camera_file();
    });
    EXPECT_EQ(reads, 1);
}

TEST(Options, FormatFromFormatElseTheExtension)
{
    struct Case {
        std::vector<std::string_view> args;
        Format format;
    };
    const Case cases[] = {
        {{}, Format::Lines},
        {{"-o", "x.png"}, Format::Png},
        {{"-ox.SVG"}, Format::Svg},
        {{"--output=trace.Json"}, Format::Json},
        {{"--output", "x.png.txt"}, Format::Lines},
        {{"--format", "svg", "-o", "x.png"}, Format::Svg},
        {{"-o", "x.png", "--format=lines"}, Format::Lines},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parsed(c.args).format, c.format) << (c.args.empty() ? "" : c.args.back());
    }
}

TEST(Options, OperandsAndTheEndOfOptions)
{
    EXPECT_EQ(parsed({"a.scene"}).scene, "a.scene");
    EXPECT_EQ(parsed({"--", "-weird.scene"}).scene, "-weird.scene");
    EXPECT_EQ(parsed({"-"}).scene, "-");
    EXPECT_EQ(parsed({"-h", "--bogus"}).action, Options::Action::Help);
    EXPECT_EQ(parsed({"-V"}).action, Options::Action::Version);
    EXPECT_EQ(parsed({"-Vh"}).action, Options::Action::Version);
    EXPECT_EQ(parsed({"-oout.svg"}).output, "out.svg");
    EXPECT_EQ(parsed({"--outp", "x", "--sc=a.scene", "--save=c.camera"}).camera_output, "c.camera");
    EXPECT_EQ(parsed({"--outp", "x"}).output, "x");
    try {
        (void)parsed({"--pe", "--p"});
        ADD_FAILURE() << "--p is not ambiguous";
    } catch (const UsageError& e) {
        EXPECT_STREQ(e.what(), "option '--p' is ambiguous; possibilities: '--prp' '--parallel' '--perspective' '--preset'");
    }
    for (const std::vector<std::string_view>& bad :
         {std::vector<std::string_view>{"a", "b"}, {"--scene", "a", "b"}, {"--", "a", "b"}, {"--vrp=1"},
          {"--fit=1"}, {"-x"}, {"-xh"}, {"--p"}, {"--save-camera", "-"}, {"--camera", "-", "--scene", "-"},
          {"--camera", "-", "--camera", "-"}, {"--stage", "camera", "--observer", "1e308", "0", "1"}}) {
        EXPECT_THROW((void)parse_options(bad), UsageError) << bad.front();
    }
}

}  // namespace
}  // namespace mirador::render

namespace mirador::render {
namespace {

// A job line is the command line of a single run: numbers as their texts
// were written, the camera file first, strings with every JSON escape.
TEST(BatchJob, ALineIsTheArgumentsOfASingleRun)
{
    using Args = std::vector<std::string>;
    EXPECT_EQ(job_arguments(R"({"output": "a.png", "vrp": [1e308, -0, 0.1], "camera": "c", "fit": true})"),
              (Args{"--camera", "c", "--vrp", "1e308", "-0", "0.1", "--fit", "--output", "a.png"}));
    EXPECT_EQ(job_arguments(R"( {"front": "5,4", "projection": "parallel", "size": [300, 200], "exact": false} )"),
              (Args{"--parallel", "--front", "5,4", "--size", "300x200"}));
    EXPECT_EQ(job_arguments(R"({"scene": "caf\u00e9 \ud83c\udfe0\t\"\\\/"})"),
              (Args{"--scene", "caf\xc3\xa9 \xf0\x9f\x8f\xa0\t\"\\/"}));
    EXPECT_EQ(job_arguments("{}"), Args{});
    // The moves after the rest, in the one order whatever the keys' order.
    EXPECT_EQ(job_arguments(R"({"zoom": 2, "orbit": [10, "-5"], "output": "a", "preset": "top", "vrp": [1, 2, 3]})"),
              (Args{"--vrp", "1", "2", "3", "--output", "a", "--preset", "top", "--orbit", "10", "-5", "--zoom", "2"}));
    for (const char* bad : {"", "[]", "{", R"({"output": "a"} x)", R"({"output": 'a'})", R"({"bogus": 1})",
                            R"({"output": "a", "output": "b"})", R"({"vrp": [1, 2]})", R"({"vrp": [1, 2, [3]]})",
                            R"({"front": 01})", R"({"front": 1.})", R"({"front": +1})", R"({"fit": 1})",
                            R"({"scene": "\ud83c"})", R"({"scene": "a)" "\n" R"("})", R"({"preset": ["top"]})",
                            R"({"orbit": [10]})", R"({"orbit": 10})", R"({"zoom": true})",
                            R"({"projection": "oblique"})", R"({"output": "a",})"}) {
        EXPECT_THROW((void)job_arguments(bad), JobError) << bad;
    }
}

}  // namespace
}  // namespace mirador::render
