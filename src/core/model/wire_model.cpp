// SPDX-License-Identifier: MIT
#include "model/wire_model.h"

#include <algorithm>

namespace mirador {

void load_house_model(WireModel& model)
{
    // The front face at z = 30, a 16 x 10 rectangle with a gable up to y = 16,
    // then the same outline at z = 54.
    static constexpr double kVertices[10][3] = {
        {0, 0, 30}, {16, 0, 30}, {16, 10, 30}, {8, 16, 30}, {0, 10, 30},
        {0, 0, 54}, {16, 0, 54}, {16, 10, 54}, {8, 16, 54}, {0, 10, 54},
    };
    // The front outline, the five edges that join the faces, the rear outline.
    static constexpr Edge kEdges[15] = {
        {1, 2}, {2, 3}, {3, 4}, {4, 5},  {5, 1},  {1, 6}, {2, 7},  {3, 8},
        {4, 9}, {5, 10}, {6, 7}, {7, 8}, {8, 9}, {9, 10}, {10, 6},
    };
    model.vertex_count = 10;
    for (int i = 0; i < 10; ++i) {
        model.vertices[i] = {kVertices[i][0], kVertices[i][1], kVertices[i][2], 1};
    }
    std::copy(std::begin(kEdges), std::end(kEdges), model.edges.begin());
    model.edge_count = 15;
}

BoundingBox compute_bounding_box(const WireModel& model)
{
    BoundingBox box{32000, 32000, 32000, -32000, -32000, -32000};
    const int n = std::min<std::int32_t>(model.vertex_count, kMaxVertices);
    for (int i = 0; i < n; ++i) {
        const Vec4& v = model.vertices[i];
        if (v.x > box.x_max) box.x_max = v.x;
        if (v.x < box.x_min) box.x_min = v.x;
        if (v.y > box.y_max) box.y_max = v.y;
        if (v.y < box.y_min) box.y_min = v.y;
        if (v.z > box.z_max) box.z_max = v.z;
        if (v.z < box.z_min) box.z_min = v.z;
    }
    return box;
}

}  // namespace mirador
