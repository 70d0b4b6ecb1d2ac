// SPDX-License-Identifier: MIT
#include "ui/viewer_messages.h"

#include <cerrno>
#include <new>
#include <string_view>

#include "core/failure.h"
#include "geometry/numeric.h"
#include "model/scene_reader.h"
#include "io/output_file.h"
#include "core/printable.h"
#include "view_settings/camera_file.h"
#include "view_settings/text_to_number.h"

namespace mirador::ui {

namespace {

// The length is passed along because a string_view need not end in a null character.
QString from(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The failures of the picture writers, which carry no type of their own:
// the start of the English message and its Spanish, the rest kept.
struct Prefix {
    // Compared with the start of the message, letter for letter. If the wording changes where the
    // failure is thrown, the entry no longer matches and the box shows the English text.
    std::string_view english;
    const char* spanish;
};
constexpr Prefix kPrefixes[] = {
    {"Cannot write a picture of ", "No se puede guardar como PNG una imagen de "},
    {"Not enough memory to write the PNG picture", "No hay memoria suficiente para escribir la imagen PNG"},
    {"Cannot write the PNG picture", "No se puede escribir la imagen PNG"},
    {"Not enough memory for a picture of ", "No hay memoria suficiente para una imagen de "},
    {"Invalid picture size ", "Tamaño de imagen no válido: "},
};

// The longer phrase must be replaced first; the other way round, " pixels as PNG" would end up as
// " píxeles as PNG".
QString translated_rest(QString rest)
{
    rest.replace(QStringLiteral(" pixels as PNG"), QStringLiteral(" píxeles"));
    rest.replace(QStringLiteral(" pixels"), QStringLiteral(" píxeles"));
    return rest;
}

}  // namespace

// Takes an errno value. One that is not listed still shows its number, as in "error del sistema
// 200".
QString system_error_text(int number)
{
    switch (number) {
    case ENOENT: return QStringLiteral("no existe el archivo o la carpeta");
    case ENOTDIR: return QStringLiteral("una parte de la ruta no es una carpeta");
    case EISDIR: return QStringLiteral("es una carpeta");
    case EACCES: return QStringLiteral("permiso denegado");
    case EPERM: return QStringLiteral("operación no permitida");
    case EROFS: return QStringLiteral("el sistema de archivos es de solo lectura");
    case ENOSPC: return QStringLiteral("no queda espacio en el dispositivo");
    case EDQUOT: return QStringLiteral("se ha superado la cuota de disco");
    case EFBIG: return QStringLiteral("el archivo es demasiado grande");
    case ENAMETOOLONG: return QStringLiteral("el nombre es demasiado largo");
    case ELOOP: return QStringLiteral("demasiados enlaces simbólicos");
    case EEXIST: return QStringLiteral("el archivo ya existe");
    case EIO: return QStringLiteral("error de entrada/salida");
    case ETXTBSY: return QStringLiteral("el archivo está en uso");
    case EMFILE:
    case ENFILE: return QStringLiteral("hay demasiados archivos abiertos");
    case ENOMEM: return QStringLiteral("no hay memoria suficiente");
    case EXDEV: return QStringLiteral("el archivo temporal y el destino están en sistemas de archivos distintos");
    case EBUSY: return QStringLiteral("el dispositivo o el recurso está ocupado");
    case EPIPE: return QStringLiteral("la tubería está cerrada");
    default: return QStringLiteral("error del sistema %1").arg(number);
    }
}

// The type of the failure is tried first, then the start of its message, and what neither
// recognises is shown as it came.
QString box_message(const std::exception& failure)
{
    if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr) {
        return QStringLiteral("No hay memoria suficiente");
    }
    if (const auto* write = dynamic_cast<const io::WriteError*>(&failure)) {
        // Both values go into one arg call, which fills the places in a single pass. With two
        // chained calls, a file name containing "%2" would itself be filled with the error text.
        return QStringLiteral("No se puede escribir %1: %2")
            .arg(from(printable(write->name())), system_error_text(write->error_number()));
    }
    if (const auto* scene = dynamic_cast<const SceneFileError*>(&failure)) {
        switch (scene->code()) {
        case kTooManyVertices:
            return QStringLiteral("El archivo de escena supera la capacidad de 100 vértices");
        case kTooManyEdges:
            return QStringLiteral("El archivo de escena supera la capacidad de 100 aristas");
        case kMissingVertex:
            return QStringLiteral("La arista %1 del archivo de escena nombra un vértice que no existe")
                .arg(scene->position().number);
        case kNotRegularFile: return QStringLiteral("No es un archivo normal");
        // The other codes have no Spanish words here and fall through to the exception's own
        // message.
        default: break;
        }
        return from(failure.what());
    }
    if (const auto* camera = dynamic_cast<const CameraFileError*>(&failure)) {
        // A number other than zero means that the system refused the file, and its reason is
        // given. With zero the error brings its own Spanish sentence.
        if (camera->error_number() != 0) {
            return QStringLiteral("No se puede leer %1: %2")
                .arg(from(printable(camera->file())), system_error_text(camera->error_number()));
        }
        return from(printable(camera->spanish()));
    }
    // These two keep their own message whole and never reach the prefix search below.
    if (dynamic_cast<const FloatFault*>(&failure) != nullptr ||
        dynamic_cast<const ConversionError*>(&failure) != nullptr) {
        return from(failure.what());
    }
    const std::string_view message = failure.what();
    // The first matching entry wins, so an entry that begins with another one's text would have to
    // stand before it.
    for (const Prefix& prefix : kPrefixes) {
        if (message.starts_with(prefix.english)) {
            // What the PNG library adds is in its own language, and left out.
            const std::string_view rest = message.substr(prefix.english.size());
            // The rest is kept unless it starts with ": ". "Invalid picture size 0x0" keeps its
            // "0x0", while whatever follows "Cannot write the PNG picture: " is dropped.
            return QString::fromUtf8(prefix.spanish) +
                   (rest.starts_with(": ") ? QString() : translated_rest(from(rest)));
        }
    }
    return from(message);
}

// Gives a phrase to set inside a sentence, where box_message gives a text that stands alone.
// Number faults and failed conversions have phrases of their own; the rest borrow the box's text.
QString failure_in_words(const std::exception& failure)
{
    if (const auto* fault = dynamic_cast<const FloatFault*>(&failure)) {
        // A kind outside these three leaves the switch and ends with the box's text too.
        switch (fault->kind()) {
        case FaultKind::InvalidOperation: return QStringLiteral("una operación no válida");
        case FaultKind::DivisionByZero: return QStringLiteral("una división por cero");
        case FaultKind::Overflow: return QStringLiteral("un desbordamiento");
        }
    }
    if (dynamic_cast<const ConversionError*>(&failure) != nullptr) {
        return QStringLiteral("un texto que no es un número");
    }
    QString message = box_message(failure);
    // An empty message has no first letter to index. Otherwise "No hay memoria suficiente" becomes
    // "no hay memoria suficiente".
    if (!message.isEmpty()) message[0] = message[0].toLower();
    return message;
}

// Only 1 takes the singular, so a count of 0 reads like "0 aristas". The words must be UTF-8.
QString counted(long long count, const char* singular, const char* plural)
{
    return QStringLiteral("%1 %2").arg(count).arg(QString::fromUtf8(count == 1 ? singular : plural));
}

}  // namespace mirador::ui
