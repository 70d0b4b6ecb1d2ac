// SPDX-License-Identifier: MIT
#include "io/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

#include "core/failure.h"
#include "io/descriptors.h"

namespace mirador::io {

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

// Symbolic links followed at most, as many as the kernel follows in a path.
constexpr int kMaxLinks = 40;

// The temporaries a signal handler removes. A handler reaches only what the
// whole process shares, so this is the one piece of process-wide state: each
// slot holds the path of a temporary being written (its bytes owned by the
// OutputFile writing it) or null. More temporaries at once than slots are
// still removed on every failure, but not by a signal.
constexpr std::size_t kSlots = 16;
std::atomic<const char*> g_temporaries[kSlots];
static_assert(std::atomic<const char*>::is_always_lock_free);

// The signals whose default action ends the process, but for SIGXFSZ (which
// is ignored, so that a write beyond the file-size limit fails instead) and
// the two that cannot be caught; then the real-time signals, counted at run
// time.
constexpr int kCleanupSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                                   SIGFPE,  SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
                                   SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR, SIGSYS};

template <typename F>
void for_each_cleanup_signal(F f)
{
    for (const int s : kCleanupSignals) f(s);
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) f(s);
}

// Removes every registered temporary, then ends the process by the same
// signal under its default action (restored by SA_RESETHAND). Only
// async-signal-safe calls.
extern "C" void remove_temporaries_and_reraise(int signal)
{
    remove_temporaries();
    ::raise(signal);
}

sigset_t cleanup_signal_set()
{
    sigset_t set;
    sigemptyset(&set);
    for_each_cleanup_signal([&set](int s) { sigaddset(&set, s); });
    return set;
}

void install_signal_handlers()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_handler = remove_temporaries_and_reraise;
        action.sa_mask = cleanup_signal_set();
        action.sa_flags = SA_RESETHAND;
        // Only a signal left at its default: one ignored at the start stays
        // ignored, and a handler of the program's own (or a sanitizer's)
        // stays in place.
        for_each_cleanup_signal([&action](int s) {
            struct sigaction old {};
            if (::sigaction(s, nullptr, &old) == 0 && !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_DFL) {
                ::sigaction(s, &action, nullptr);
            }
        });
        // A write beyond the file-size limit then fails with EFBIG.
        ::signal(SIGXFSZ, SIG_IGN);
    });
}

void register_temporary(const char* path) noexcept
{
    for (auto& slot : g_temporaries) {
        const char* empty = nullptr;
        if (slot.compare_exchange_strong(empty, path)) return;
    }
}

void unregister_temporary(const char* path) noexcept
{
    for (auto& slot : g_temporaries) {
        const char* registered = path;
        if (slot.compare_exchange_strong(registered, nullptr)) return;
    }
}

// The folder part of `path`, up to and with its last "/"; empty for a name
// in the current folder.
std::string folder_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file that `path` names once symbolic links are followed, or the name a
// link to nothing points to. Returns 0 or an error number.
int follow_links(std::string& path)
{
    for (int links = 0; links <= kMaxLinks; ++links) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
        std::string target(std::size_t(st.st_size) + 1, '\0');
        for (;;) {
            const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
            if (length < 0) return errno;
            if (std::size_t(length) < target.size()) {
                target.resize(std::size_t(length));
                break;
            }
            target.resize(target.size() * 2);  // the link grew meanwhile
        }
        path = target.starts_with('/') ? target : folder_of(path) + target;
    }
    return ELOOP;
}

mode_t current_umask() noexcept
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

}  // namespace

void remove_temporaries() noexcept
{
    for (auto& slot : g_temporaries) {
        if (const char* path = slot.load()) ::unlink(path);
    }
}

struct OutputFile::Stream {
    explicit Stream(OutputFile& file) : buffer(file), stream(&buffer) {}
    Buffer buffer;
    std::ostream stream;
};

OutputFile::Buffer::Buffer(OutputFile& file) : file_(file) { place(); }

void OutputFile::Buffer::place() { setp(file_.next_, file_.bytes_.get() + kBufferSize); }

OutputFile::Buffer::int_type OutputFile::Buffer::overflow(int_type c)
{
    if (!file_.drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int OutputFile::Buffer::sync() { return file_.drain() ? 0 : -1; }

void OutputFile::take_from_stream()
{
    if (stream_) next_ = stream_->buffer.next();
}

void OutputFile::give_to_stream()
{
    if (stream_) stream_->buffer.place();
}

bool OutputFile::drain()
{
    take_from_stream();
    const bool written = write_out();
    give_to_stream();
    return written;
}

bool OutputFile::write_out()
{
    const std::string_view pending(bytes_.get(), std::size_t(next_ - bytes_.get()));
    next_ = bytes_.get();
    if (error_ != 0) return false;
    if (pending.empty()) return true;
    if (in_place_) {
        try {
            held_.append(pending);
        } catch (const std::bad_alloc&) {
            error_ = ENOMEM;
        }
    } else {
        error_ = write_all(fd_, pending);
    }
    return error_ == 0;
}

std::ostream& OutputFile::stream()
{
    if (!stream_) stream_ = std::make_unique<Stream>(*this);
    return stream_->stream;
}

void OutputFile::write(std::string_view bytes)
{
    take_from_stream();
    while (error_ == 0 && !bytes.empty()) {
        const auto room = std::size_t(bytes_.get() + kBufferSize - next_);
        if (room == 0) {
            write_out();
            continue;
        }
        const std::size_t count = bytes.size() < room ? bytes.size() : room;
        std::memcpy(next_, bytes.data(), count);
        next_ += count;
        bytes.remove_prefix(count);
    }
    give_to_stream();
}

OutputFile::OutputFile(std::string path) : bytes_(new char[kBufferSize]), next_(bytes_.get())
{
    install_signal_handlers();
    if (path == "-") {
        name_ = "standard output";
        fd_ = STDOUT_FILENO;
        return;
    }
    name_ = path;
    if (path.empty()) fail(ENOENT);

    // What the path names once the kernel has followed every link: only a
    // regular file or a name not yet in use is replaced. Anything else is
    // opened as named, so that the kernel's own links such as /dev/stdout
    // reach the descriptor they stand for.
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) fail(errno);
    // A name that ends in "/" is a folder's: opening it gives the system's
    // reason and never creates a file.
    if ((exists && !S_ISREG(st.st_mode)) || path.ends_with('/')) {
        fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd_ < 0) fail(errno);
        return;
    }
    if (const int error = follow_links(path)) fail(error);
    if (!exists) {
        open_replacement(path, false, 0666 & ~current_umask(), 0, 0);
        return;
    }
    // A file the shell could not open for writing is not replaced either.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) fail(errno);
    // A rename would split a file of several names into two files.
    if (st.st_nlink > 1 || !open_replacement(path, true, st.st_mode & 07777, st.st_uid, st.st_gid)) {
        open_in_place(path);
    }
}

void OutputFile::open_in_place(const std::string& target)
{
    // Opening never waits, not even for a FIFO put in the file's place since
    // it was looked at; what was opened is checked again.
    int fd;
    do {
        fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) fail(errno);
    fd_ = fd;
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || ::fcntl(fd_, F_SETFL, 0) != 0) {
        const int error = errno;
        close_descriptor();
        fail(error);
    }
    // Anything but a regular file is written as it comes, as above.
    in_place_ = S_ISREG(st.st_mode);
}

bool OutputFile::open_replacement(const std::string& target, bool existed, unsigned mode,
                                  unsigned owner, unsigned group)
{
    // Everything that allocates comes first: from the creation of the
    // temporary on, nothing may throw before it is removed again.
    target_ = target;
    std::string temporary = folder_of(target) + ".mirador-XXXXXX";
    // No signal may come between creating the temporary and registering it.
    const sigset_t cleanup = cleanup_signal_set();
    sigset_t previous;
    ::sigprocmask(SIG_BLOCK, &cleanup, &previous);
    temporary_ = std::move(temporary);
    fd_ = ::mkostemp(temporary_.data(), O_CLOEXEC);
    const int error = errno;
    if (fd_ >= 0) register_temporary(temporary_.c_str());
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
    if (fd_ < 0) {
        temporary_.clear();
        // A folder the user may not write, holding a file the user may.
        if (existed && (error == EACCES || error == EPERM)) return false;
        fail(error);
    }

    // The owner first: changing it clears the set-user-ID and set-group-ID
    // bits that the mode then sets again. Only a privileged process may give
    // a file away, and only a member of a group may give a file to it: a
    // replacement that would change either is not made.
    if (existed && ::fchown(fd_, owner, group) != 0) {
        close_descriptor();
        remove_temporary();
        return false;
    }
    if (::fchmod(fd_, mode_t(mode)) != 0) {
        const int chmod_error = errno;
        close_descriptor();
        remove_temporary();
        fail(chmod_error);
    }
    return true;
}

OutputFile::~OutputFile() { abandon(); }

WriteError::WriteError(std::string name, int error)
    : Failure("Cannot write " + name + ": " + std::strerror(error)), name_(std::move(name)), error_(error)
{
}

void OutputFile::fail(int error)
{
    throw WriteError(name_, error);
}

void OutputFile::check() const
{
    if (error_ != 0) throw WriteError(name_, error_);
}

void OutputFile::commit()
{
    if (finished_) return;
    finished_ = true;
    drain();
    int error = error_;
    if (error == 0 && in_place_) error = write_held();
    if (error == 0 && replaces() && ::fsync(fd_) != 0) error = errno;
    if (::close(fd_) != 0 && error == 0) error = errno;
    fd_ = -1;
    if (!temporary_.empty()) {
        if (error == 0 && ::rename(temporary_.c_str(), target_.c_str()) != 0) error = errno;
        if (error == 0) {
            unregister_temporary(temporary_.c_str());
            temporary_.clear();
        } else {
            remove_temporary();
        }
    }
    if (error != 0) fail(error);
}

int OutputFile::write_held() noexcept
{
    // Everything that can be foreseen fails before the first old byte is
    // overwritten: the space and the file-size limit for the new length are
    // taken first, and a failure there gives the file back its old length.
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return errno;
    const off_t old_size = st.st_size;
    const auto new_size = off_t(held_.size());
    if (const int error = reserve(old_size, new_size)) {
        restore_length(old_size);
        return error;
    }
    // Over the old bytes from the start, then cut after the new ones. Only
    // an end that no program can prevent (SIGKILL, a power cut) can come
    // between the two and leave a mixture.
    if (const int error = write_all_at(fd_, held_, 0)) return error;
    if (new_size < old_size) {
        int result;
        do {
            result = ::ftruncate(fd_, new_size);
        } while (result != 0 && errno == EINTR);
        if (result != 0) return errno;
    }
    return 0;
}

int OutputFile::reserve(off_t old_size, off_t new_size) noexcept
{
    if (new_size == 0) return 0;
    // Every block of the new length, holes of a sparse file included.
    int result;
    do {
        result = ::fallocate(fd_, 0, 0, new_size);
    } while (result != 0 && errno == EINTR);
    if (result == 0) return 0;
    if (errno != EOPNOTSUPP && errno != ENOSYS) return errno;
    // A file system without fallocate: the part beyond the old end is
    // written first, where it fails without touching an old byte.
    if (new_size <= old_size) return 0;
    return write_all_at(fd_, std::string_view(held_).substr(std::size_t(old_size)), old_size);
}

void OutputFile::restore_length(off_t old_size) noexcept
{
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && st.st_size != old_size) {
        while (::ftruncate(fd_, old_size) != 0 && errno == EINTR) {
        }
    }
}

void OutputFile::abandon() noexcept
{
    if (finished_) return;
    finished_ = true;
    if (!replaces()) drain();
    held_.clear();
    close_descriptor();
    remove_temporary();
}

void OutputFile::close_descriptor() noexcept
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void OutputFile::remove_temporary() noexcept
{
    if (temporary_.empty()) return;
    ::unlink(temporary_.c_str());
    unregister_temporary(temporary_.c_str());
    temporary_.clear();
}

}  // namespace mirador::io
