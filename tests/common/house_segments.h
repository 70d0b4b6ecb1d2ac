// The house's expected lines as pairs of points, for the tests that look at
// pixels with Qt.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPen>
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

// The picture the segments make on a blank image, drawn with Qt's own
// aliased 1-pixel lines: the reference the tests compare the viewer with.
inline QImage drawn_segments(const Segments& segments, QSize size, QRgb background)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    QPen pen(Qt::black);
    pen.setCosmetic(true);
    painter.setPen(pen);
    for (const auto& [a, b] : segments) painter.drawLine(a, b);
    return image;
}

inline const Segments kHousePerspectiveSegments = segments(kHousePerspective);
inline const Segments kHouseParallelSegments = segments(kHouseParallel);

}  // namespace mirador::testing
