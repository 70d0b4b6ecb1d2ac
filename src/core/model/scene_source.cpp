// SPDX-License-Identifier: MIT
#include "model/scene_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace mirador::scene_reading {

SceneFileError io_error(int code, ScenePosition position)
{
    return SceneFileError(code, "I/O error " + std::to_string(code), std::move(position));
}

long DescriptorSource::fill(unsigned char* buffer, std::size_t capacity)
{
    if (control_ != nullptr && control_->cancelled.load(std::memory_order_relaxed)) throw SceneLoadCancelled();
    const ssize_t n = ::read(fd_, buffer, capacity);
    if (n > 0) filled_ += static_cast<std::uint64_t>(n);
    if (control_ != nullptr) control_->bytes_read.store(filled_, std::memory_order_relaxed);
    return n >= 0 ? static_cast<long>(n) : -static_cast<long>(errno);
}

long DescriptorSource::refill_from(std::uint64_t offset, unsigned char* buffer, std::size_t capacity)
{
    // Reading started where the descriptor now stands, less what it read.
    const off_t now = ::lseek(fd_, 0, SEEK_CUR);
    if (now < 0) return -static_cast<long>(errno);
    const auto start = static_cast<std::uint64_t>(now) - filled_;
    const ssize_t n = ::pread(fd_, buffer, capacity, static_cast<off_t>(start + offset));
    return n >= 0 ? static_cast<long>(n) : -static_cast<long>(errno);
}

MemorySource::MemorySource(std::string_view bytes, std::size_t piece_size)
    : bytes_(bytes), piece_size_(std::max<std::size_t>(piece_size, 1))
{
}

long MemorySource::fill(unsigned char* buffer, std::size_t capacity)
{
    const std::size_t n = std::min({capacity, piece_size_, bytes_.size() - offset_});
    if (n > 0) std::memcpy(buffer, bytes_.data() + offset_, n);
    offset_ += n;
    return static_cast<long>(n);
}

long MemorySource::refill_from(std::uint64_t offset, unsigned char* buffer, std::size_t capacity)
{
    if (offset > bytes_.size()) return 0;
    const std::size_t n = std::min<std::size_t>(capacity, bytes_.size() - offset);
    std::memcpy(buffer, bytes_.data() + offset, n);
    return static_cast<long>(n);
}

OpenFile::~OpenFile()
{
    if (fd_ >= 0) ::close(fd_);
}

int OpenFile::close()
{
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? 0 : errno;
}

namespace {

// The folder that should hold `path`: everything before its last "/", after
// trailing ones are dropped; "." for a bare name.
std::string folder_of(const std::string& path)
{
    std::size_t end = path.find_last_not_of('/');
    if (end == std::string::npos) return "/";
    const std::size_t slash = path.rfind('/', end);
    if (slash == std::string::npos) return ".";
    const std::size_t folder_end = path.find_last_not_of('/', slash);
    return folder_end == std::string::npos ? "/" : path.substr(0, folder_end + 1);
}

}  // namespace

SceneFileError open_error(int code, const std::string& path)
{
    switch (code) {
    case ENOENT: {
        struct stat info {};
        const bool folder_exists = ::stat(folder_of(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        return SceneFileError(code, folder_exists ? "File not found" : "Invalid filename");
    }
    case ENOTDIR:
        return SceneFileError(code, "Invalid filename");
    case EMFILE:
    case ENFILE:
        return SceneFileError(code, "Too many open files");
    case EACCES:
    case EPERM:
        return SceneFileError(code, "File access denied");
    default:
        return io_error(code);
    }
}

namespace {

// A regular file, or a folder (which opens, and fails at the first read).
bool is_file_or_folder(mode_t mode) { return S_ISREG(mode) || S_ISDIR(mode); }

[[noreturn]] void refuse_not_regular()
{
    throw SceneFileError(kNotRegularFile, "Not a regular file");
}

}  // namespace

OpenFile open_scene_file(const std::string& path)
{
    if (path.find('\0') != std::string::npos) throw SceneFileError(EINVAL, "Invalid filename");
    // A device, a FIFO or a socket is refused before it is opened, since
    // opening some devices acts on them; a name that cannot be looked at is
    // left to the open, which reports why.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !is_file_or_folder(info.st_mode)) refuse_not_regular();
    // Opening never waits, not even for the writer of a FIFO put in the
    // file's place since the look above; what was opened is checked again.
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) throw open_error(errno, path);

    OpenFile file(fd);
    if (::fstat(fd, &info) != 0) throw io_error(errno);
    if (!is_file_or_folder(info.st_mode)) refuse_not_regular();
    if (S_ISREG(info.st_mode)) {
        if (::fcntl(fd, F_SETFL, 0) != 0) throw io_error(errno);  // reads may wait again
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    return file;
}

}  // namespace mirador::scene_reading
