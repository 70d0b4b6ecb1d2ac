// SPDX-License-Identifier: MIT
#include "ui/window_icon.h"

#include <initializer_list>
#include <utility>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

namespace mirador::ui {

namespace {

// The icon's drawing on a 128 x 128 grid, as in packaging/mirador3d.svg.
void draw_icon(QPainter& painter)
{
    // Set before the first shape, as painter settings hold only for what is drawn after them. At
    // 16 pixels the slanted lines are thinner than a pixel and need the smoothing.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1f, 0x3a, 0x66));
    painter.drawRoundedRect(QRectF(6, 6, 116, 116), 18, 18);

    const auto pen = [](QColor colour, qreal width) {
        QPen p(colour, width);
        p.setCapStyle(Qt::RoundCap);
        p.setJoinStyle(Qt::RoundJoin);
        return p;
    };
    const auto polygon = [](std::initializer_list<QPointF> points) { return QPolygonF(points); };

    // The far gable goes first and unfilled, so the background shows through it.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(pen(QColor(0x8f, 0xb3, 0xe0), 2.5));
    painter.drawPolygon(polygon({{70.2, 54}, {101.4, 66.4}, {101.4, 41.6}, {84.2, 24}, {70.2, 34}}));

    painter.setPen(pen(QColor(0xc9, 0xdc, 0xf5), 3));
    // Each pair becomes its own subpath, running from a far corner to the matching near one.
    QPainterPath long_edges;
    for (const auto& [from, to] : {std::pair<QPointF, QPointF>{{70.2, 54}, {26.6, 75.6}},
                                   {{101.4, 66.4}, {59, 104}},
                                   {{101.4, 41.6}, {59, 64}},
                                   {{84.2, 24}, {40.2, 34}},
                                   {{70.2, 34}, {26.6, 46.8}}}) {
        long_edges.moveTo(from);
        long_edges.lineTo(to);
    }
    painter.drawPath(long_edges);

    // The near gable comes last because its fill and white outline cover the ends of the long
    // edges.
    painter.setBrush(QColor(0x2e, 0x51, 0x89));
    painter.setPen(pen(Qt::white, 3.5));
    painter.drawPolygon(polygon({{26.6, 75.6}, {59, 104}, {59, 64}, {40.2, 34}, {26.6, 46.8}}));
}

}  // namespace

// QPixmap needs a running QGuiApplication, so call this after the application object exists.
QIcon window_icon()
{
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels. Clearing them keeps the corners outside the rounded
        // square transparent.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // Pen widths scale too: at size 32 the factor is 0.25, and the 3.5 outline becomes 0.875
        // pixels.
        painter.scale(size / 128.0, size / 128.0);
        draw_icon(painter);
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

}  // namespace mirador::ui
