// SPDX-License-Identifier: MIT
// The house's expected lines as pairs of points, for the tests that look at
// pixels with Qt.
#pragma once

#include <QImage>
#include <QPoint>
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include <QFile>
#include <QString>

#include "core/open_scene.h"
#include "core/viewer_state.h"
#include "house_table.h"
#include "line_reference.h"
#include "recording_surface.h"

namespace mirador::testing {

using PixelLine = std::pair<QPoint, QPoint>;
using PixelLines = std::vector<PixelLine>;

template <std::size_t N>
PixelLines segments(const HouseLine (&lines)[N])
{
    PixelLines s;
    for (const HouseLine& l : lines) s.push_back({QPoint(l.x0, l.y0), QPoint(l.x1, l.y1)});
    return s;
}

// The picture the segments make on a blank image, each pixel decided from
// the line equation (line_reference.h): the reference the tests compare the
// viewer with.
inline QImage drawn_segments(const PixelLines& segments, QSize size, QRgb background)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(background);
    for (const auto& [a, b] : segments) {
        const int left = std::max(0, std::min(a.x(), b.x()));
        const int right = std::min(size.width() - 1, std::max(a.x(), b.x()));
        const int top = std::max(0, std::min(a.y(), b.y()));
        const int bottom = std::min(size.height() - 1, std::max(a.y(), b.y()));
        for (int y = top; y <= bottom; ++y) {
            for (int x = left; x <= right; ++x) {
                if (on_line({a.x(), a.y()}, {b.x(), b.y()}, x, y)) image.setPixel(x, y, qRgb(0, 0, 0));
            }
        }
    }
    return image;
}

inline const PixelLines kHousePerspectiveSegments = segments(kHousePerspective);
inline const PixelLines kHouseParallelSegments = segments(kHouseParallel);

// What the viewer draws for a scene file just opened: the fit to its box with
// the 400 x 400 viewport of the last redraw.
inline PixelLines fitted_lines(const QString& path)
{
    ViewerState state;
    initialize_viewer_state(state);
    state.params.viewport = {0, 400, 0, 400};
    (void)open_scene(state, QFile::encodeName(path).toStdString(), ".");
    RecordingSurface recording(400);
    redraw(state.params, state.model, recording);
    PixelLines lines;
    const auto& calls = recording.calls();
    for (std::size_t i = 0; i + 1 < calls.size(); i += 2) {
        lines.push_back({{calls[i].at.x, calls[i].at.y}, {calls[i + 1].at.x, calls[i + 1].at.y}});
    }
    return lines;
}

}  // namespace mirador::testing
