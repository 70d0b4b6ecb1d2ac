// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the scene file reader. The first byte picks the
// size of the pieces in which the bytes reach the reader's buffer; the rest is
// the file. Each input is loaded four ways (whole, in pieces, from a real file
// by its name, and from a descriptor open on it) over a model with contents
// beyond its counts, and it must give the same outcome every way. A failure
// must leave the model exactly as it was and be one of the reader's own; a
// load that succeeds must leave a model that keeps the invariants every user
// relies on.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "model/scene_reader.h"

namespace {

using mirador::WireModel;

struct Outcome {
    WireModel model;
    int kind = 0;  // 0 loaded, 1 SceneFileError, 2 FloatFault
    int code = 0;
    std::string message;
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "scene reader fuzz: %s\n", what);
    std::abort();
}

template <typename Load>
Outcome run(const WireModel& start, Load&& load)
{
    Outcome o;
    o.model = start;
    try {
        load(o.model);
    } catch (const mirador::SceneFileError& e) {
        o.kind = 1;
        o.code = e.code();
        o.message = e.what();
    } catch (const mirador::FloatFault& f) {
        if (f.kind() != mirador::FaultKind::Overflow) fail("a fault other than overflow");
        o.kind = 2;
        o.message = f.what();
    }
    // Anything else escapes and is reported as a crash.
    return o;
}

WireModel prior_model()
{
    WireModel m;
    for (int i = 0; i < mirador::kMaxVertices; ++i) m.vertices[i] = {i + 0.25, -i - 0.5, 1000.0 + i, 7};
    for (int j = 0; j < mirador::kMaxEdges; ++j) m.edges[j] = {static_cast<std::uint8_t>(200 + j % 50), 99};
    mirador::load_house_model(m);
    return m;
}

void check_message(const Outcome& o)
{
    if (o.kind == 2) {
        if (o.message != "Floating point overflow") fail("overflow with another message");
        return;
    }
    std::string expected;
    switch (o.code) {
    case mirador::kInvalidNumericInput: expected = "Invalid numeric input"; break;
    case mirador::kTooManyVertices: expected = "Scene file exceeds the capacity of 100 vertices"; break;
    case mirador::kTooManyEdges: expected = "Scene file exceeds the capacity of 100 edges"; break;
    case mirador::kMissingVertex:
        if (o.message.rfind("Scene file edge ", 0) != 0 ||
            o.message.find(" refers to a missing vertex") == std::string::npos) {
            fail("a missing vertex with another message");
        }
        return;
    default: fail("an unexpected failure code");
    }
    if (o.message != expected) fail("a failure code with another message");
}

void check_invariants(const WireModel& m, const WireModel& start)
{
    if (m.vertex_count > mirador::kMaxVertices || m.edge_count > mirador::kMaxEdges) fail("a count above 100");
    for (int i = 0; i < mirador::kMaxVertices; ++i) {
        const mirador::Vec4& v = m.vertices[i];
        if (i < m.vertex_count) {
            if (v.w != 1) fail("a vertex read without w = 1");
            if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) fail("a coordinate not finite");
        } else if (!(v == start.vertices[i])) {
            fail("a vertex beyond the count changed");
        }
    }
    for (int j = 0; j < mirador::kMaxEdges; ++j) {
        const mirador::Edge& e = m.edges[j];
        if (j < m.edge_count) {
            if (e.from < 1 || e.from > m.vertex_count || e.to < 1 || e.to > m.vertex_count) {
                fail("an edge refers to a missing vertex");
            }
        } else if (!(e == start.edges[j])) {
            fail("an edge beyond the count changed");
        }
    }
}

// The same bytes in a real file, reached through /proc/self/fd.
std::string file_with(std::string_view bytes)
{
    static const int fd = ::memfd_create("scene", MFD_CLOEXEC);
    if (fd < 0) fail("memfd_create");
    if (::ftruncate(fd, 0) != 0) fail("ftruncate");
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n <= 0) fail("pwrite");
        done += static_cast<std::size_t>(n);
    }
    return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    static constexpr std::size_t kPieces[] = {1, 2, 3, 5, 8, 13, 31, 32, 33, 63, 64, 65, 127, 128, 129, 200, 4096};
    const std::size_t piece = kPieces[data[0] % std::size(kPieces)];
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    static const WireModel start = prior_model();

    const Outcome whole = run(start, [&](WireModel& m) { mirador::load_scene_text(bytes, m); });
    const Outcome pieces = run(start, [&](WireModel& m) { mirador::load_scene_text(bytes, m, piece); });
    const std::string path = file_with(bytes);
    const Outcome file = run(start, [&](WireModel& m) { mirador::load_scene_file(path, m); });
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail("open");
    const Outcome descriptor = run(start, [&](WireModel& m) { mirador::load_scene_descriptor(fd, m); });
    ::close(fd);

    if (!(whole == pieces)) fail("loading in pieces gives another outcome");
    if (!(whole == file)) fail("loading from a file gives another outcome");
    if (!(whole == descriptor)) fail("loading from a descriptor gives another outcome");
    if (whole.kind == 0) {
        check_invariants(whole.model, start);
    } else {
        check_message(whole);
        if (!(whole.model == start)) fail("a failed load changed the model");
    }
    return 0;
}
