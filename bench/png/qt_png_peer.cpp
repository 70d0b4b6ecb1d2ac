// SPDX-License-Identifier: MIT
// The peer of `mirador3d-render --format png`: the house's lines drawn with
// QPainter's aliased 1-pixel lines on a 32-bit QImage and saved with
// QImage::save, as a Qt program would do it in the fewest lines.
// Usage: qt_png_peer SIZE FILE
#include <QImage>
#include <QPainter>
#include <cstdlib>

#include "house_picture.h"

int main(int argc, char** argv)
{
    if (argc != 3) return 2;
    const int size = std::atoi(argv[1]);
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(QColor(0xef, 0xef, 0xef));
    {
        QPainter painter(&image);
        painter.setPen(Qt::black);
        for (const mirador::bench::Line& l : mirador::bench::house_lines(size)) {
            painter.drawLine(l.x0, l.y0, l.x1, l.y1);
        }
    }
    return image.save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
}
