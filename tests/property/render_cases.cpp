// Writes generated drawing problems as command lines of mirador3d-render, to
// compare two builds of the renderer (scripts/compare-renderers):
//   render_cases DIR COUNT
// writes DIR/NNNNN.scene for the cases that read a scene file and prints one
// case per line, its arguments separated by tabs. An argument "@OUTPUT"
// stands for the file a PNG picture goes to. The cases follow the property
// tests' seed (MIRADOR_PROPERTY_SEED).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "case_generator.h"

namespace {

using namespace mirador;
using namespace mirador::property;

std::string number(double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

bool write_scene(const std::string& path, const WireModel& m, Rng& rng)
{
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr) return false;
    // Now and then a count beyond the capacity, which the reader refuses
    // (after at most one record more than it holds).
    const auto written = [&](std::int32_t n) { return one_in(rng, 40) || n > 100 ? 101 : n; };
    const int vertices = written(m.vertex_count);
    const int edges = written(m.edge_count);
    std::fprintf(f, "%d vertices\n", vertices);
    for (int i = 0; i < vertices; ++i) {
        const Vec4& v = m.vertices[static_cast<std::size_t>(i % kMaxVertices)];
        std::fprintf(f, "%s %s %s\n", number(v.x).c_str(), number(v.y).c_str(), number(v.z).c_str());
    }
    std::fprintf(f, "%d edges\n", edges);
    for (int i = 0; i < edges; ++i) {
        const Edge& e = m.edges[static_cast<std::size_t>(i % kMaxEdges)];
        std::fprintf(f, "%d %d\n", e.from, e.to);
    }
    return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: render_cases DIR COUNT\n");
        return 2;
    }
    const std::string dir = argv[1];
    const int count = std::atoi(argv[2]);
    const Replay replay = replay_settings(count);
    for (int i = 0; i < count; ++i) {
        Rng rng(case_seed(replay.seed, "render_cases", i));
        const int kind = static_cast<int>(uniform(rng, 0, 9));
        Case c = kind < 3 ? degenerate_case(rng) : sensible_camera(rng, kind == 3 || kind == 4);
        if (kind >= 3) fill_model(rng, c.params.vrp, c.model);
        const ViewParams& p = c.params;
        std::vector<std::string> args = {
            "--vrp", number(p.vrp.x), number(p.vrp.y), number(p.vrp.z),
            "--vpn", number(p.vpn.x), number(p.vpn.y), number(p.vpn.z),
            "--vup", number(p.vup.x), number(p.vup.y), number(p.vup.z),
            "--prp", number(p.prp.x), number(p.prp.y), number(p.prp.z),
            "--window", number(p.window.u_min), number(p.window.u_max), number(p.window.v_min),
            number(p.window.v_max), "--front", number(p.planes.front), "--back", number(p.planes.back)};
        if (p.projection == Projection::Parallel) args.push_back("--parallel");
        // The viewport's size, kept small enough for quick pictures.
        const auto side = [](std::int64_t n) { return std::to_string(n < 1 ? 1 : n > 1200 ? 1200 : n); };
        args.push_back("--size");
        args.push_back(side(std::int64_t(p.viewport.x_max) - p.viewport.x_min) + "x" +
                       side(std::int64_t(p.viewport.y_max) - p.viewport.y_min));
        if (!one_in(rng, 5)) {
            char name[32];
            std::snprintf(name, sizeof name, "/%05d.scene", i);
            if (!write_scene(dir + name, c.model, rng)) {
                std::fprintf(stderr, "cannot write %s%s\n", dir.c_str(), name);
                return 1;
            }
            args.push_back("--scene");
            args.push_back(dir + name);
            if (one_in(rng, 4)) args.push_back("--fit");
        }
        const int format = static_cast<int>(uniform(rng, 0, 5));
        if (format == 4) args.insert(args.end(), {"--format", "svg"});
        if (format == 5) args.insert(args.end(), {"--format", "png", "--output", "@OUTPUT"});
        for (std::size_t k = 0; k < args.size(); ++k) {
            std::fputs(args[k].c_str(), stdout);
            std::fputc(k + 1 < args.size() ? '\t' : '\n', stdout);
        }
    }
    return 0;
}
