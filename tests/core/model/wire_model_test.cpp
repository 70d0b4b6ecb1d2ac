// SPDX-License-Identifier: MIT
// The built-in house and the bounding box.
#include "model/wire_model.h"

#include <gtest/gtest.h>

#include <vector>

namespace mirador {
namespace {

// Loads the built-in house and computes bounding boxes, comparing both with known values. The
// vertex array is indexed from 0, but an edge names its vertices from 1, so Edge{10, 6} joins
// vertices[9] and vertices[5]. A box lists its three minima and then its three maxima, and covers
// only the vertices that vertex_count admits.
TEST(House, CountsAndBox)
{
    WireModel m;
    load_house_model(m);
    EXPECT_EQ(m.vertex_count, 10);
    EXPECT_EQ(m.edge_count, 15);
    EXPECT_EQ(m.vertices[3], (Vec4{8, 16, 30, 1}));
    EXPECT_EQ(m.vertices[9], (Vec4{0, 10, 54, 1}));
    EXPECT_EQ(m.edges[14], (Edge{10, 6}));
    EXPECT_EQ(compute_bounding_box(m), (BoundingBox{0, 0, 30, 16, 16, 54}));
}

TEST(House, LeavesEntriesBeyondItsCountsAlone)
{
    WireModel m;
    m.vertex_count = 12;
    m.vertices[10] = {1, 2, 3, 1};
    m.vertices[11] = {4, 5, 6, 1};
    m.edges[15] = {11, 12};
    load_house_model(m);
    EXPECT_EQ(m.vertex_count, 10);
    EXPECT_EQ(m.vertices[10], (Vec4{1, 2, 3, 1}));
    EXPECT_EQ(m.vertices[11], (Vec4{4, 5, 6, 1}));
    EXPECT_EQ(m.edges[15], (Edge{11, 12}));
    // The box reads only vertices 1 to 10.
    EXPECT_EQ(compute_bounding_box(m), (BoundingBox{0, 0, 30, 16, 16, 54}));
}

TEST(BoundingBox, Cases)
{
    struct Case {
        const char* name;
        std::vector<Vec4> vertices;
        BoundingBox box;
    };
    // The minima start at 32000 and the maxima at -32000, so x values of 40000 and 50000 leave the
    // minimum at 32000. In the falling case the maximum 3 survives only if the first vertex
    // updates both bounds.
    const Case cases[] = {
        {"no vertices", {}, {32000, 32000, 32000, -32000, -32000, -32000}},
        {"growing", {{1, 1, 1, 1}, {2, 2, 2, 1}, {3, 3, 3, 1}}, {1, 1, 1, 3, 3, 3}},
        {"falling", {{3, 3, 3, 1}, {2, 2, 2, 1}, {1, 1, 1, 1}}, {1, 1, 1, 3, 3, 3}},
        {"one vertex", {{5, -7, 2, 1}}, {5, -7, 2, 5, -7, 2}},
        {"beyond the start values", {{40000, 0, 0, 1}, {50000, 0, 0, 1}},
         {32000, 0, 0, 50000, 0, 0}},
    };
    for (const Case& c : cases) {
        WireModel m;
        m.vertex_count = static_cast<int>(c.vertices.size());
        std::copy(c.vertices.begin(), c.vertices.end(), m.vertices.begin());
        EXPECT_EQ(compute_bounding_box(m), c.box) << c.name;
    }
    // A negative count acts as zero: the start values come back unchanged.
    WireModel negative;
    negative.vertex_count = -4;
    EXPECT_EQ(compute_bounding_box(negative),
              (BoundingBox{32000, 32000, 32000, -32000, -32000, -32000}));
}

}  // namespace
}  // namespace mirador
