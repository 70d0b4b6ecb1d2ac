// SPDX-License-Identifier: MIT
// What the browser's C++ library (Emscripten's libc++) lacks of C++20 and
// the core uses, given the standard's names. Included before every source
// of the browser's build.
#pragma once

#ifdef __cplusplus
#include <bit>

#ifndef __cpp_lib_bit_cast
namespace std {
template <class To, class From>
[[nodiscard]] constexpr To bit_cast(const From& from) noexcept
{
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
#endif
