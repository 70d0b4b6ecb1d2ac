// SPDX-License-Identifier: MIT
#include "exercise/exercise.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "exercise/ranges.h"
#include "exercise/text_lines.h"

namespace mirador::exercise {

namespace {

// Supplies the pieces under the exercise and answer readers: errors with a file, a line and two
// languages, exact arithmetic on decimal ranges, line splitting, and the bounded reading of a
// file. A range stays text outside; common turns its three texts into integers over one power of
// ten, range_count checks and counts the values, and range_value turns an index below that count
// back into text. No floating point enters, so steps such as 0.1 stay exact. Both messages of an
// ExerciseError are built here, without a line when it is 0.
std::string located_message(std::string_view file, std::size_t line, std::string_view reason, std::string_view at_line)
{
    std::string text(file);
    if (line != 0) text += std::string(at_line) + std::to_string(line);
    return text + ": " + std::string(reason);
}

// A decimal text as digits and a count of digits after the point.
struct Scaled {
    std::int64_t value = 0;
    int decimals = 0;
};

// "-0.25" gives the value -25 with 2 decimals. The text must be a plain decimal, because every
// character other than "-" and "." is taken as a digit; the parser tests that before it calls
// range_count.
Scaled scaled(const std::string& text)
{
    Scaled s;
    bool negative = false;
    bool point = false;
    int digits = 0;
    for (const char c : text) {
        if (c == '-') {
            negative = true;
        } else if (c == '.') {
            point = true;
        } else {
            // Leading zeros count too. The limit keeps the value below 10^15, which the scaling in
            // common relies on.
            if (++digits > 15) throw ReasonFailure({"'" + text + "' has more than 15 digits", "'" + text + "' tiene más de 15 cifras"});
            s.value = s.value * 10 + (c - '0');
            if (point) ++s.decimals;
        }
    }
    if (negative) s.value = -s.value;
    return s;
}

std::int64_t power10(int n)
{
    std::int64_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

// The numbers of a range as multiples of 10^-decimals, so that they can be added, compared and
// divided as integers.
struct Common {
    std::int64_t min, max, step;
    int decimals;
};

// The text with the most decimals sets the scale: 0, 1 and 0.25 become 0, 100 and 25 with 2
// decimals.
Common common(const FieldRange& range)
{
    const Scaled a = scaled(range.min), b = scaled(range.max), s = scaled(range.step);
    const int d = std::max({a.decimals, b.decimals, s.decimals});
    const auto up = [d](Scaled x) {
        // Each missing decimal adds a digit to a value of up to 15, so at most three may be
        // missing. Products then stay below 10^18 and max - min below 2 * 10^18, which an int64
        // holds.
        if (d - x.decimals + 15 > 18) {
            throw ReasonFailure({"a range has more than 18 digits in all", "un intervalo tiene más de 18 cifras en total"});
        }
        return x.value * power10(d - x.decimals);
    };
    return {up(a), up(b), up(s), d};
}

}  // namespace

// Members are initialized in the order the class declares them. The base reads `reason` before it
// is moved away, and spanish_ must read reason_, not the moved parameter, so reason_ has to stay
// declared before spanish_.
ExerciseError::ExerciseError(std::string_view file, std::size_t line, Reason reason)
    : Failure(located_message(file, line, reason.english, ", line ")),
      file_(file),
      line_(line),
      reason_(std::move(reason)),
      spanish_(located_message(file, line, reason_.spanish, ", línea "))
{
}

bool Exercise::has_ranges() const
{
    for (const auto& range : ranges) {
        if (range) return true;
    }
    return false;
}

std::uint64_t range_count(const FieldRange& range)
{
    const Common c = common(range);
    const std::string span = range.min + " .. " + range.max;
    // This test comes first because the remainder below divides by the step.
    if (c.step <= 0) throw ReasonFailure({"the step of a range is not positive", "el paso de un intervalo no es positivo"});
    if (c.max < c.min) throw ReasonFailure({"the range " + span + " holds no value", "el intervalo " + span + " no tiene valores"});
    if ((c.max - c.min) % c.step != 0) {
        throw ReasonFailure({"the step " + range.step + " does not divide " + span,
                             "el paso " + range.step + " no divide " + span});
    }
    // Both ends count: 0 .. 1 step 0.25 gives (100 - 0) / 25 + 1 = 5. When min equals max there is
    // one value.
    const std::uint64_t count = static_cast<std::uint64_t>((c.max - c.min) / c.step) + 1;
    if (count > kMaxRangeValues) {
        throw ReasonFailure({"the range " + span + " holds more than " + std::to_string(kMaxRangeValues) + " values",
                             "el intervalo " + span + " tiene más de " + std::to_string(kMaxRangeValues) + " valores"});
    }
    return count;
}

// `index` counts from 0 and must be below range_count(range); it is not checked here. For -1 .. 1
// step 0.25, index 3 gives -100 + 3 * 25 = -25, written "-0.25".
std::string range_value(const FieldRange& range, std::uint64_t index)
{
    const Common c = common(range);
    const std::int64_t v = c.min + static_cast<std::int64_t>(index) * c.step;
    const std::uint64_t magnitude = v < 0 ? static_cast<std::uint64_t>(-v) : static_cast<std::uint64_t>(v);
    std::string digits = std::to_string(magnitude);
    if (c.decimals > 0) {
        // Pads until one digit stands before the point: "25" with 2 decimals becomes "025", then
        // "0.25". Trailing zeros go next, and the point stops that loop, so "0.00" ends as "0" and
        // "10.00" as "10".
        if (digits.size() <= static_cast<std::size_t>(c.decimals)) {
            digits.insert(0, static_cast<std::size_t>(c.decimals) + 1 - digits.size(), '0');
        }
        digits.insert(digits.size() - static_cast<std::size_t>(c.decimals), ".");
        while (digits.back() == '0') digits.pop_back();
        if (digits.back() == '.') digits.pop_back();
    }
    return v < 0 ? "-" + digits : digits;
}

// The lines are views into `bytes`, so they must not outlive it. Empty lines are kept to hold the
// numbering right, a final '\n' opens no further line, and a '\r' before the line end is dropped.
std::vector<Line> split_lines(std::string_view bytes)
{
    std::vector<Line> lines;
    std::size_t number = 0;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back({++number, line});
    }
    return lines;
}

// Agrees with the number of the last line of split_lines: "a\nb" and "a\nb\n" both give 2, and
// empty input gives 0.
std::size_t count_lines(std::string_view bytes)
{
    std::size_t n = 0;
    for (const char c : bytes) n += c == '\n';
    return n + (!bytes.empty() && bytes.back() != '\n');
}

// Strips blanks and tabs only; a text of nothing else becomes empty.
std::string_view trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Fills from the right, four bits at a time, and keeps the leading zeros: 255 becomes fourteen
// zeros and "ff". The parser accepts a digest only at this full length and in lower case.
std::string hex64(std::uint64_t value)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = kDigits[value & 15];
    return text;
}

std::string read_exercise_bytes(const std::string& path)
{
    const auto unreadable = [&](std::string_view english, std::string_view spanish) {
        throw ExerciseError(path, 0, {"cannot read it: " + std::string(english), "no se puede leer: " + std::string(spanish)});
    };
    // The system's reason, in Spanish for the reasons a file is commonly not read.
    const auto failed = [&](int error) {
        static constexpr struct {
            int error;
            const char* spanish;
        } kKnown[] = {
            {ENOENT, "no existe"},           {EACCES, "no tiene permiso para leerlo"},
            {EPERM, "no tiene permiso para leerlo"}, {EISDIR, "es una carpeta"},
            {ENOTDIR, "una parte de la ruta no es una carpeta"}, {EINVAL, "el nombre no es válido"},
        };
        for (const auto& known : kKnown) {
            if (known.error == error) unreadable(std::strerror(error), known.spanish);
        }
        unreadable(std::strerror(error), std::strerror(error));
    };
    // c_str() would end at the NUL and name another file.
    if (path.find('\0') != std::string::npos) failed(EINVAL);
    struct stat info {};
    // Checked before opening, since opening a FIFO for reading can block until a writer appears.
    // If stat itself fails, nothing is reported here and open gives the reason.
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        if (S_ISDIR(info.st_mode)) failed(EISDIR);
        unreadable("not a regular file", "no es un archivo normal");
    }
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) failed(errno);
    // Closes the descriptor on every way out, the throws in the loop included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            failed(errno);
        }
        if (got == 0) return bytes;
        // Tested before appending, so no more than the limit is ever held. A file of exactly 1 MiB
        // is accepted.
        if (bytes.size() + static_cast<std::size_t>(got) > kMaxExerciseFileSize) {
            unreadable("it is larger than 1 MiB, which no file of an exercise is",
                       "pasa de 1 MiB, y ningún archivo de un ejercicio es tan grande");
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

}  // namespace mirador::exercise
