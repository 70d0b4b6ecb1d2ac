// SPDX-License-Identifier: MIT
// How a failure's message is shown to the user: followed by a full stop when
// the code of its last character is greater than that of "." (which holds for
// every message of this program: they end in a letter or a digit).
#pragma once

#include <string>
#include <string_view>

namespace mirador {

inline std::string report_text(std::string_view message)
{
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text.push_back('.');
    return text;
}

}  // namespace mirador
