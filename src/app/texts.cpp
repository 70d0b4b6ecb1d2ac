// SPDX-License-Identifier: MIT
#include "app/texts.h"

#include <cerrno>
#include <new>
#include <string_view>

#include "core/failure.h"
#include "core/printable.h"
#include "geometry/numeric.h"
#include "io/output_file.h"
#include "model/scene_reader.h"
#include "view_settings/camera_file.h"
#include "view_settings/text_to_number.h"

namespace mirador::app {

namespace {

// The failures of the picture writers, which carry no type of their own:
// the start of the English message and its Spanish, the rest kept.
struct Prefix {
    std::string_view english;
    std::string_view spanish;
};
constexpr Prefix kPrefixes[] = {
    {"Cannot write a picture of ", "No se puede guardar como PNG una imagen de "},
    {"Not enough memory to write the PNG picture", "No hay memoria suficiente para escribir la imagen PNG"},
    {"Cannot write the PNG picture", "No se puede escribir la imagen PNG"},
    {"Not enough memory for a picture of ", "No hay memoria suficiente para una imagen de "},
    {"Invalid picture size ", "Tamaño de imagen no válido: "},
};

void replace_all(std::string& text, std::string_view from, std::string_view to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

std::string translated_rest(std::string rest)
{
    replace_all(rest, " pixels as PNG", " píxeles");
    replace_all(rest, " pixels", " píxeles");
    return rest;
}

}  // namespace

std::string system_error_text(int number)
{
    switch (number) {
    case ENOENT: return "no existe el archivo o la carpeta";
    case ENOTDIR: return "una parte de la ruta no es una carpeta";
    case EISDIR: return "es una carpeta";
    case EACCES: return "permiso denegado";
    case EPERM: return "operación no permitida";
    case EROFS: return "el sistema de archivos es de solo lectura";
    case ENOSPC: return "no queda espacio en el dispositivo";
    case EDQUOT: return "se ha superado la cuota de disco";
    case EFBIG: return "el archivo es demasiado grande";
    case ENAMETOOLONG: return "el nombre es demasiado largo";
    case ELOOP: return "demasiados enlaces simbólicos";
    case EEXIST: return "el archivo ya existe";
    case EIO: return "error de entrada/salida";
    case ETXTBSY: return "el archivo está en uso";
    case EMFILE:
    case ENFILE: return "hay demasiados archivos abiertos";
    case ENOMEM: return "no hay memoria suficiente";
    case EXDEV: return "el archivo temporal y el destino están en sistemas de archivos distintos";
    case EBUSY: return "el dispositivo o el recurso está ocupado";
    case EPIPE: return "la tubería está cerrada";
    default: return "error del sistema " + std::to_string(number);
    }
}

std::string box_message(const std::exception& failure)
{
    if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr) return "No hay memoria suficiente";
    if (const auto* write = dynamic_cast<const io::WriteError*>(&failure)) {
        return "No se puede escribir " + printable(write->name()) + ": " + system_error_text(write->error_number());
    }
    if (const auto* scene = dynamic_cast<const SceneFileError*>(&failure)) {
        switch (scene->code()) {
        case kTooManyVertices: return "El archivo de escena supera la capacidad de 100 vértices";
        case kTooManyEdges: return "El archivo de escena supera la capacidad de 100 aristas";
        case kMissingVertex:
            return "La arista " + std::to_string(scene->position().number) +
                   " del archivo de escena nombra un vértice que no existe";
        case kNotRegularFile: return "No es un archivo normal";
        default: break;
        }
        return failure.what();
    }
    if (const auto* camera = dynamic_cast<const CameraFileError*>(&failure)) {
        if (camera->error_number() != 0) {
            return "No se puede leer " + printable(camera->file()) + ": " +
                   system_error_text(camera->error_number());
        }
        return printable(camera->spanish());
    }
    if (dynamic_cast<const FloatFault*>(&failure) != nullptr ||
        dynamic_cast<const ConversionError*>(&failure) != nullptr) {
        return failure.what();
    }
    const std::string_view message = failure.what();
    for (const Prefix& prefix : kPrefixes) {
        if (message.starts_with(prefix.english)) {
            // What the PNG library adds is in its own language, and left out.
            const std::string_view rest = message.substr(prefix.english.size());
            return std::string(prefix.spanish) + (rest.starts_with(": ") ? std::string() : translated_rest(std::string(rest)));
        }
    }
    return std::string(message);
}

std::string failure_in_words(const std::exception& failure)
{
    if (const auto* fault = dynamic_cast<const FloatFault*>(&failure)) {
        switch (fault->kind()) {
        case FaultKind::InvalidOperation: return "una operación no válida";
        case FaultKind::DivisionByZero: return "una división por cero";
        case FaultKind::Overflow: return "un desbordamiento";
        }
    }
    if (dynamic_cast<const ConversionError*>(&failure) != nullptr) return "un texto que no es un número";
    std::string message = box_message(failure);
    // The first letter in lower case, when it is an ASCII capital.
    if (!message.empty() && message[0] >= 'A' && message[0] <= 'Z') message[0] = static_cast<char>(message[0] - 'A' + 'a');
    return message;
}

std::string opening_text(std::string_view name) { return "Abriendo " + printable(name) + "..."; }

}  // namespace mirador::app
