// SPDX-License-Identifier: MIT
// The one kind of failure the programs report to the user.
#pragma once

#include <stdexcept>

namespace mirador {

// Every failure the viewer and the renderer report. what() is the message
// without the full stop that the report appends (see report.h).
class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What both programs say when memory runs out.
inline constexpr const char* kNotEnoughMemory = "Not enough memory";

}  // namespace mirador
