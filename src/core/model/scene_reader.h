// Reads a scene file into a model.
//
// The file gives a vertex count, three coordinates per vertex, an edge count
// and two vertex numbers per edge, as plain text (see docs/scene-file-format.md).
// The load is atomic: the file is read into a separate model, and the caller's
// model is replaced only when the whole file has been read successfully.
#pragma once

#include <string>

#include "geometry/numeric.h"
#include "model/wire_model.h"

namespace mirador {

// A scene file that cannot be opened, read or understood. code() is the
// operating system's error number, 106 for a malformed number, or one of the
// codes below for a file that breaks the model's limits.
class SceneFileError : public Failure {
public:
    SceneFileError(int code, const std::string& message) : Failure(message), code_(code) {}
    int code() const noexcept { return code_; }

private:
    int code_;
};

inline constexpr int kInvalidNumericInput = 106;
inline constexpr int kTooManyVertices = 200;   // "Scene file exceeds the capacity of 100 vertices"
inline constexpr int kTooManyEdges = 201;      // "Scene file exceeds the capacity of 100 edges"
inline constexpr int kMissingVertex = 202;     // "Scene file edge N refers to a missing vertex"

// Loads the scene file at `path` into `model`. Throws SceneFileError, or
// FloatFault(Overflow) for a coordinate beyond the range of a double; on any
// failure `model` is left exactly as it was.
void load_scene_file(const std::string& path, WireModel& model);

}  // namespace mirador
