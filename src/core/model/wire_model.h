// SPDX-License-Identifier: MIT
// The wireframe model: a fixed-capacity list of vertices and of edges, the
// built-in house, and the model's axis-aligned extent.
//
// Invariants every user relies on: vertex_count <= kMaxVertices,
// edge_count <= kMaxEdges, and the from and to of every edge in use lie in
// 1..vertex_count. A count of 0 or less means none. Entries beyond the counts
// are never cleared.
#pragma once

#include <array>
#include <cstdint>

#include "geometry/vec.h"

namespace mirador {

// The capacity of a model.
inline constexpr int kMaxVertices = 100;
inline constexpr int kMaxEdges = 100;

// Vertex n of the model is element n - 1.
using VertexArray = std::array<Vec4, kMaxVertices>;

// One edge: two 1-based vertex numbers.
struct Edge {
    std::uint8_t from = 0;
    std::uint8_t to = 0;
    friend bool operator==(const Edge&, const Edge&) = default;
};

struct WireModel {
    VertexArray vertices{};                // vertex n is vertices[n - 1], w = 1
    std::int32_t vertex_count = 0;
    std::int32_t edge_count = 0;
    std::array<Edge, kMaxEdges> edges{};   // edge n is edges[n - 1], drawn in order
    friend bool operator==(const WireModel&, const WireModel&) = default;
};

// Replaces the model with the house of 10 vertices and 15 edges. Vertices 11
// to 100 and edges 16 to 100 keep their contents.
void load_house_model(WireModel& model);

struct BoundingBox {
    double x_min = 0, y_min = 0, z_min = 0;
    double x_max = 0, y_max = 0, z_max = 0;
    friend bool operator==(const BoundingBox&, const BoundingBox&) = default;
};

// The extent of vertices 1..vertex_count. It starts from minima of 32000 and
// maxima of -32000 and only moves them outwards, so a model without vertices
// keeps those starting values.
BoundingBox compute_bounding_box(const WireModel& model);

}  // namespace mirador
