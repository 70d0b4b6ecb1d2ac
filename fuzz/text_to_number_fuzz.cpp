// SPDX-License-Identifier: MIT
// Feeds arbitrary texts to the reading of a numeric field. The first byte
// picks the decimal separator ("." or ","); the rest is the text. The reading
// must return a finite double or throw one of the viewer's own failures.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "view_settings/text_to_number.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::string_view separator = (data[0] & 1) ? "," : ".";
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        const double value = mirador::text_to_number(text, separator);
        if (!std::isfinite(value)) {
            std::fprintf(stderr, "text_to_number returned a value that is not finite\n");
            std::abort();
        }
    } catch (const mirador::Failure&) {
        // A rejected text, or an overflow: both are the reader's own answers.
    }
    // Any other exception escapes and is reported as a crash.
    return 0;
}
