// The house's expected lines as pairs of points, for the tests that look at
// pixels with Qt.
#pragma once

#include <QPoint>
#include <cstddef>
#include <utility>
#include <vector>

#include "house_table.h"

namespace mirador::testing {

using Segment = std::pair<QPoint, QPoint>;
using Segments = std::vector<Segment>;

template <std::size_t N>
Segments segments(const HouseLine (&lines)[N])
{
    Segments s;
    for (const HouseLine& l : lines) s.push_back({QPoint(l.x0, l.y0), QPoint(l.x1, l.y1)});
    return s;
}

inline const Segments kHousePerspectiveSegments = segments(kHousePerspective);
inline const Segments kHouseParallelSegments = segments(kHouseParallel);

}  // namespace mirador::testing
