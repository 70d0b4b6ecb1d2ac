// SPDX-License-Identifier: MIT
// The one kind of failure the programs report to the user.
#pragma once

#include <stdexcept>
#include <string>

namespace mirador {

// Every failure the viewer and the renderer report. message() is the message
// without the full stop that the report appends (see report.h), every byte of
// it: a name or a value it quotes may hold a NUL, where what() would end.
class Failure : public std::runtime_error {
public:
    explicit Failure(const std::string& message) : std::runtime_error(message), message_(message) {}
    explicit Failure(const char* message) : Failure(std::string(message)) {}
    [[nodiscard]] const std::string& message() const noexcept { return message_; }

private:
    std::string message_;
};

// What both programs say when memory runs out.
inline constexpr const char* kNotEnoughMemory = "Not enough memory";

}  // namespace mirador
