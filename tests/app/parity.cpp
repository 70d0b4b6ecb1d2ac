// SPDX-License-Identifier: MIT
#include "parity.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace mirador::parity {

namespace {

// Turns a table of scripted actions into sequences and plays them through a driver, giving one
// text transcript that a test can compare byte for byte. read_sequences takes the text from
// file_bytes and checks each verb against this list, so a verb must stand here before a table can
// use it. play then starts the driver afresh for each sequence and writes what act returns after
// each action.
constexpr std::string_view kVerbs[] = {"type", "redraw", "projection", "open-scene",
                                       "open-camera", "fit", "initial", "save-camera", "undo", "redo",
                                       "drag", "shift-drag", "wheel", "preset"};

// Keeps saved bytes on one transcript line. The backslash is doubled so that a newline byte,
// written \n, still differs from a backslash followed by n, written \\n.
std::string escaped_lines(std::string_view bytes)
{
    std::string out;
    for (const char c : bytes) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\\') {
            out += "\\\\";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<Sequence> read_sequences(const std::string& path)
{
    std::istringstream in(file_bytes(path));
    std::vector<Sequence> sequences;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        if (line.starts_with("== ")) {
            sequences.push_back({line.substr(3), {}});
            continue;
        }
        // "type 3 1.5" gives the verb "type" and the argument "3 1.5"; "fit" has no space, so the
        // whole line is the verb and the argument is empty.
        const std::size_t space = line.find(' ');
        Action action{line, line.substr(0, space), space == std::string::npos ? "" : line.substr(space + 1)};
        bool known = false;
        for (const std::string_view verb : kVerbs) known = known || action.verb == verb;
        // An action before the first "== " line is refused too, since back() below needs a
        // sequence to hold it.
        if (!known || sequences.empty()) {
            throw std::runtime_error(path + ", line " + std::to_string(number) + ": unknown action '" + line + "'");
        }
        sequences.back().actions.push_back(std::move(action));
    }
    return sequences;
}

std::string play(const std::vector<Sequence>& sequences, Driver& driver, const std::string& files)
{
    std::string out;
    for (const Sequence& sequence : sequences) {
        out += "== " + sequence.name + "\n";
        driver.start();
        for (const Action& action : sequence.actions) {
            const Observed seen = driver.act(action, files);
            out += "> " + action.line + "\n";
            for (const app::Box& box : seen.boxes) {
                out += "box: " + box.text + "\n";
                for (const std::string& detail : box.details) out += "detail: " + detail + "\n";
                if (!box.fields.empty()) {
                    out += "focus: ";
                    for (std::size_t i = 0; i < box.fields.size(); ++i) {
                        out += (i ? "," : "") + std::to_string(box.fields[i]);
                    }
                    out += "\n";
                }
            }
            // An empty saved file still writes its line; only an absent value writes none.
            if (seen.saved) out += "saved: " + escaped_lines(*seen.saved) + "\n";
            out += "fields: ";
            for (std::size_t i = 0; i < seen.fields.size(); ++i) out += (i ? "|" : "") + seen.fields[i];
            out += "\n";
            out += std::string("projection: ") +
                   (seen.projection == Projection::Parallel ? "parallel" : "perspective") + "\n";
            // Sixteen hex digits for the 64 bits, zero-padded, and the closing null.
            char hex[17];
            std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(seen.picture));
            out += std::string("picture: ") + hex + "\n";
        }
    }
    return out;
}

}  // namespace mirador::parity
