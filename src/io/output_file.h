// SPDX-License-Identifier: MIT
// An output file that is either written whole or left untouched.
//
// OutputFile(path) chooses how to write by what `path` names:
//   "-"                 standard output, streamed: what is written reaches it
//                       as the buffer fills.
//   a regular file, or  a temporary file in the same folder (".mirador-" and
//   a name not yet in   six random characters, created with O_EXCL and
//   use                 O_CLOEXEC, mode 0600 until it takes the final mode).
//                       commit() syncs and closes it and renames it over the
//                       file; until then the file is as it was. The temporary
//                       is removed when anything fails, when the output is
//                       abandoned, and when the process ends by any signal
//                       whose default action ends it and that it may catch
//                       (SIGHUP, SIGINT, SIGTERM, SIGUSR1, SIGSEGV, the real-
//                       time signals, ...); a signal ignored or handled by
//                       the program when the first OutputFile opens is left so.
//                       A replaced file keeps its permission bits, its owner
//                       and its group; a new one gets 0666 less the umask, as
//                       a file the shell creates.
//   a regular file a    written in place, as the shell's ">" writes it: the
//   rename would make   same file, its names, owner and mode unchanged. That
//   another file        is a file of more than one name (hard links), one
//                       whose owner or group this process cannot give a new
//                       file, and one in a folder it may not write. What is
//                       written is held in memory until commit(), which first
//                       reserves the space of the new length (fallocate; on a
//                       file system without it, the part beyond the old end
//                       is written first) and so meets a full disk or the
//                       file-size limit before any old byte changes; then it
//                       writes the new bytes over the old ones from the start,
//                       cuts the file after them and syncs it. Any failure
//                       before the overwrite leaves the file byte for byte as
//                       it was. What no program can prevent remains: a
//                       SIGKILL or a power cut during the overwrite itself
//                       leaves the new bytes followed by the old file's tail
//                       (the shell's ">", which empties the file first, loses
//                       it all then).
//   anything else that  written in place (/dev/null, a terminal, a FIFO),
//   exists              streamed like standard output; nothing is ever
//                       created beside it or renamed over it.
// A symbolic link is followed to the file it names, which is then treated as
// above: the link stays, its target is replaced (or created, for a link to a
// name not yet in use). Paths are bytes, passed to the system as given.
//
// Every failure is a WriteError "Cannot write NAME: REASON", with NAME the
// path as given ("standard output" for "-") and REASON the system's text for
// the error (strerror); it keeps NAME and the error number for programs that
// say it in other words. NAME is not escaped: a program that prints the message on
// a terminal makes it printable (printable.h).
//
// Writes beyond the process's file-size limit fail with EFBIG ("File too
// large") rather than ending the process: the first OutputFile ignores
// SIGXFSZ.
#pragma once

#include <sys/types.h>

#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "core/failure.h"

namespace mirador::io {

// The failure of an output: its name and the system's error number.
class WriteError : public Failure {
public:
    WriteError(std::string name, int error);
    const std::string& name() const noexcept { return name_; }
    int error_number() const noexcept { return error_; }

private:
    std::string name_;
    int error_;
};

class OutputFile {
public:
    // Opens the output; throws Failure when it cannot be written at all.
    explicit OutputFile(std::string path);
    // Abandons the output unless commit() has been called.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Where to write. The first failure to write is kept and stops the
    // stream (its badbit is set); check() and commit() report it. The stream
    // (and the C++ locale it needs) is made on first use.
    std::ostream& stream();
    // Writes `bytes` after what is written so far, through the same buffer
    // as the stream; after a failure to write, nothing more.
    void write(std::string_view bytes);

    // Throws the kept failure to write, if there is one.
    void check() const;

    // Writes out the buffer and closes the output; a replaced file's
    // temporary is synced to disk first and then renamed over the file.
    // Throws Failure; the temporary is gone either way.
    void commit();

    // Gives the output up after a failure elsewhere. A temporary is removed
    // (the file stays as it was); a streamed output receives what is still
    // buffered, so that its reader sees everything written before the
    // failure. Errors here are not reported: the failure that made the
    // caller give up is the one to report.
    void abandon() noexcept;

    // True when nothing written reaches the file without commit(): the
    // output goes to a temporary that replaces the file, or is held to be
    // written over it in place.
    bool replaces() const noexcept { return !temporary_.empty() || in_place_; }

    // The output's name in messages: the path, or "standard output".
    const std::string& name() const noexcept { return name_; }

private:
    // The stream's view of the buffer: its put area is the buffer's free part.
    class Buffer : public std::streambuf {
    public:
        explicit Buffer(OutputFile& file);
        // Puts the put area at the buffer's free part.
        void place();
        char* next() const { return pptr(); }

    protected:
        int_type overflow(int_type c) override;
        int sync() override;

    private:
        OutputFile& file_;
    };
    struct Stream;

    // Writes out what the buffer holds; false after any failure. drain()
    // takes the stream's position first and gives it back after.
    bool drain();
    bool write_out();
    // Takes the stream's position in the buffer, and gives it back.
    void take_from_stream();
    void give_to_stream();

    [[noreturn]] void fail(int error);
    // False, with nothing left behind, where a replacement cannot keep the
    // file's identity (see above).
    bool open_replacement(const std::string& target, bool existed, unsigned mode, unsigned owner,
                          unsigned group);
    void open_in_place(const std::string& target);
    int write_held() noexcept;
    int reserve(off_t old_size, off_t new_size) noexcept;
    void restore_length(off_t old_size) noexcept;
    void close_descriptor() noexcept;
    void remove_temporary() noexcept;

    std::string name_;
    std::string target_;     // the file a temporary replaces
    std::string temporary_;  // empty unless replacing
    bool in_place_ = false;  // writing a regular file in place: held until commit
    std::string held_;
    int fd_ = -1;
    int error_ = 0;  // the first failure to write
    bool finished_ = false;
    // The buffer, and where the next byte goes. Not zeroed: a short output
    // touches only the part it uses.
    std::unique_ptr<char[]> bytes_;
    char* next_ = nullptr;
    std::unique_ptr<Stream> stream_;
};

// Removes every temporary still being written, as a terminating signal does:
// for a program that has to end without unwinding (from std::terminate).
// Only async-signal-safe calls.
void remove_temporaries() noexcept;

}  // namespace mirador::io
