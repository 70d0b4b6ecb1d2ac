// SPDX-License-Identifier: MIT
// The viewer's rules, through a face with no windows.
#include <functional>
#include <iterator>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "layer_face.h"
#include "parity.h"

namespace mirador {
namespace {

using testing::LayerViewer;

// Reduces a scene to one number, so that two pictures can be compared without keeping either.
// Pixels of colour index 1 count as set and those of any other index as clear, over 400 x 400
// pixels.
std::uint64_t picture_of(const Image& scene)
{
    return parity::scene_hash(400, 400, [&](int x, int y) { return scene.at(x, y) == 1; });
}

const std::string kFiles = std::string(MIRADOR_PARITY_DIR) + "/files";

TEST(ViewerRules, OneBoxAtATimeAndEachFailureWaitsOnce)
{
    LayerViewer run;
    // Keeps a shown box open until close_box(), so that further failures can arise behind it. The
    // face's boxes list is a history: closing a box does not shorten it.
    run.face.hold_boxes = true;
    run.viewer.set_field_text(1, "abc");
    run.viewer.redraw();
    ASSERT_EQ(run.face.boxes.size(), 1u);
    EXPECT_EQ(run.face.boxes[0].text, "'abc' is not a valid floating point value.");
    EXPECT_EQ(run.face.boxes[0].fields, std::vector<int>{1});

    // While it is open: the same failure again does not wait; another one
    // waits, once however often it arises.
    run.viewer.redraw(app::Origin::Repaint);
    // The field is the same but the text is new, so the message differs and this counts as another
    // failure. Three redraws meet it, one of them a repaint, and it still waits only once.
    run.viewer.set_field_text(1, "def");
    run.viewer.redraw();
    run.viewer.redraw();
    run.viewer.redraw(app::Origin::Repaint);
    EXPECT_EQ(run.face.boxes.size(), 1u);
    EXPECT_TRUE(run.viewer.box_open());

    // Closing the first box shows the waiting one at once, which takes the count from 1 to 2. The
    // second close finds nothing waiting.
    run.face.close_box();
    ASSERT_EQ(run.face.boxes.size(), 2u);
    EXPECT_EQ(run.face.boxes[1].text, "'def' is not a valid floating point value.");
    run.face.close_box();
    EXPECT_EQ(run.face.boxes.size(), 2u);
    EXPECT_FALSE(run.viewer.box_open());
}

TEST(ViewerRules, ARepaintDoesNotShowAgainWhatWasShownUntilSomethingChanges)
{
    LayerViewer run;
    run.viewer.set_field_text(4, "0");
    run.viewer.set_field_text(6, "0");
    run.viewer.redraw(app::Origin::Repaint);
    ASSERT_EQ(run.face.boxes.size(), 1u);
    run.viewer.redraw(app::Origin::Repaint);
    EXPECT_EQ(run.face.boxes.size(), 1u);
    // A command shows it again; so does a repaint after a field changed.
    run.viewer.redraw();
    EXPECT_EQ(run.face.boxes.size(), 2u);
    // A new text that still leaves the redraw failing. The third box shows that a change of text
    // is enough for a repaint to report again.
    run.viewer.set_field_text(5, "0.0");
    run.viewer.redraw(app::Origin::Repaint);
    EXPECT_EQ(run.face.boxes.size(), 3u);
    // Typing the same text again changes nothing.
    run.viewer.set_field_text(5, "0.0");
    run.viewer.redraw(app::Origin::Repaint);
    EXPECT_EQ(run.face.boxes.size(), 3u);
}

TEST(ViewerRules, AFailedReadErasesOnlyAPictureOfTheOtherProjection)
{
    LayerViewer run;
    // Taken before any redraw is asked for: a new LayerViewer has already drawn its starting
    // model.
    const std::uint64_t house = picture_of(run.face.scene);
    const std::uint64_t nothing = parity::scene_hash(400, 400, [](int, int) { return false; });
    // If the two hashes were equal, the checks below could not tell a kept picture from an erased
    // one.
    ASSERT_NE(house, nothing);
    run.viewer.set_field_text(1, "x");
    run.viewer.redraw();
    EXPECT_EQ(picture_of(run.face.scene), house);
    // Choosing a projection redraws at once. Field 1 still holds "x", so this read fails too, but
    // the old picture is in perspective and must not stand under the parallel choice. The failure
    // gives the second box.
    run.viewer.choose_projection(Projection::Parallel);
    EXPECT_EQ(picture_of(run.face.scene), nothing);
    EXPECT_EQ(run.face.boxes.size(), 2u);
}

TEST(ViewerRules, AFileDroppedWhileASceneLoadsIsOpenedAfterIt)
{
    LayerViewer run;
    // The load stays pending until finish_load(), which leaves time for other files to be opened
    // meanwhile.
    run.face.hold_loads = true;
    run.viewer.open_scene(kFiles + "/cube.scene");
    ASSERT_TRUE(run.viewer.loading());
    run.viewer.open_path(kFiles + "/parallel.camera");
    run.viewer.open_scene(kFiles + "/flat_triangle.scene");  // a second open waits too; the last one wins
    run.viewer.open_path(kFiles + "/parallel.camera");
    // The face still holds the first load, so none of the three later requests has replaced it.
    EXPECT_EQ(run.face.held_load, kFiles + "/cube.scene");
    // Released before the load finishes, so that whatever the viewer opens next is not held in its
    // turn.
    run.face.hold_loads = false;
    run.face.finish_load(kFiles + "/cube.scene");
    // Eight vertices are the cube's: the triangle scene, replaced in the queue by the last camera,
    // was never opened.
    EXPECT_EQ(run.viewer.state().model.vertex_count, 8);
    EXPECT_EQ(run.viewer.projection(), Projection::Parallel);
    EXPECT_EQ(run.face.shown_projection, Projection::Parallel);
    EXPECT_TRUE(run.face.boxes.empty());
}

TEST(ViewerRules, ACancelledLoadLeavesEverythingAsItWas)
{
    LayerViewer run;
    // Typed but not drawn, so the test also covers a pending text, which a cancelled load must
    // keep.
    run.viewer.set_field_text(1, "17");
    const ViewerState before = run.viewer.state();
    const FieldTexts texts = run.viewer.field_texts();
    run.face.hold_loads = true;
    run.viewer.open_scene(kFiles + "/cube.scene");
    // The second argument reports the load as cancelled.
    run.face.finish_load(kFiles + "/cube.scene", true);
    EXPECT_FALSE(run.viewer.loading());
    EXPECT_EQ(run.viewer.state().model, before.model);
    EXPECT_EQ(run.viewer.field_texts(), texts);
    EXPECT_TRUE(run.face.boxes.empty());
}

TEST(ViewerRules, ACameraFileBeyondTheLimitIsRefusedByItsSize)
{
    LayerViewer run;
    const FieldTexts texts = run.viewer.field_texts();
    const std::string start(kMaxCameraFileSize + 1, '#');
    // The bytes and the file's size are passed separately: here only the beginning of the file,
    // one byte over the limit, with 200000 as the whole size.
    run.viewer.open_camera_bytes("grande.camera", start, 200000);
    ASSERT_EQ(run.face.boxes.size(), 1u);
    EXPECT_NE(run.face.boxes[0].text.find("grande.camera"), std::string::npos);
    EXPECT_NE(run.face.boxes[0].text.find("64 KiB"), std::string::npos);
    EXPECT_EQ(run.viewer.field_texts(), texts);
    // Within the limit, the bytes are the camera.
    run.viewer.open_camera_bytes("p.camera", "projection=parallel\n", 20);
    // The 20 given above is the exact length of that one line, its newline included.
    EXPECT_EQ(run.viewer.projection(), Projection::Parallel);
    EXPECT_EQ(run.face.boxes.size(), 1u);
}

TEST(ViewerRules, SavingACameraWritesOnlyFieldsThatRead)
{
    LayerViewer run;
    run.viewer.save_camera_file("a.camera");
    // Checked by count() before the lookup, because operator[] on a map would add an empty entry
    // for a missing name.
    ASSERT_EQ(run.face.written.count("a.camera"), 1u);
    const std::string& saved = run.face.written["a.camera"];
    EXPECT_TRUE(saved.starts_with("# Mirador 3D camera\nvrp.x=16\nvrp.y=0\nvrp.z=54\n")) << saved;
    EXPECT_TRUE(saved.ends_with("\nvmax=35\nprojection=perspective\n")) << saved;
    // One unreadable field stops the whole save: no file is written, and the box names field 13.
    run.viewer.set_field_text(13, "q");
    run.viewer.save_camera_file("b.camera");
    EXPECT_EQ(run.face.written.count("b.camera"), 0u);
    ASSERT_EQ(run.face.boxes.size(), 1u);
    EXPECT_EQ(run.face.boxes[0].fields, std::vector<int>{13});
}

TEST(ViewerRules, AStageShownFollowsEveryRedrawAndTheFailureBeforeDrawing)
{
    LayerViewer run;
    run.face.stages = true;
    run.viewer.redraw();
    ASSERT_EQ(run.face.stage_shows.size(), 1u);
    EXPECT_FALSE(run.face.stage_shows[0].stopped);
    EXPECT_EQ(run.face.stage_shows[0].trace.edges.size(), 15u);
    // The read fails before anything is drawn, yet the step view is still told, this time with the
    // reason in stopped.
    run.viewer.set_field_text(2, "y");
    run.viewer.redraw();
    ASSERT_EQ(run.face.stage_shows.size(), 2u);
    ASSERT_TRUE(run.face.stage_shows[1].stopped);
    EXPECT_EQ(run.face.stage_shows[1].stopped->in_words, "un texto que no es un número");
    // What a face that opens "Etapas" now asks for is the same.
    EXPECT_TRUE(run.viewer.last_redraw().stopped);
}

TEST(ViewerRules, AModelWithoutVerticesIsWarnedOfInTheStepView)
{
    LayerViewer run;
    run.face.stages = true;
    run.viewer.open_scene(kFiles + "/no_vertices.scene");
    // back() on an empty vector is undefined, so the test has to end here if no stage was shown.
    ASSERT_FALSE(run.face.stage_shows.empty());
    EXPECT_EQ(run.face.stage_shows.back().hints,
              std::vector<std::string>{"el modelo no tiene vértices: no hay nada que dibujar"});
    EXPECT_TRUE(run.face.boxes.empty());
    run.viewer.open_scene(kFiles + "/cube.scene");
    EXPECT_TRUE(run.face.stage_shows.back().hints.empty());
}

// The history here is the start, "16.000" in perspective, "16.000" in parallel, 1e-300 in
// parallel, then the typed "5". Four undos walk back through it, and two redos from the start land
// on "16.000" in parallel.
TEST(ViewerRules, UndoBringsBackEveryCameraDrawnWithItsExactTexts)
{
    LayerViewer run;
    const FieldTexts start = run.viewer.field_texts();
    run.viewer.set_field_text(1, "16.000");  // reads as 16, but its own text
    run.viewer.redraw();
    run.viewer.choose_projection(Projection::Parallel);
    run.viewer.open_camera_bytes("c.camera", "vrp.x=1e-300\n", 13);
    run.viewer.set_field_text(2, "5");  // typed, not drawn
    EXPECT_TRUE(run.viewer.can_undo());

    run.viewer.undo();  // the typed text first
    // Fields are numbered from 1 in set_field_text() but from 0 in the text arrays, so index 1 is
    // the field 2 typed above.
    EXPECT_EQ(run.viewer.field_texts()[1], "0");
    EXPECT_EQ(run.face.shown_texts[0], "1e-300");
    run.viewer.undo();
    EXPECT_EQ(run.face.shown_texts[0], "16.000");
    EXPECT_EQ(run.face.shown_projection, Projection::Parallel);
    run.viewer.undo();
    EXPECT_EQ(run.face.shown_projection, Projection::Perspective);
    EXPECT_EQ(run.viewer.projection(), Projection::Perspective);
    run.viewer.undo();
    EXPECT_EQ(run.face.shown_texts, start);
    EXPECT_FALSE(run.viewer.can_undo());
    run.viewer.redo();
    run.viewer.redo();
    EXPECT_EQ(run.face.shown_texts[0], "16.000");
    EXPECT_EQ(run.viewer.projection(), Projection::Parallel);
    // The picture is the one the texts draw.
    const std::uint64_t redone = picture_of(run.face.scene);
    run.viewer.redraw();
    // A fresh redraw from the restored texts gives the same hash, so redo had brought back the
    // picture along with the texts.
    EXPECT_EQ(picture_of(run.face.scene), redone);
    EXPECT_TRUE(run.face.boxes.empty());
}

// After every move the fields show the moved camera's numbers as a camera
// file writes them, with the viewer's separator, whatever texts they held
// and however many moves wrote them before.
TEST(ViewerRules, AMoveShowsTheMovedCamerasNumbersInFull)
{
    for (const std::string separator : {".", ","}) {
        LayerViewer run(separator);
        // Taken once for all steps: they move only the camera, so the model's box, which the
        // expected orbits need, stays the same.
        const BoundingBox box = run.viewer.state().box;
        // Each step moves the camera drawn last, or types VRP x and redraws.
        using Move = std::function<ViewParams(const ViewParams&)>;
        const std::pair<std::function<void()>, Move> steps[] = {
            {[&] { run.viewer.pan({1, 0}); }, [](const ViewParams& p) { return pan(p, 1, 0); }},
            {[&] { run.viewer.pan({-1, 0}); }, [](const ViewParams& p) { return pan(p, -1, 0); }},
            {[&] { run.viewer.orbit({10, 5}); }, [&](const ViewParams& p) { return orbit(p, box, 10, 5); }},
            {[&] {
                 // The test plays the user here, so it changes the face's text itself as well as
                 // telling the viewer. Otherwise the comparison of both after the step would not
                 // hold. With a comma the text is "16,000", which must read as 16.
                 run.face.shown_texts[0] = "16" + separator + "000";  // typed, as the field shows it
                 run.viewer.set_field_text(1, run.face.shown_texts[0]);
                 run.viewer.redraw();
             },
             nullptr},
            {[&] { run.viewer.pan({0, 0.5}); }, [](const ViewParams& p) { return pan(p, 0, 0.5); }},
            {[&] { run.viewer.zoom(2); }, [](const ViewParams& p) { return zoom(p, 2); }},
            {[&] { run.viewer.pan({0, -0.5}); }, [](const ViewParams& p) { return pan(p, 0, -0.5); }},
            {[&] { run.viewer.orbit({-10, -5}); }, [&](const ViewParams& p) { return orbit(p, box, -10, -5); }},
        };
        for (std::size_t i = 0; i < std::size(steps); ++i) {
            const auto& [step, move] = steps[i];
            // Copied before the step runs, since the expected camera is worked out from the one
            // drawn last.
            const ViewParams before = run.viewer.state().params;
            step();
            EXPECT_EQ(run.face.shown_texts, run.viewer.field_texts()) << separator << " " << i;
            // The typing step has nullptr for its move, and an empty std::function tests false, so
            // only the face and the viewer are compared for it.
            if (move) {
                // The expected texts come from applying the same move directly to the earlier
                // parameters and writing the result as a camera file would. Texts are compared,
                // not numbers within a tolerance, so a difference in any written digit fails.
                EXPECT_EQ(run.face.shown_texts, field_texts_of(camera_file_of(move(before)), separator))
                    << separator << " " << i;
            }
        }
        // No box in either round also means that the viewer could read back the texts it wrote
        // with its own separator.
        EXPECT_TRUE(run.face.boxes.empty());
    }
}

}  // namespace
}  // namespace mirador
