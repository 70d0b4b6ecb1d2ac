// SPDX-License-Identifier: MIT
// The jobs of --batch: one JSON object a line (JSON Lines), each the options
// of one single run, and the result line written for each.
//
//   {"scene": "cube.scene", "fit": true, "format": "png", "output": "cube.png"}
//   {"vrp": [16, 0, 54], "window": [-10, 10, -5, 35], "output": "narrow.svg"}
//
// A key names an option without its dashes ("save_camera" for --save-camera);
// its value is what the option takes: a string for one value, an array for
// several (numbers or strings), true for an option of none ("fit", "exact";
// false leaves it out), and "projection": "parallel" or "perspective". A
// number is read from its text as written, as the command line reads it, so a
// job draws exactly what the same options draw in a single run. The camera
// file of "camera" comes first and the other camera keys override it,
// whatever the keys' order; the moves come after them, "preset" (a key),
// "orbit" ([azimuth, elevation]) and "zoom" (a number) in that order.
//
//   {"scene": "cube.scene", "preset": "isometric", "orbit": [30, 0], "output": "f030.png"}
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace mirador::render {

// A job line that is not a job; the message says why.
class JobError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The command-line arguments of the job on `line`. Throws JobError for a
// line that is not one JSON object of known keys and values of their kinds.
std::vector<std::string> job_arguments(std::string_view line);

// `text` as a JSON string, quotes included; `text` is valid UTF-8 (a
// printable() text).
std::string json_quoted(std::string_view text);

}  // namespace mirador::render
