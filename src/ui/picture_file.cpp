// SPDX-License-Identifier: MIT
#include "ui/picture_file.h"

#include <ostream>

#include <QFile>

#include "io/output_file.h"
#include "canvas/png_writer.h"
#include "canvas/svg_surface.h"
#include "ui/scene_window.h"

namespace mirador::ui {

// Saves the scene window's drawing to disk, with the file name alone deciding between SVG and PNG.
// save_scene_picture() opens the output and hands it to one of the two writers, then commits it;
// an exception from the writing or the commit abandons the output and travels on to the caller.
PictureFormat picture_format_for(const QString& file_name)
{
    return file_name.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive) ? PictureFormat::Svg
                                                                           : PictureFormat::Png;
}

namespace {

void write_svg(const SceneWindow& window, std::ostream& out)
{
    SvgSurface svg(out, window.client_width(), window.client_height());
    // Every line is written as its own move and draw, so neighbouring lines need not share an end
    // point.
    for (const SceneWindow::Line& line : window.lines()) {
        svg.move_to(line.from);
        svg.line_to(line.to);
    }
    // Closed before the caller commits, so that anything closing writes still belongs to the file.
    svg.close();
}

void write_png(const SceneWindow& window, io::OutputFile& file)
{
    mirador::write_png(window.image(), [&file](const unsigned char* bytes, std::size_t count) {
        file.stream().write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(count));
        file.check();
    });
}

}  // namespace

void save_scene_picture(const SceneWindow& window, const QString& file_name)
{
    // The name's bytes as the system knows them, never re-encoded on the way.
    io::OutputFile file(QFile::encodeName(file_name).toStdString());
    try {
        if (picture_format_for(file_name) == PictureFormat::Svg) {
            write_svg(window, file.stream());
        } else {
            write_png(window, file);
        }
        file.commit();
    } catch (...) {
        file.abandon();
        throw;
    }
}

}  // namespace mirador::ui
