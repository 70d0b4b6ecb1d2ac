// SPDX-License-Identifier: MIT
// The step pictures' SVG: labels whole inside the picture and clear of each
// other where there is room, the legend in a band below the drawing.
#include "canvas/step_svg.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace mirador {
namespace {

bool overlap(const LabelBox& a, const LabelBox& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST(LabelBoxes, StayInsideAndClearOfEachOther)
{
    // Three labels on one point, one at each corner of the picture.
    const std::vector<Pixel> points{{100, 100}, {100, 100}, {100, 100}, {0, 0}, {199, 199}, {-50, 500}};
    const std::vector<std::pair<int, int>> sizes(points.size(), {30, 12});
    const std::vector<LabelBox> boxes = place_label_boxes(points, sizes, 200, 200);
    ASSERT_EQ(boxes.size(), points.size());
    for (const LabelBox& b : boxes) {
        EXPECT_GE(b.x, 1);
        EXPECT_GE(b.y, 1);
        EXPECT_LE(b.x + b.width, 199);
        EXPECT_LE(b.y + b.height, 199);
    }
    EXPECT_FALSE(overlap(boxes[0], boxes[1]));
    EXPECT_FALSE(overlap(boxes[0], boxes[2]));
    EXPECT_FALSE(overlap(boxes[1], boxes[2]));
    // The first takes the nearest place beside its point: to its right.
    EXPECT_EQ(boxes[0].x, 103);
    EXPECT_EQ(boxes[0].y, 100 - 6);
    EXPECT_FALSE(boxes[0].leader);
}

TEST(LabelBoxes, WithNoRoomNearTheirPointTakeTheNearestFreePlace)
{
    // Two labels in a field of other labels' points (those without a box):
    // every place near them covers a point, so they go to the nearest place
    // clear of the points, right of the field. The first has two such
    // places as near (y 25 and 29): the upper row's comes first. The second
    // takes the nearest place the first leaves it.
    std::vector<Pixel> points{{30, 30}, {32, 31}};
    std::vector<std::pair<int, int>> sizes{{20, 9}, {20, 9}};
    for (int y = 0; y <= 60; y += 5) {
        for (int x = 0; x <= 75; x += 5) {
            points.push_back({x, y});
            sizes.push_back({0, 0});
        }
    }
    const std::vector<LabelBox> boxes = place_label_boxes(points, sizes, 120, 60);
    ASSERT_EQ(boxes.size(), points.size());
    EXPECT_EQ(boxes[0], (LabelBox{81, 25, 20, 9, true}));
    EXPECT_EQ(boxes[1], (LabelBox{81, 37, 20, 9, true}));
}

TEST(StepSvg, TheLegendLiesBelowTheDrawing)
{
    const std::vector<StageLine> lines{{SegmentKind::Model, 1, {0, 0}, {99, 99}},
                                       {SegmentKind::AxisU, 0, {0, 99}, {99, 0}},
                                       {SegmentKind::Projection, 0, {50, 0}, {50, 99}}};
    // The legend's names are the caller's: here each kind's key.
    StageLegend legend{};
    for (int k = 0; k < kSegmentKindCount; ++k) legend[std::size_t(k)] = segment_kind_key(static_cast<SegmentKind>(k));
    const std::vector<SvgLabel> labels{{"VRP", {99, 0}}, {"a < b & c", {0, 99}}};
    const std::string svg = step_svg(100, 100, lines, labels, legend);
    const StepPicture picture = step_picture(100, 100, lines, labels, legend);
    ASSERT_GT(picture.band, 0);
    EXPECT_NE(svg.find("height=\"" + std::to_string(100 + picture.band) + "\""), std::string::npos);
    // The legend names exactly the kinds drawn, each below row 100.
    const std::regex entry("<text x=\"(\\d+)\" y=\"(\\d+)\" fill=\"#[0-9a-f]{6}\">([^<]*)</text>");
    int entries = 0;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), entry); it != std::sregex_iterator(); ++it) {
        ++entries;
        EXPECT_GT(std::stoi((*it)[2]), 100) << (*it)[3];
    }
    EXPECT_EQ(entries, 3);
    EXPECT_NE(svg.find(">projection<"), std::string::npos);
    EXPECT_EQ(svg.find(">clipped-away<"), std::string::npos);
    // Label texts are escaped.
    EXPECT_NE(svg.find(">a &lt; b &amp; c<"), std::string::npos);
}

TEST(StepPicture, LabelsAreAtLeastTheSizeAsked)
{
    const std::vector<StageLine> lines{{SegmentKind::Model, 1, {0, 0}, {239, 239}}};
    StageLegend legend{};
    for (int k = 0; k < kSegmentKindCount; ++k) legend[std::size_t(k)] = segment_kind_key(static_cast<SegmentKind>(k));
    const std::vector<SvgLabel> labels{{"VRP", {120, 120}}};
    // side, least size asked, size laid out: the picture's own size unless
    // a larger one is asked (a presentation's).
    const struct {
        int side;
        int least;
        int size;
    } cases[] = {{240, 0, 11}, {240, 18, 18}, {240, 8, 11}, {1200, 0, 30}, {1200, 18, 30}, {1200, 40, 40}};
    for (const auto& c : cases) {
        const StepPicture picture = step_picture(c.side, c.side, lines, labels, legend, c.least);
        EXPECT_EQ(picture.font_size, c.size) << c.side << " " << c.least;
        ASSERT_EQ(picture.labels.size(), 1u);
        // The box holds the text at that size, and the legend's rows too.
        EXPECT_EQ(picture.labels[0].box.width, label_size("VRP", c.size).first) << c.side << " " << c.least;
        EXPECT_EQ(picture.labels[0].box.height, label_size("VRP", c.size).second) << c.side << " " << c.least;
        EXPECT_GE(picture.band, text_height(c.size)) << c.side << " " << c.least;
    }
}

}  // namespace
}  // namespace mirador
