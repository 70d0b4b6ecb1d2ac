// SPDX-License-Identifier: MIT
// Cameras compared bit for bit, and the small models the camera's moves and
// presets are drawn with.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "model/wire_model.h"
#include "view_settings/fields.h"
#include "view_settings/view_params.h"

namespace mirador::testing {

inline std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// Every number of two cameras, bit for bit (so the sign of zero counts),
// and the rest of them as values.
inline ::testing::AssertionResult same_bits(const ViewParams& a, const ViewParams& b)
{
    ViewParams x = a;
    ViewParams y = b;
    for (const FieldDescriptor& field : kFields) {
        if (bits(field.value(x)) != bits(field.value(y))) {
            return ::testing::AssertionFailure()
                   << field.name << ": " << std::hexfloat << field.value(x) << " against "
                   << field.value(y);
        }
    }
    if (a.viewport != b.viewport || a.projection != b.projection) {
        return ::testing::AssertionFailure() << "viewport or projection";
    }
    return ::testing::AssertionSuccess();
}

// A cube of side 2 * half about `centre`, 8 vertices and 12 edges.
inline WireModel cube_model(Vec3 centre = {0, 0, 0}, double half = 10)
{
    WireModel m;
    for (int i = 0; i < 8; ++i) {
        m.vertices[static_cast<std::size_t>(i)] = {centre.x + ((i & 1) ? half : -half),
                                                   centre.y + ((i & 2) ? half : -half),
                                                   centre.z + ((i & 4) ? half : -half), 1};
    }
    m.vertex_count = 8;
    constexpr std::uint8_t ends[12][2] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {1, 3}, {2, 4},
                                          {5, 7}, {6, 8}, {1, 5}, {2, 6}, {3, 7}, {4, 8}};
    for (int e = 0; e < 12; ++e) m.edges[static_cast<std::size_t>(e)] = {ends[e][0], ends[e][1]};
    m.edge_count = 12;
    return m;
}

inline WireModel house_model()
{
    WireModel m;
    load_house_model(m);
    return m;
}

}  // namespace mirador::testing
