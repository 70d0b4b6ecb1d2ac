// SPDX-License-Identifier: MIT
// The parity table played against the viewer's layer alone.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include "layer_face.h"
#include "parity.h"

namespace mirador::parity {
namespace {

// Plays the parity table through a LayerFace and compares the transcript with a stored one. start
// must come before act: it builds the viewer and face that act uses, and replaces those of the
// sequence before. act turns each verb into viewer calls, then reads the result back from the
// face, which holds what was shown and written.
class LayerDriver : public Driver {
public:
    void start() override { run_ = std::make_unique<testing::LayerViewer>(); }
    // Files are named as a user picks them: by their name, in their folder.

    Observed act(const Action& action, const std::string& /*files*/) override
    {
        testing::LayerFace& face = run_->face;
        app::Viewer& viewer = run_->viewer;
        // Boxes and files left by earlier actions go first, so that those observed belong to this
        // action alone; the field texts, projection and scene carry over from one action to the
        // next.
        face.boxes.clear();
        face.written.clear();
        if (action.verb == "type") {
            const std::size_t space = action.argument.find(' ');
            const int number = std::stoi(action.argument.substr(0, space));
            const std::string text = space == std::string::npos ? "" : action.argument.substr(space + 1);
            // Fields count from 1 in the table and the viewer but from 0 here: "type 3 1.5" sets
            // shown_texts[2] and calls set_field_text(3, "1.5"). The face is set as well because
            // the observed fields are read from it.
            face.shown_texts[static_cast<std::size_t>(number - 1)] = text;
            viewer.set_field_text(number, text);
        } else if (action.verb == "redraw") {
            viewer.redraw();
        } else if (action.verb == "projection") {
            face.shown_projection = action.argument == "parallel" ? Projection::Parallel : Projection::Perspective;
            viewer.choose_projection(face.shown_projection);
        } else if (action.verb == "open-scene") {
            viewer.open_scene(action.argument);
        } else if (action.verb == "open-camera") {
            viewer.open_camera_file(action.argument);
        } else if (action.verb == "fit") {
            viewer.fit();
        } else if (action.verb == "initial") {
            viewer.initial_camera();
        } else if (action.verb == "undo") {
            viewer.undo();
        } else if (action.verb == "redo") {
            viewer.redo();
        } else if (action.verb == "drag" || action.verb == "shift-drag") {
            // "drag 30 -10" becomes one whole gesture, begun and ended around a single drag(30,
            // -10, false).
            const std::size_t space = action.argument.find(' ');
            viewer.begin_gesture();
            viewer.drag(std::stod(action.argument.substr(0, space)), std::stod(action.argument.substr(space + 1)),
                        action.verb == "shift-drag");
            viewer.end_gesture();
        } else if (action.verb == "wheel") {
            viewer.wheel(std::stoi(action.argument));
        } else if (action.verb == "preset") {
            viewer.preset(*find_preset(action.argument));
        } else if (action.verb == "save-camera") {
            viewer.save_camera_file("camara.camera");
        }
        Observed seen;
        seen.boxes = face.boxes;
        // Found only when this action wrote the file, under the same name that save-camera passes
        // above; otherwise saved stays empty.
        if (const auto saved = face.written.find("camara.camera"); saved != face.written.end()) {
            seen.saved = saved->second;
        }
        seen.fields = face.shown_texts;
        seen.projection = face.shown_projection;
        seen.picture = scene_hash(400, 400, [&](int x, int y) { return face.scene.at(x, y) == 1; });
        return seen;
    }

private:
    std::unique_ptr<testing::LayerViewer> run_;
};

TEST(ParityTable, TheLayerWritesTheExpectedTranscript)
{
    const std::string dir = MIRADOR_PARITY_DIR;
    LayerDriver driver;
    // Bare file names in the table resolve in this folder. dir has to be absolute, because the
    // paths built from it are still read after the change of directory.
    ASSERT_EQ(chdir((dir + "/files").c_str()), 0);
    const std::string transcript = play(read_sequences(dir + "/sequences.txt"), driver, dir + "/files");
    // MIRADOR_PARITY_WRITE=FILE writes the transcript, to review a change of
    // the table.
    if (const char* out = std::getenv("MIRADOR_PARITY_WRITE")) std::ofstream(out, std::ios::binary) << transcript;
    EXPECT_EQ(transcript, file_bytes(dir + "/expected.txt"));
}

}  // namespace
}  // namespace mirador::parity
