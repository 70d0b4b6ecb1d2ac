// SPDX-License-Identifier: MIT
#include "core/printable.h"

#include <cstddef>
#include <cstdint>

namespace mirador {

namespace {

// The length of the valid UTF-8 sequence that starts `text`, 0 if none does.
std::size_t sequence_length(std::string_view text)
{
    // Needs at least one byte in text. The cast makes bytes from 0x80 up compare as 128 to 255
    // even where char is signed.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    std::uint32_t code = 0;
    if (lead < 0x80) return 1;
    // C0 and C1 could only start overlong two-byte forms, so they fall through to 0 and the
    // overlong test below needs no case for length 2.
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        code = lead & 0x1fu;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        code = lead & 0x0fu;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    // Checked before the loop, so byte(i) never reads past a sequence cut short.
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xc0u) != 0x80u) return 0;
        code = (code << 6) | (byte(i) & 0x3fu);
    }
    // ED A0 80, for example, gives 0x0d, then 0x360, then 0xd800: a surrogate, so 0.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool surrogate = code >= 0xd800 && code <= 0xdfff;
    if (overlong || surrogate || code > 0x10ffff) return 0;
    return length;
}

// Takes one whole character that sequence_length accepted, so a lead of C2 always has a second
// byte.
bool is_control(std::string_view character)
{
    const auto lead = static_cast<unsigned char>(character[0]);
    if (character.size() == 1) return lead < 0x20 || lead == 0x7f;
    // U+0080-U+009F, the C1 controls, are C2 80 to C2 9F.
    return lead == 0xc2 && static_cast<unsigned char>(character[1]) < 0xa0;
}

void append_escaped(std::string& out, unsigned char byte)
{
    constexpr char kDigits[] = "0123456789abcdef";
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0xfu];
}

}  // namespace

std::string printable(std::string_view bytes)
{
    std::string out;
    // A starting size only: an escaped byte takes four.
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t length = sequence_length(bytes.substr(i));
        // An invalid byte is taken alone, so reading resumes at the very next one: E2 41 becomes
        // \xe2A.
        const std::string_view character = bytes.substr(i, length == 0 ? 1 : length);
        if (length == 0 || is_control(character)) {
            for (const char c : character) append_escaped(out, static_cast<unsigned char>(c));
        } else if (character == "\\") {
            out += "\\\\";
        } else {
            out += character;
        }
        i += character.size();
    }
    return out;
}

}  // namespace mirador
