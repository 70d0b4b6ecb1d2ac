// SPDX-License-Identifier: MIT
#include "geometry/number_chars.h"

#if MIRADOR_NUMBER_CHARS_FMT
#include "geometry/number_chars_fmt.h"
#else
#include <charconv>
#endif

namespace mirador {

#if MIRADOR_NUMBER_CHARS_FMT

std::string shortest_chars(double value) { return fmt_chars::shortest(value); }
std::string hex_chars(double value) { return fmt_chars::hex(value); }
std::string whole_chars(double value) { return fmt_chars::whole(value); }
ParsedDouble double_from_chars(const std::string& text) { return fmt_chars::from_text(text); }

#else

namespace {

// An empty format pack calls the plain std::to_chars overload, which picks the shortest text that
// reads back as the same double.
template <typename... Format>
std::string written(double value, Format... format)
{
    // The lowest double in fixed form takes 310 characters with its sign, so the buffer cannot run
    // out and the error code needs no test.
    char buffer[400];  // the longest whole double has 309 digits
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, format...).ptr;
    return std::string(buffer, end);
}

}  // namespace

std::string shortest_chars(double value) { return written(value); }
std::string hex_chars(double value) { return written(value, std::chars_format::hex); }
// Precision 0 leaves out the point: 1e22 gives "10000000000000000000000".
std::string whole_chars(double value) { return written(value, std::chars_format::fixed, 0); }

ParsedDouble double_from_chars(const std::string& text)
{
    ParsedDouble parsed;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), parsed.value);
    parsed.ec = result.ec;
    // A failed conversion carries value 0 beside its error code, whether the text is malformed or
    // out of range.
    if (result.ec != std::errc{}) parsed.value = 0;
    return parsed;
}

#endif

}  // namespace mirador
