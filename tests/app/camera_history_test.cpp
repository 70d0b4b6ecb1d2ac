// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "app/camera_history.h"

namespace mirador::app {
namespace {

CameraTexts camera(const char* vrp_x, Projection projection = Projection::Perspective)
{
    CameraTexts c{initial_field_texts("."), projection};
    c.texts[0] = vrp_x;
    return c;
}

TEST(CameraHistory, UndoAndRedoWalkTheCamerasDrawn)
{
    CameraHistory history(camera("16"));
    EXPECT_FALSE(history.undo());
    history.drew(camera("16"));  // the same camera again: no step
    history.drew(camera("1e-300"));
    history.drew(camera("1e-300", Projection::Parallel));
    EXPECT_EQ(history.undo(), camera("1e-300"));
    EXPECT_EQ(history.undo(), camera("16"));
    EXPECT_FALSE(history.undo());
    EXPECT_EQ(history.redo(), camera("1e-300"));
    EXPECT_EQ(history.current(), camera("1e-300"));
    // A new camera forgets what could be redone.
    history.drew(camera("-0"));
    EXPECT_FALSE(history.redo());
    EXPECT_EQ(history.undo(), camera("1e-300"));
}

TEST(CameraHistory, AGestureIsOneStep)
{
    CameraHistory history(camera("16"));
    history.begin_gesture();
    for (const char* x : {"17", "18", "19"}) history.drew(camera(x));
    history.end_gesture();
    EXPECT_EQ(history.current(), camera("19"));
    EXPECT_EQ(history.undo(), camera("16"));
    EXPECT_FALSE(history.can_undo());
    // A gesture that comes back where it began is no step; an undo during
    // a gesture ends it first.
    history.begin_gesture();
    history.drew(camera("20"));
    history.drew(camera("16"));
    history.end_gesture();
    EXPECT_FALSE(history.can_undo());
    history.begin_gesture();
    history.drew(camera("21"));
    EXPECT_EQ(history.undo(), camera("16"));
    EXPECT_FALSE(history.in_gesture());
}

TEST(CameraHistory, KeepsItsLimit)
{
    CameraHistory history(camera("0"));
    for (std::size_t i = 1; i <= CameraHistory::kLimit + 5; ++i) history.drew(camera(std::to_string(i).c_str()));
    std::size_t undone = 0;
    while (history.undo()) ++undone;
    EXPECT_EQ(undone, CameraHistory::kLimit);
    EXPECT_EQ(history.current(), camera("5"));
}

}  // namespace
}  // namespace mirador::app
