// SPDX-License-Identifier: MIT
#include "view_settings/camera_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

#include "geometry/number_chars.h"
#include "geometry/numeric.h"
#include "view_settings/text_to_number.h"

namespace mirador {

namespace {

// The projection is no numbered field, so field_named gives 0 for it; the parser and the writer
// handle this name on their own.
constexpr std::string_view kProjectionName = "projection";
constexpr std::string_view kNotRegular = "not a regular file";
constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";

std::string quoted(std::string_view text)
{
    return "'" + std::string(text) + "'";
}

std::string english_message(CameraFileError::Kind kind, std::string_view file, std::size_t line,
                            std::string_view text, std::size_t first_line)
{
    using Kind = CameraFileError::Kind;
    const std::string at = std::string(file) + ", line " + std::to_string(line) + ": ";
    switch (kind) {
    case Kind::Unreadable: return "Cannot read " + std::string(file) + ": " + std::string(text);
    case Kind::TooLarge:
        // The limit is in bytes: 64 * 1024 / 1024 prints as 64.
        return "Cannot read " + std::string(file) + ": it is larger than " +
               std::to_string(kMaxCameraFileSize / 1024) + " KiB, which no camera file is";
    case Kind::NoEquals: return at + "expected name=value";
    case Kind::UnknownName: return at + quoted(text) + " is not a name of a camera file";
    case Kind::RepeatedName:
        return at + quoted(text) + " is given twice, first on line " + std::to_string(first_line);
    case Kind::NotANumber: return at + quoted(text) + " is not a valid floating point value";
    case Kind::OutOfRange: return at + quoted(text) + " is beyond the range of numbers";
    case Kind::BadProjection: return at + "invalid projection " + quoted(text) + ": give perspective or parallel";
    }
    // Reached only by a value outside the enumeration. The switch has no default label, so a
    // compiler can warn when a new Kind lacks its case here or in spanish_message.
    return at;
}

// The system's reason in Spanish, for the reasons a camera file is commonly
// not read; any other stays as the system gives it.
std::string spanish_reason(std::string_view reason)
{
    static constexpr struct {
        int error;
        const char* spanish;
    } kKnown[] = {
        {ENOENT, "no existe"},
        {EACCES, "no tiene permiso para leerlo"},
        {EPERM, "no tiene permiso para leerlo"},
        {EISDIR, "es una carpeta"},
        {ENOTDIR, "una parte de la ruta no es una carpeta"},
        {ENAMETOOLONG, "el nombre es demasiado largo"},
        {ELOOP, "hay demasiados enlaces simbólicos en la ruta"},
        {EMFILE, "hay demasiados archivos abiertos"},
        {ENFILE, "hay demasiados archivos abiertos"},
        {EIO, "error de entrada/salida"},
        {EINVAL, "el nombre no es válido"},
    };
    for (const auto& known : kKnown) {
        // Only the text of the reason arrives here, not its error number, so the match is on the
        // text: unreadable() took it from the same strerror that is asked again here.
        if (reason == std::strerror(known.error)) return known.spanish;
    }
    // This reason comes from refuse_kind and has no error number, so the table cannot hold it.
    if (reason == kNotRegular) return "no es un archivo normal";
    return std::string(reason);
}

std::string spanish_message(CameraFileError::Kind kind, std::string_view file, std::size_t line,
                            std::string_view text, std::size_t first_line)
{
    using Kind = CameraFileError::Kind;
    const std::string at = std::string(file) + ", línea " + std::to_string(line) + ": ";
    switch (kind) {
    case Kind::Unreadable: return "No se puede leer " + std::string(file) + ": " + spanish_reason(text);
    case Kind::TooLarge:
        return "No se puede leer " + std::string(file) + ": pasa de " +
               std::to_string(kMaxCameraFileSize / 1024) + " KiB, y ningún archivo de cámara es tan grande";
    case Kind::NoEquals: return at + "se esperaba nombre=valor";
    case Kind::UnknownName: return at + quoted(text) + " no es un nombre de archivo de cámara";
    case Kind::RepeatedName:
        return at + quoted(text) + " aparece dos veces, antes en la línea " + std::to_string(first_line);
    case Kind::NotANumber: return at + quoted(text) + " no es un número válido";
    case Kind::OutOfRange: return at + quoted(text) + " está fuera del rango de los números";
    case Kind::BadProjection: return at + "proyección no válida " + quoted(text) + ": use perspective o parallel";
    }
    return at;
}

std::string shortest(double value) { return shortest_chars(value); }

// The edit number of the field named `name`, or 0.
int field_named(std::string_view name)
{
    for (const FieldDescriptor& field : kFields) {
        if (field.name == name) return field.edit;
    }
    return 0;
}

// Strips spaces and tabs only; a "\r" must be gone before. The result is a view into `text`, empty
// when there is nothing but blanks, and lives no longer than the bytes behind it.
std::string_view trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// For a reason that is not an errno value: error_number() stays 0. The overload below takes an
// errno value and keeps it beside its text.
[[noreturn]] void unreadable(std::string_view file, std::string_view reason)
{
    throw CameraFileError(CameraFileError::Kind::Unreadable, file, 0, reason);
}

[[noreturn]] void unreadable(std::string_view file, int error)
{
    throw CameraFileError(CameraFileError::Kind::Unreadable, file, 0, std::strerror(error), 0, error);
}

// Reads the whole of `fd`, up to the limit.
std::string read_all(int fd, std::string_view file)
{
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            // A signal that interrupts the read is no failure; the same read is tried again.
            if (errno == EINTR) continue;
            unreadable(file, errno);
        }
        if (got == 0) return bytes;
        // Checked before the append, so `bytes` never grows past the limit: 65536 bytes are
        // accepted, one more throws. Counting what is read, rather than asking for the file's
        // size, also works for a pipe, which has no size to ask for.
        if (bytes.size() + static_cast<std::size_t>(got) > kMaxCameraFileSize) {
            throw CameraFileError(CameraFileError::Kind::TooLarge, file, 0, {});
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

bool readable_kind(mode_t mode, NamedPipes pipes)
{
    return S_ISREG(mode) || (S_ISFIFO(mode) && pipes == NamedPipes::Read);
}

// A folder gets the system's own reason, which has a Spanish text in the table; anything else is
// told only that it is not a regular file.
[[noreturn]] void refuse_kind(std::string_view file, mode_t mode)
{
    if (S_ISDIR(mode)) unreadable(file, EISDIR);
    unreadable(file, kNotRegular);
}

}  // namespace

// Both messages are made from the parameters, not the members: spanish_ is initialised before
// file_, which does not exist yet at that point. first_line is not kept; it survives only within
// the messages.
CameraFileError::CameraFileError(Kind kind, std::string_view file, std::size_t line,
                                 std::string_view text, std::size_t first_line, int error_number)
    : Failure(english_message(kind, file, line, text, first_line)),
      kind_(kind),
      line_(line),
      text_(text),
      spanish_(spanish_message(kind, file, line, text, first_line)),
      file_(file),
      error_number_(error_number)
{
}

CameraFile initial_camera_file()
{
    return {initial_field_texts("."), Projection::Perspective};
}

CameraFile camera_file_of(const ViewParams& params)
{
    CameraFile camera;
    ViewParams p = params;
    for (const FieldDescriptor& field : kFields) {
        // Edit numbers count from 1 and the texts from 0, so edit 1 is texts[0]. Every access to
        // the texts by edit number in this code needs this shift.
        camera.texts[static_cast<std::size_t>(field.edit - 1)] = shortest(field.value(p));
    }
    camera.projection = params.projection;
    return camera;
}

ViewParams camera_params(const CameraFile& camera, DeviceViewport viewport)
{
    ViewParams p = startup_view_params(viewport);
    FieldTextViews views;
    // The views point into camera.texts, which must outlive the read_fields call; nothing is
    // copied.
    for (std::size_t i = 0; i < views.size(); ++i) views[i] = camera.texts[i];
    read_fields(p, views, ".");
    p.projection = camera.projection;
    return p;
}

namespace {

// Goes from left to right and does not look again at what it has put in, so `to` may contain
// `from`. With "," to ".", "1,5" becomes "1.5". An empty `from` matches nothing and the text comes
// back as it was; without that test i would never advance.
std::string replaced(std::string_view text, std::string_view from, std::string_view to)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (!from.empty() && text.substr(i, from.size()) == from) {
            out.append(to);
            i += from.size();
        } else {
            out.push_back(text[i++]);
        }
    }
    return out;
}

}  // namespace

CameraFile camera_file_of_fields(const FieldTexts& texts, Projection projection, std::string_view sep)
{
    CameraFile camera;
    for (std::size_t i = 0; i < texts.size(); ++i) camera.texts[i] = replaced(texts[i], sep, ".");
    camera.projection = projection;
    return camera;
}

FieldTexts field_texts_of(const CameraFile& camera, std::string_view sep)
{
    FieldTexts texts;
    for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = replaced(camera.texts[i], ".", sep);
    return texts;
}

std::string camera_file_text(const CameraFile& camera)
{
    // Must stay kCameraFileFirstLine and a line end, or starts_as_camera_file would no longer
    // recognise the files written here.
    std::string text = "# Mirador 3D camera\n";
    for (const int edit : kFieldReadOrder) {
        text += field_descriptor(edit).name;
        text += '=';
        // Written without a check: a text that is not a number gives a file that parse_camera_file
        // rejects.
        text += camera.texts[static_cast<std::size_t>(edit - 1)];
        text += '\n';
    }
    text += kProjectionName;
    text += camera.projection == Projection::Parallel ? "=parallel\n" : "=perspective\n";
    return text;
}

CameraFile parse_camera_file(std::string_view bytes, std::string_view file)
{
    using Kind = CameraFileError::Kind;
    if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
    // Starting from the start-up camera is what gives a missing name its value; empty input
    // therefore parses to exactly that camera.
    CameraFile camera = initial_camera_file();
    // The line each name was given on; the projection's is the last.
    std::array<std::size_t, kFieldCount + 1> given{};
    std::size_t line_number = 0;
    while (!bytes.empty()) {
        ++line_number;
        const std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        // A last line without "\n" takes all that remains, so the loop ends after it.
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        const std::string_view content = trimmed(line);
        if (content.empty() || content.front() == '#') continue;
        // The first "=" splits the line; a later one belongs to the value, where the number or
        // projection check judges it.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) throw CameraFileError(Kind::NoEquals, file, line_number, {});
        const std::string_view name = trimmed(line.substr(0, equals));
        // The value keeps its blanks, unlike the name: "vmax= 35" is checked, stored and quoted in
        // an error as " 35".
        const std::string_view value = line.substr(equals + 1);

        const int edit = field_named(name);
        if (edit == 0 && name != kProjectionName) {
            throw CameraFileError(Kind::UnknownName, file, line_number, name);
        }
        std::size_t& first = given[edit == 0 ? kFieldCount : static_cast<std::size_t>(edit - 1)];
        if (first != 0) throw CameraFileError(Kind::RepeatedName, file, line_number, name, first);
        first = line_number;

        if (edit == 0) {
            const std::string_view kind = trimmed(value);
            if (kind == "perspective") {
                camera.projection = Projection::Perspective;
            } else if (kind == "parallel") {
                camera.projection = Projection::Parallel;
            } else {
                throw CameraFileError(Kind::BadProjection, file, line_number, value);
            }
            continue;
        }
        // The number itself is dropped: the camera keeps the text, and camera_params converts it
        // later. The check here lets a fault be reported with its line.
        try {
            (void)text_to_number(value, ".");
        } catch (const ConversionError&) {
            throw CameraFileError(Kind::NotANumber, file, line_number, value);
        } catch (const FloatFault&) {
            throw CameraFileError(Kind::OutOfRange, file, line_number, value);
        }
        camera.texts[static_cast<std::size_t>(edit - 1)] = std::string(value);
    }
    return camera;
}

CameraFile read_camera_descriptor(int fd, std::string_view file)
{
    const std::string bytes = read_all(fd, file);
    return parse_camera_file(bytes, file);
}

CameraFile read_camera_file(const std::string& path, NamedPipes pipes)
{
    // c_str() would end at the zero byte, and another file than the one named would be opened.
    if (path.find('\0') != std::string::npos) unreadable(path, EINVAL);
    // A device is refused before it is opened: opening some acts on them,
    // and reading others never ends.
    struct stat info {};
    // A stat that fails is not reported here; the open below fails in its turn and gives the
    // reason.
    if (::stat(path.c_str(), &info) == 0 && !readable_kind(info.st_mode, pipes)) {
        refuse_kind(path, info.st_mode);
    }
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) unreadable(path, errno);
    // Closes the descriptor on every way out, including the exceptions of the checks and the
    // parser; read_camera_descriptor itself leaves it open.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::fstat(fd, &info) != 0) unreadable(path, errno);
    // The path may lead to something else since the stat above, so the kind is checked again on
    // what was really opened.
    if (!readable_kind(info.st_mode, pipes)) refuse_kind(path, info.st_mode);
    return read_camera_descriptor(fd, path);
}

bool is_camera_file_name(std::string_view path)
{
    constexpr std::string_view kExtension = ".camera";
    // The extension alone is not enough: ".camera" gives false, "a.camera" true.
    if (path.size() <= kExtension.size()) return false;
    const std::string_view tail = path.substr(path.size() - kExtension.size());
    for (std::size_t i = 0; i < tail.size(); ++i) {
        const char c = tail[i];
        // Only A-Z are lowered, by hand, so the answer does not depend on the locale.
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != kExtension[i]) return false;
    }
    return true;
}

bool starts_as_camera_file(std::string_view bytes)
{
    if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
    if (!bytes.starts_with(kCameraFileFirstLine)) return false;
    bytes.remove_prefix(kCameraFileFirstLine.size());
    const std::string_view rest = bytes.substr(0, bytes.find('\n'));
    // Only blanks may follow on the first line: "# Mirador 3D cameras" leaves "s" and is refused.
    // With no "\n" in the bytes, all the rest counts as that line.
    return rest.find_first_not_of(" \t\r") == std::string_view::npos;
}

std::string camera_signature_of(const std::string& path)
{
    struct stat info {};
    if (path.find('\0') != std::string::npos || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return {};
    }
    int fd;
    do {
        // O_NONBLOCK keeps the open from waiting for a writer should the path have become a FIFO
        // since the stat; the fstat below then leaves the result empty.
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return {};
    std::string bytes(kCameraFileSignatureSize, '\0');
    std::size_t got = 0;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        // A read may return fewer bytes than asked, so it repeats until the buffer is full, the
        // file ends or an error comes; what was read before an error is kept.
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
    // Cuts the zero bytes that were never filled: a file of 20 bytes gives 20, not 64.
    bytes.resize(got);
    return bytes;
}

}  // namespace mirador
