// SPDX-License-Identifier: MIT
// The number grammar of a scene file: one run of bytes (a number as it stands
// between separators) as an integer or as a coordinate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace mirador {

// The longest run of bytes that makes one integer, and one real; a longer run
// is cut there and its rest starts the next number.
inline constexpr std::size_t kIntegerRunLimit = 32;
inline constexpr std::size_t kRealRunLimit = 64;

// The value of one run of bytes as an integer of a scene file (a count or a
// vertex number), or nothing when the run is malformed:
//   [+|-] digits              within -2147483648..2147483647
//   ($|x|X|0x|0X) hexdigits   within 32 bits, two's complement
std::optional<std::int32_t> parse_scene_integer(std::string_view run);

// The value of one run of bytes as a coordinate, correctly rounded to double,
// or nothing when the run is malformed:
//   [+|-] digits* [. digits*] [(E|e) [+|-] digits+]
// A sign alone is malformed. A magnitude beyond the range of a double throws
// FloatFault(Overflow); one below the smallest subnormal reads as a zero of
// its sign.
std::optional<double> parse_scene_real(std::string_view run);

}  // namespace mirador
