// SPDX-License-Identifier: MIT
// The parity table: scripted sequences of a user's actions, played against
// the viewer through each of its faces, each writing the same transcript of
// what the user sees (the fields, the projection, the boxes, the saved bytes
// and the scene's pixels). See parity/sequences.txt for the actions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/viewer.h"

namespace mirador::parity {

struct Action {
    std::string line;      // as written
    std::string verb;      // type, redraw, projection, open-scene, open-camera, fit, initial, save-camera
    std::string argument;  // the rest of the line after the verb and one space
};

struct Sequence {
    std::string name;
    std::vector<Action> actions;
};

// The sequences of the table at `path`; throws std::runtime_error naming the
// line of an action it does not know.
[[nodiscard]] std::vector<Sequence> read_sequences(const std::string& path);

// What the user sees after an action.
struct Observed {
    std::vector<app::Box> boxes;       // every box it opened, in order
    std::optional<std::string> saved;  // the bytes it saved
    FieldTexts fields;
    Projection projection = Projection::Perspective;
    std::uint64_t picture = 0;  // scene_hash() of the scene window
};

// FNV-1a, 64 bits, over one byte a pixel, row by row from the top: 1 where
// `is_line(x, y)`, 0 elsewhere.
template <typename IsLine>
[[nodiscard]] std::uint64_t scene_hash(int width, int height, IsLine is_line)
{
    std::uint64_t h = 14695981039346656037ull;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            h ^= is_line(x, y) ? 1u : 0u;
            h *= 1099511628211ull;
        }
    }
    return h;
}

// One face driven by the table.
class Driver {
public:
    virtual ~Driver() = default;
    // A fresh viewer, as after start-up and its first redraw.
    virtual void start() = 0;
    // Plays `action` (files named by it are in `files`) and tells what shows.
    virtual Observed act(const Action& action, const std::string& files) = 0;
};

// The transcript of every sequence played through `driver`.
[[nodiscard]] std::string play(const std::vector<Sequence>& sequences, Driver& driver, const std::string& files);

// Reads a whole file; throws std::runtime_error when it cannot.
[[nodiscard]] std::string file_bytes(const std::string& path);

}  // namespace mirador::parity
