#include "picture_file.h"

#include <sstream>
#include <string>

#include <QByteArray>
#include <QSaveFile>

#include "failure.h"
#include "outputs.h"
#include "png_writer.h"
#include "scene_window.h"

namespace mirador::ui {

PictureFormat picture_format_for(const QString& file_name)
{
    return file_name.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive) ? PictureFormat::Svg
                                                                           : PictureFormat::Png;
}

namespace {

QByteArray svg_bytes(const SceneWindow& window)
{
    std::ostringstream text;
    render::SvgSurface svg(text, window.client_width(), window.client_height());
    for (const SceneWindow::Line& line : window.lines()) {
        svg.move_to(line.from);
        svg.line_to(line.to);
    }
    svg.close();
    const std::string bytes = text.str();
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QByteArray png_bytes(const SceneWindow& window)
{
    QByteArray bytes;
    write_png(window.image(), [&bytes](const unsigned char* data, std::size_t count) {
        bytes.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(count));
    });
    return bytes;
}

}  // namespace

void save_scene_picture(const SceneWindow& window, const QString& file_name)
{
    const QByteArray bytes = picture_format_for(file_name) == PictureFormat::Svg
                                 ? svg_bytes(window)
                                 : png_bytes(window);
    // QSaveFile writes a temporary beside the file and renames it over the
    // file on commit, so a failed save leaves the old file whole.
    QSaveFile file(file_name);
    const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() &&
                         file.commit();
    if (!written) {
        throw Failure("Cannot write " + file_name.toStdString() + ": " +
                      file.errorString().toStdString());
    }
}

}  // namespace mirador::ui
