// SPDX-License-Identifier: MIT
// The lines of the exercise module's text files, for their readers: LF or
// CR LF, numbered from 1; and the hexadecimal form of a digest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mirador::exercise {

struct Line {
    std::size_t number = 0;
    std::string_view text;  // without its line end
};

[[nodiscard]] std::vector<Line> split_lines(std::string_view bytes);
// The number of the last line (0 for no bytes).
[[nodiscard]] std::size_t count_lines(std::string_view bytes);
// Without the blanks (spaces and tabs) around it.
[[nodiscard]] std::string_view trimmed(std::string_view text);
// 16 lowercase hexadecimal digits.
[[nodiscard]] std::string hex64(std::uint64_t value);

}  // namespace mirador::exercise
