// SPDX-License-Identifier: MIT
// Where the scene reader's bytes come from (an open descriptor, or bytes in
// memory), the opening of a scene file, and the messages of the system's
// error numbers.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/scene_reader.h"

namespace mirador::scene_reading {

// "I/O error N", N the system's error number.
[[nodiscard]] SceneFileError io_error(int code, ScenePosition position = {});

// Where the bytes come from: a file, or bytes in memory.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Puts up to `capacity` bytes into `buffer`. Returns how many, 0 at the
    // end of the file, or minus the system's error number.
    virtual long fill(unsigned char* buffer, std::size_t capacity) = 0;
    // Puts up to `capacity` of the bytes already filled, from `offset` on,
    // into `buffer` again, as fill does; only the position of a failure
    // needs them. A source that cannot go back returns minus ESPIPE.
    virtual long refill_from(std::uint64_t offset, unsigned char* buffer, std::size_t capacity) = 0;
};

// Reads an open descriptor; whoever opened it closes it. With a control,
// each fill stores the bytes read so far, and throws SceneLoadCancelled once
// the control is cancelled.
class DescriptorSource final : public ByteSource {
public:
    explicit DescriptorSource(int fd, SceneLoadControl* control = nullptr) : fd_(fd), control_(control) {}
    long fill(unsigned char* buffer, std::size_t capacity) override;
    long refill_from(std::uint64_t offset, unsigned char* buffer, std::size_t capacity) override;

private:
    int fd_;
    SceneLoadControl* control_;
    std::uint64_t filled_ = 0;
};

// Bytes in memory, handed out at most `piece_size` (at least 1) at a time.
class MemorySource final : public ByteSource {
public:
    MemorySource(std::string_view bytes, std::size_t piece_size);
    long fill(unsigned char* buffer, std::size_t capacity) override;
    long refill_from(std::uint64_t offset, unsigned char* buffer, std::size_t capacity) override;

private:
    std::string_view bytes_;
    std::size_t piece_size_;
    std::size_t offset_ = 0;
};

// A file opened by the reader.
class OpenFile {
public:
    explicit OpenFile(int fd) : fd_(fd) {}
    OpenFile(OpenFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    OpenFile& operator=(OpenFile&&) = delete;
    // Closes the file on every way out; a failure to close then goes unseen,
    // because a failure of the load is already on its way.
    ~OpenFile();

    int fd() const { return fd_; }

    // Closes the file; 0, or the system's error number.
    int close();

private:
    int fd_;
};

// The failure of opening the scene file at `path` with the system's error
// number `code`, as open_scene_file reports it.
[[nodiscard]] SceneFileError open_error(int code, const std::string& path);

// Opens the scene file at `path` for reading, with the failures that
// load_scene_file lists for opening (scene_reader.h).
[[nodiscard]] OpenFile open_scene_file(const std::string& path);

}  // namespace mirador::scene_reading
