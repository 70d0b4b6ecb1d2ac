// SPDX-License-Identifier: MIT
// Reads a scene file into a model.
//
// The file gives a vertex count, three coordinates per vertex, an edge count
// and two vertex numbers per edge, as plain text (see docs/scene-file-format.md).
// The load is atomic: the file is read into a separate model, and the caller's
// model is replaced only when the whole file has been read successfully.
//
// The file streams through one fixed buffer of kSceneReadBufferSize bytes, on
// the stack of the loading thread; the reader never holds the whole file and
// stops reading after the last record.
//
// The pieces: scene_source.h (where the bytes come from, the opening and the
// system's error messages), separator_scan.h (the searches through the
// buffer), scene_parser.h (the records) and scene_numbers.h (the grammar of
// one number).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "geometry/numeric.h"
#include "model/scene_numbers.h"  // the number grammar, parse_scene_integer and parse_scene_real
#include "model/wire_model.h"

namespace mirador {

// The record of a scene file that was being read.
enum class SceneRecord : std::uint8_t { None, VertexCount, Vertex, EdgeCount, Edge };

// Where reading a scene file stopped: the record, the line (from 1) and the
// byte offset (from 0) of the offending text, and that text as it stands in
// the file. A failure to open or close the file has no record (None, line 0);
// a failure to read has the place where reading stopped and no text.
struct ScenePosition {
    SceneRecord record = SceneRecord::None;
    std::int32_t number = 0;   // the vertex or edge, from 1; 0 for a count
    std::int64_t line = 0;
    std::uint64_t offset = 0;
    std::string text;
};

// A scene file that cannot be opened, read or understood. code() is the
// operating system's error number, 106 for a malformed number, or one of the
// codes below for a file that breaks the model's limits or is no file at all.
class SceneFileError : public Failure {
public:
    SceneFileError(int code, const std::string& message, ScenePosition position = {})
        : Failure(message), code_(code), position_(std::move(position))
    {
    }
    int code() const noexcept { return code_; }
    const ScenePosition& position() const noexcept { return position_; }

private:
    int code_;
    ScenePosition position_;
};

// A coordinate beyond the range of a double: the overflow fault, with the
// place in the file.
class SceneNumberOverflow : public FloatFault {
public:
    explicit SceneNumberOverflow(ScenePosition position)
        : FloatFault(FaultKind::Overflow), position_(std::move(position))
    {
        set_step(FaultStep::SceneCoordinate);
        set_number(position_.number);
    }
    const ScenePosition& position() const noexcept { return position_; }

private:
    ScenePosition position_;
};

// Watches and stops a load from another thread. The reader stores the bytes
// it has read after each refill of its buffer (every kSceneReadBufferSize
// bytes), and stops with SceneLoadCancelled at the first refill after
// `cancelled` is set.
struct SceneLoadControl {
    std::atomic<std::uint64_t> bytes_read{0};
    std::atomic<std::uint64_t> size{0};  // the file's size once it is open; 0 where unknown
    std::atomic<bool> cancelled{false};
};

// A load stopped through its SceneLoadControl.
class SceneLoadCancelled : public Failure {
public:
    SceneLoadCancelled() : Failure("Cancelled") {}
};

inline constexpr int kInvalidNumericInput = 106;  // "Invalid numeric input"
inline constexpr int kTooManyVertices = 200;      // "Scene file exceeds the capacity of 100 vertices"
inline constexpr int kTooManyEdges = 201;         // "Scene file exceeds the capacity of 100 edges"
inline constexpr int kMissingVertex = 202;        // "Scene file edge N refers to a missing vertex"
inline constexpr int kNotRegularFile = 203;       // "Not a regular file"

// The size of the one buffer through which a scene file is read.
// Each read asks for this many bytes, as many as cat asks for.
inline constexpr std::size_t kSceneReadBufferSize = 128 * 1024;

// Loads the scene file at `path` into `model`. Throws SceneFileError, or
// SceneNumberOverflow for a coordinate beyond the range of a double; on any
// failure `model` is left exactly as it was. Failures of the contents carry
// their position.
//
// Opening failures carry the error number of the system:
//   ENOENT            "File not found" ("Invalid filename" when the folder
//                     that should hold the file does not exist)
//   ENOTDIR           "Invalid filename"
//   EMFILE, ENFILE    "Too many open files"
//   EACCES, EPERM     "File access denied"
//   any other         "I/O error N", N the number; so are failures of reading
//                     (a folder given as the file: "I/O error 21") and closing.
// A path holding a NUL byte names no file: EINVAL, "Invalid filename".
// A path that names a device, a FIFO or a socket is refused at once, never
// waiting for a writer or for the device: kNotRegularFile, "Not a regular
// file". A folder opens and fails at the first read: EISDIR, "I/O error 21".
// With `control`, the load can be watched and stopped (SceneLoadCancelled).
void load_scene_file(const std::string& path, WireModel& model, SceneLoadControl* control = nullptr);

// Loads the scene file that an open descriptor reads from, such as standard
// input or the reading end of a pipe, exactly as load_scene_file loads a file
// of the same bytes. Reading starts at the descriptor's position and stops
// after the last record or at a byte 26, as from a file; the descriptor stays
// open. A failure to read is "I/O error N" (in non-blocking mode with nothing
// to read yet: "I/O error 11").
void load_scene_descriptor(int fd, WireModel& model);

// Loads the scene file whose bytes are `bytes`, exactly as load_scene_file
// loads a file of these bytes, with the same failures for the contents.
// `piece_size` (at least 1) is how many bytes at most each refill of the
// buffer takes; small pieces make runs and line ends straddle two refills.
void load_scene_text(std::string_view bytes, WireModel& model,
                     std::size_t piece_size = kSceneReadBufferSize);

}  // namespace mirador
