// SPDX-License-Identifier: MIT
// Texts from the user (arguments, file names, the numbers they wrote) made
// safe to echo on a terminal in a message.
#pragma once

#include <string>
#include <string_view>

namespace mirador {

// `bytes` with every byte that a terminal could take as a command written as
// \xHH (two lowercase hex digits): the control characters U+0000-U+001F,
// U+007F and U+0080-U+009F, and each byte that is not part of valid UTF-8
// (overlong forms, surrogates and code points beyond U+10FFFF included).
// A backslash becomes \\ so that an escape never reads like a name's own
// bytes. Every other character, ASCII or not, is kept as it is.
std::string printable(std::string_view bytes);

}  // namespace mirador
