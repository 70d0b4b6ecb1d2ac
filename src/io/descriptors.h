// SPDX-License-Identifier: MIT
// The standard descriptors, written and closed with every error checked.
#pragma once

#include <string_view>

namespace mirador::io {

// Writes all of `bytes` to `fd`, again after a partial write or an
// interruption (EINTR). Returns 0, or the error number of the write that
// failed.
int write_all(int fd, std::string_view bytes) noexcept;

// The same at `offset` of a file (pwrite), the descriptor's position
// unchanged.
int write_all_at(int fd, std::string_view bytes, long long offset) noexcept;

// Makes descriptors 0, 1 and 2 valid, so that a file opened later never
// takes the place of a closed one (and receives the program's messages): each
// closed one is opened on /dev/null in the other direction, read-only for
// standard output and standard error, so that using it still fails as on a
// closed descriptor (EBADF). Call it first thing in main.
void reserve_standard_descriptors() noexcept;

// Writes `message` to standard error, as a last resort: a failure to write it
// is ignored, for there is nowhere left to report it.
void write_standard_error(std::string_view message) noexcept;

}  // namespace mirador::io
