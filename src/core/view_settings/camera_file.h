// SPDX-License-Identifier: MIT
// Camera files: the eighteen field texts and the projection as text lines
// (see docs/camera-file-format.md).
//
//   # a comment
//   vrp.x=16
//   ...
//   vmax=35
//   projection=perspective
//
// One "name=value" per line, with the fields' names (field_descriptor(edit).name)
// and "projection" (perspective or parallel); blank lines and lines whose first
// character other than a blank is "#" carry nothing. A value is a field's text
// as the control panel reads it, always with "." as the decimal separator, so
// that a file reads back to the same doubles, bit for bit, in every locale.
// A name that is missing takes its start-up value (the panel's initial text,
// perspective). Lines may end in "\r\n"; a UTF-8 byte-order mark before the
// first line, as some editors write, is skipped.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/failure.h"
#include "view_settings/fields.h"
#include "view_settings/view_params.h"

namespace mirador {

// A camera as a file holds it.
struct CameraFile {
    FieldTexts texts;  // by edit number, each a number with "." as the separator
    Projection projection = Projection::Perspective;
    friend bool operator==(const CameraFile&, const CameraFile&) = default;
};

// The start-up camera: the fields' initial texts, perspective.
[[nodiscard]] CameraFile initial_camera_file();

// The camera of `params` (its viewport aside), each number as the shortest
// text that reads back to the same double ("28.28", "-0", "1e-300").
[[nodiscard]] CameraFile camera_file_of(const ViewParams& params);

// The parameters a camera file sets, on `viewport`: its texts read in the
// fields' read order over the start-up camera. Every text of a parsed file is
// a number within the range of a double, so this throws only for a
// CameraFile built by hand (as read_fields does).
[[nodiscard]] ViewParams camera_params(const CameraFile& camera, DeviceViewport viewport);

// The camera of the control panel's field texts, written with
// `decimal_separator`, and its projection: each text as it stands, with "."
// for the separator. The texts must read (read_fields) first: a text that
// holds "." beside another separator would not read back the same.
[[nodiscard]] CameraFile camera_file_of_fields(const FieldTexts& texts, Projection projection,
                                               std::string_view decimal_separator);

// The texts the fields show for `camera`, with `decimal_separator`.
[[nodiscard]] FieldTexts field_texts_of(const CameraFile& camera, std::string_view decimal_separator);

// The text of a camera file: a comment line, the eighteen fields in their
// read order, then the projection.
[[nodiscard]] std::string camera_file_text(const CameraFile& camera);

// A camera file that cannot be read or understood. message() is the English
// message, spanish() the same in Spanish for the viewer. Either names the
// file as given (not escaped: printable.h) and, for a fault of the contents,
// the line (from 1).
class CameraFileError : public Failure {
public:
    enum class Kind {
        Unreadable,    // the system's error text: "Cannot read FILE: REASON"
        TooLarge,      // more than kMaxCameraFileSize bytes
        NoEquals,      // a line with no "="
        UnknownName,   // a name that is neither a field's nor "projection"
        RepeatedName,  // a name given twice
        NotANumber,    // a field's value that the panel would reject
        OutOfRange,    // a field's value beyond the range of a double
        BadProjection, // a projection other than perspective or parallel
    };
    CameraFileError(Kind kind, std::string_view file, std::size_t line, std::string_view text,
                    std::size_t first_line = 0, int error_number = 0);
    [[nodiscard]] Kind kind() const noexcept { return kind_; }
    [[nodiscard]] std::size_t line() const noexcept { return line_; }
    // The name or value at fault (the reason, for Unreadable).
    [[nodiscard]] const std::string& text() const noexcept { return text_; }
    [[nodiscard]] const std::string& spanish() const noexcept { return spanish_; }
    // The file, as given (not escaped).
    [[nodiscard]] const std::string& file() const noexcept { return file_; }
    // The system's error number of an Unreadable file; 0 for none.
    [[nodiscard]] int error_number() const noexcept { return error_number_; }

private:
    Kind kind_;
    std::size_t line_;
    std::string text_;
    std::string spanish_;
    std::string file_;
    int error_number_;
};

// A camera file is a few hundred bytes; anything beyond this is no camera.
inline constexpr std::size_t kMaxCameraFileSize = 64 * 1024;

// Parses the bytes of a camera file named `file` (for messages). Throws
// CameraFileError at the first line at fault.
[[nodiscard]] CameraFile parse_camera_file(std::string_view bytes, std::string_view file);

// Whether a named pipe (also /dev/stdin or a process substitution of a shell)
// is read, waiting for its writer, or refused as a device is.
enum class NamedPipes { Refused, Read };

// Reads and parses the camera file at `path`: a regular file, or a named pipe
// where `pipes` says so; a folder or a device is refused at once. Throws
// CameraFileError.
[[nodiscard]] CameraFile read_camera_file(const std::string& path,
                                          NamedPipes pipes = NamedPipes::Refused);

// The same for an open descriptor, such as standard input, named `file` in
// messages; the descriptor stays open.
[[nodiscard]] CameraFile read_camera_descriptor(int fd, std::string_view file);

// True for a name that ends in ".camera", in any case.
[[nodiscard]] bool is_camera_file_name(std::string_view path);

// The first line every camera file this program writes starts with.
inline constexpr std::string_view kCameraFileFirstLine = "# Mirador 3D camera";

// The bytes to read from the start of a file for starts_as_camera_file.
inline constexpr std::size_t kCameraFileSignatureSize = 64;

// True when `first_bytes`, the start of a file (up to its whole length;
// kCameraFileSignatureSize bytes are enough), is a camera file's whatever the
// file's name: its first line, after a byte-order mark if any, is
// kCameraFileFirstLine, up to blanks and the end of the line ("\n", "\r\n")
// or of the file.
[[nodiscard]] bool starts_as_camera_file(std::string_view first_bytes);

// The first bytes of the regular file at `path` (as starts_as_camera_file
// wants them); empty for anything else or a file that cannot be read, which
// its reader then reports. Never waits: a FIFO or a device is not opened.
[[nodiscard]] std::string camera_signature_of(const std::string& path);

}  // namespace mirador
