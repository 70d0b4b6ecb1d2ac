// SPDX-License-Identifier: MIT
#include "io/descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace mirador::io {

// Wraps the raw POSIX calls so that callers get an error number back instead of having to read
// errno or catch an exception. Both write loops advance by what the system accepted until nothing
// is left; empty input returns 0 without a call.
int write_all(int fd, std::string_view bytes) noexcept
{
    const char* next = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, left);
        if (written < 0) {
            // An interrupted write reports an error only if it transferred nothing, so the same
            // range is tried again.
            if (errno == EINTR) continue;
            return errno;
        }
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    return 0;
}

int write_all_at(int fd, std::string_view bytes, long long offset) noexcept
{
    const char* next = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::pwrite(fd, next, left, off_t(offset));
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        next += written;
        // The offset moves with the pointer, or the rest would overwrite the part just written.
        offset += written;
        left -= static_cast<std::size_t>(written);
    }
    return 0;
}

void reserve_standard_descriptors() noexcept
{
    // Upwards from 0, so that no lower number is still free when fd is opened.
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        const int opened = ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
        // Opening takes the lowest free number, which is fd itself; should
        // /dev/null be missing, the descriptor stays closed.
        if (opened >= 0 && opened != fd) ::close(opened);
    }
}

void write_standard_error(std::string_view message) noexcept
{
    (void)write_all(STDERR_FILENO, message);
}

}  // namespace mirador::io
