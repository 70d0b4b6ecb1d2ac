// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the camera file parser. It must either refuse
// them with a CameraFileError or give a camera whose every text reads as a
// number, whose written file parses back to the same camera, and whose
// parameters read back from that file bit for bit.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "view_settings/camera_file.h"

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "camera file: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace mirador;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CameraFile camera;
    try {
        camera = parse_camera_file(bytes, "fuzz.camera");
    } catch (const CameraFileError&) {
        return 0;  // the parser's own answer
    }
    ViewParams params;
    try {
        params = camera_params(camera, {});
    } catch (const Failure&) {
        fail("a parsed camera does not read");
    }
    if (parse_camera_file(camera_file_text(camera), "again.camera") != camera) {
        fail("the written file parses to another camera");
    }
    ViewParams again = camera_params(parse_camera_file(camera_file_text(camera_file_of(params)), "x"), {});
    for (const FieldDescriptor& field : kFields) {
        if (std::bit_cast<std::uint64_t>(field.value(again)) != std::bit_cast<std::uint64_t>(field.value(params))) {
            fail("the shortest texts do not read back bit for bit");
        }
    }
    if (again.projection != params.projection) fail("the projection changed");
    return 0;
}
