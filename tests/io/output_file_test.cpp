// SPDX-License-Identifier: MIT
// Output files: replaced whole on commit, untouched otherwise, never a
// temporary left behind; devices and FIFOs written in place; every byte
// written through signals.
#include "io/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <cstdio>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/failure.h"
#include "io/descriptors.h"

namespace mirador::io {
namespace {

namespace fs = std::filesystem;

// Gives an empty string for a path that cannot be opened, the same as for an empty file. On a FIFO
// the open waits for a writer and the read goes on until the last writer closes, which the FIFO
// test relies on.
std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The mode is set by chmod after the write because a mode given at creation would be cut by the
// umask. A failed ASSERT here returns from this helper only; the calling test runs on, marked as
// failed.
void write_file(const std::string& path, const std::string& bytes, mode_t mode = 0644)
{
    // The unnamed stream closes at the end of this statement, so the bytes are in the file before
    // the mode changes, even to a read-only one such as 0444.
    std::ofstream(path, std::ios::binary) << bytes;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

mode_t mode_of(const std::string& path)
{
    // stat follows symbolic links, so for a link this is the mode of its target.
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    // Keeps the permission, set-id and sticky bits and drops the file type, so a plain file
    // compares equal to a value such as 0640.
    return st.st_mode & 07777;
}

// The text of the Failure that `f` throws, or "" if it throws none.
template <typename F>
std::string failure_of(F f)
{
    // Only Failure is turned into text. Any other exception passes through and fails the test
    // instead of looking like a message.
    try {
        f();
    } catch (const Failure& e) {
        return e.what();
    }
    return "";
}

class OutputFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's in place, hence a modifiable string rather
        // than a literal.
        std::string pattern = testing::TempDir() + "/output_file_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string at(const std::string& name) const { return dir_ + "/" + name; }

    // The names in the folder, sorted: a temporary left behind shows here.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        // Lists direct children only: what lies inside a subfolder does not show, just the
        // subfolder's name.
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string dir_;
};

using Names = std::vector<std::string>;

TEST_F(OutputFileTest, ANewFileGetsTheShellsModeAndAppearsOnlyOnCommit)
{
    // A mask with a visible effect: 0666 without the bits of 027 gives the 0640 expected below.
    // The mask belongs to the whole process, so it is put back after the block.
    const mode_t old_mask = ::umask(027);
    {
        OutputFile out(at("new.lines"));
        out.stream() << "1 2 3 4 5\n";
        EXPECT_TRUE(out.replaces());
        EXPECT_FALSE(fs::exists(at("new.lines")));
        // The target does not exist yet, so this single entry shows that the temporary lives in
        // the target's own folder.
        EXPECT_EQ(entries().size(), 1u);  // the temporary
        out.commit();
    }
    ::umask(old_mask);
    EXPECT_EQ(read_file(at("new.lines")), "1 2 3 4 5\n");
    EXPECT_EQ(mode_of(at("new.lines")), 0640u);
    EXPECT_EQ(entries(), Names{"new.lines"});
}

// Bytes written straight and through the stream share one buffer: they
// reach the file in the order written, across many buffers' worth, pieces
// larger than the buffer included.
TEST_F(OutputFileTest, WritesAndTheStreamKeepTheirOrder)
{
    std::string expected;
    {
        OutputFile out(at("mixed.txt"));
        for (int i = 0; i < 3000; ++i) {
            // Lengths run from 0 to 96, so some pieces are empty, and every 500th is multiplied by
            // 1500: i = 500 gives 15 * 1500 = 22500 bytes, i = 2500 gives 75 * 1500 = 112500.
            const std::string piece(std::size_t(i % 97) * (i % 500 == 0 ? 1500 : 1), char('a' + i % 26));
            // Every third piece goes straight in, the others through the stream behind their
            // number: i = 3 adds "ddd", i = 4 adds "4eeee". Of the large pieces, i = 1500 is
            // written straight and i = 500 through the stream, so both paths meet one.
            if (i % 3 == 0) {
                out.write(piece);
            } else {
                out.stream() << i << piece;
                expected += std::to_string(i);
            }
            expected += piece;
        }
        out.commit();
    }
    EXPECT_EQ(read_file(at("mixed.txt")), expected);
}

TEST_F(OutputFileTest, AReplacedFileKeepsItsModeAndIsAnotherFile)
{
    // 0604 is an unlikely default, so finding it afterwards means it was copied from the old file.
    write_file(at("old.svg"), "old", 0604);
    struct stat before {};
    ASSERT_EQ(::stat(at("old.svg").c_str(), &before), 0);
    OutputFile out(at("old.svg"));
    const std::string big(200 * 1024, 'x');  // more than one buffer
    out.stream() << big;
    EXPECT_EQ(read_file(at("old.svg")), "old");
    out.commit();
    struct stat after {};
    ASSERT_EQ(::stat(at("old.svg").c_str(), &after), 0);
    EXPECT_EQ(read_file(at("old.svg")), big);
    EXPECT_EQ(after.st_mode & 07777, 0604u);
    // Both files exist until the commit, so the new one cannot have been given the old one's inode
    // number; equal numbers would mean the old file was rewritten in place.
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(entries(), Names{"old.svg"});
}

struct FileIdentity {
    ino_t inode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
    nlink_t links = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

FileIdentity identity_of(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return {st.st_ino, st.st_uid, st.st_gid, mode_t(st.st_mode & 07777), st.st_nlink};
}

// The user a superuser's test writes as, so that owners and folders it may
// not change come into play: "nobody".
constexpr uid_t kOtherUser = 65534;
constexpr gid_t kOtherGroup = 65534;

// Writes `bytes` to `path` through an OutputFile and commits, or only
// abandons it; in a child process, as kOtherUser when `as_other` (which needs
// the superuser). The child's exit status is 0 on success.
void write_in_child(const std::string& path, const std::string& bytes, bool as_other, bool commit)
{
    EXPECT_EXIT(
        {
            if (as_other && (::setgid(kOtherGroup) != 0 || ::setuid(kOtherUser) != 0)) std::_Exit(3);
            try {
                OutputFile out(path);
                out.stream() << bytes;
                if (commit) out.commit();
            } catch (const Failure& e) {
                std::fprintf(stderr, "%s\n", e.what());
                std::_Exit(4);
            }
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
}

// Where a rename would make another file (split a file of two names, give a
// file to its writer, or need a folder the writer may not write), the file is
// written in place: the same file, owner and mode, and no temporary beside it.
// Until the commit it stays as it was; the new bytes then replace the old ones
// whole, a shorter picture cutting the file after it.
TEST_F(OutputFileTest, AFileARenameWouldMakeAnotherFileIsWrittenInPlace)
{
    const bool root = ::geteuid() == 0;
    ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
    struct Case {
        const char* name;
        bool needs_root;
        std::function<void()> setup;
        std::string target;  // the file written
        std::string other;   // a second name, "" for none
    };
    const Case cases[] = {
        {"a second hard link", false,
         [&] {
             write_file(at("linked"), "the old picture, longer", 0640);
             if (root) {
                 ASSERT_EQ(::chown(at("linked").c_str(), kOtherUser, kOtherGroup), 0);
             }
             ASSERT_EQ(::link(at("linked").c_str(), at("other-name").c_str()), 0);
         },
         at("linked"), at("other-name")},
        {"another user's file", true,
         [&] { write_file(at("theirs"), "the old picture, longer", 0666); },
         at("theirs"), ""},
        {"a folder the writer may not write", false,
         [&] {
             ASSERT_EQ(::mkdir(at("fixed").c_str(), 0755), 0);
             write_file(at("fixed/mine"), "the old picture, longer", 0644);
             if (root) {
                 ASSERT_EQ(::chown(at("fixed/mine").c_str(), kOtherUser, kOtherGroup), 0);
             }
             ASSERT_EQ(::chmod(at("fixed").c_str(), 0555), 0);
         },
         at("fixed/mine"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needs_root && !root) continue;  // only a superuser can make another user's file
        c.setup();
        const FileIdentity before = identity_of(c.target);
        write_in_child(c.target, "a picture never committed", root, false);
        EXPECT_EQ(read_file(c.target), "the old picture, longer");
        write_in_child(c.target, "new", root, true);
        EXPECT_EQ(read_file(c.target), "new");
        if (!c.other.empty()) {
            EXPECT_EQ(read_file(c.other), "new");
        }
        EXPECT_EQ(identity_of(c.target), before);
        const std::string folder = c.target.substr(0, c.target.rfind('/'));
        for (const auto& e : fs::directory_iterator(folder)) {
            EXPECT_FALSE(e.path().filename().string().starts_with(".mirador-")) << e.path();
        }
    }
    ::chmod(at("fixed").c_str(), 0755);
}

// Written in place, a file meets a full disk or the file-size limit before
// its first old byte is overwritten (the limit stands for a full disk here:
// both fail a write past some length), and stays byte for byte as it was.
TEST_F(OutputFileTest, AnInPlaceFileThatCannotTakeTheNewLengthStaysAsItWas)
{
#ifdef MIRADOR_UNDER_EMULATOR
    GTEST_SKIP() << "under the emulator the child with another user and a file-size limit never returns";
#endif
    const bool root = ::geteuid() == 0;
    ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
    const std::string old(200, 'o');
    write_file(at("linked"), old, 0666);
    ASSERT_EQ(::link(at("linked").c_str(), at("other-name").c_str()), 0);
    ASSERT_EQ(::mkdir(at("fixed").c_str(), 0755), 0);
    write_file(at("fixed/mine"), old, 0666);
    if (root) {
        ASSERT_EQ(::chown(at("fixed/mine").c_str(), kOtherUser, kOtherGroup), 0);
    }
    ASSERT_EQ(::chmod(at("fixed").c_str(), 0555), 0);
    for (const std::string& target : {at("linked"), at("fixed/mine")}) {
        SCOPED_TRACE(target);
        EXPECT_EXIT(
            {
                if (root && (::setgid(kOtherGroup) != 0 || ::setuid(kOtherUser) != 0)) std::_Exit(3);
                try {
                    OutputFile out(target);
                    rlimit small {};
                    ::getrlimit(RLIMIT_FSIZE, &small);
                    small.rlim_cur = 100;
                    if (::setrlimit(RLIMIT_FSIZE, &small) != 0) std::_Exit(5);
                    out.stream() << std::string(1000, 'n');
                    out.commit();
                } catch (const WriteError& e) {
                    std::_Exit(e.error_number() == EFBIG ? 0 : 6);
                }
                std::_Exit(7);
            },
            testing::ExitedWithCode(0), "");
        EXPECT_EQ(read_file(target), old);
    }
    EXPECT_EQ(read_file(at("other-name")), old);
    ::chmod(at("fixed").c_str(), 0755);
    EXPECT_EQ(entries(), (Names{"fixed", "linked", "other-name"}));
}

TEST_F(OutputFileTest, AbandonedOrDestroyedUncommittedLeavesTheFileAsItWas)
{
    write_file(at("old.png"), "old");
    {
        OutputFile out(at("old.png"));
        out.stream() << std::string(100 * 1024, 'x');
        out.abandon();
    }
    {
        // Here and in the next block nothing is called before the destructor, which has to discard
        // the output by itself, as it would when an exception unwinds the stack.
        OutputFile out(at("old.png"));
        out.stream() << "half a picture";
    }
    {
        OutputFile out(at("new.png"));
        out.stream() << "half a picture";
    }
    EXPECT_EQ(read_file(at("old.png")), "old");
    EXPECT_EQ(entries(), Names{"old.png"});
}

TEST_F(OutputFileTest, ALinkIsFollowedAndStays)
{
    ASSERT_EQ(::mkdir(at("sub").c_str(), 0755), 0);
    write_file(at("sub/target"), "old", 0600);
    ASSERT_EQ(::symlink("sub/target", at("link").c_str()), 0);
    // A relative target is resolved from the folder holding the link: from sub, "../link" leads to
    // the first link and on to sub/target.
    ASSERT_EQ(::symlink("../link", at("sub/link2").c_str()), 0);  // a link to a link
    ASSERT_EQ(::symlink("sub/not-yet", at("dangling").c_str()), 0);
    for (const char* name : {"link", "sub/link2", "dangling"}) {
        OutputFile out(at(name));
        out.stream() << name;
        out.commit();
    }
    EXPECT_TRUE(fs::is_symlink(at("link")));
    EXPECT_TRUE(fs::is_symlink(at("sub/link2")));
    EXPECT_TRUE(fs::is_symlink(at("dangling")));
    // "link" and "sub/link2" end at the same file, so the later of the two writes is what remains.
    EXPECT_EQ(read_file(at("sub/target")), "sub/link2");
    EXPECT_EQ(mode_of(at("sub/target")), 0600u);
    EXPECT_EQ(read_file(at("sub/not-yet")), "dangling");
    EXPECT_EQ(entries(), (Names{"dangling", "link", "sub"}));
}

TEST_F(OutputFileTest, FailuresToOpenNameTheFileAndTheSystemsReason)
{
    write_file(at("file"), "old");
    // A link to itself never resolves, which gives the "Too many levels" case.
    ASSERT_EQ(::symlink("loop", at("loop").c_str()), 0);
    // Longer than the 255 bytes that common Linux file systems allow for one name.
    const std::string long_name(300, 'n');
    struct Case {
        std::string path;
        std::string message;
    };
    // Each message repeats the path exactly as it was passed, trailing slash included. The slash
    // also matters to the result: "file" could be written, "file/" asks for a folder.
    const Case cases[] = {
        {at("no-such/x.png"), "Cannot write " + at("no-such/x.png") + ": No such file or directory"},
        {dir_, "Cannot write " + dir_ + ": Is a directory"},
        {dir_ + "/", "Cannot write " + dir_ + "/: Is a directory"},
        {at("file/"), "Cannot write " + at("file/") + ": Not a directory"},
        {at("file/x"), "Cannot write " + at("file/x") + ": Not a directory"},
        {at("loop"), "Cannot write " + at("loop") + ": Too many levels of symbolic links"},
        {at(long_name), "Cannot write " + at(long_name) + ": File name too long"},
        {"", "Cannot write : No such file or directory"},
    };
    for (const Case& c : cases) {
        // The object is only constructed, so these failures have to come before anything is
        // written.
        EXPECT_EQ(failure_of([&] { OutputFile out(c.path); }), c.message) << c.path;
    }
    EXPECT_EQ(read_file(at("file")), "old");
    EXPECT_EQ(entries(), (Names{"file", "loop"}));
}

TEST_F(OutputFileTest, AReadOnlyFileIsNotReplaced)
{
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser may write any file";
    write_file(at("ro"), "old", 0444);
    // Renaming over a file needs write permission on its folder, not on the file, and this folder
    // is writable. The refusal therefore depends on the old file's own mode being examined.
    EXPECT_EQ(failure_of([&] { OutputFile out(at("ro")); }), "Cannot write " + at("ro") + ": Permission denied");
    EXPECT_EQ(read_file(at("ro")), "old");
}

TEST_F(OutputFileTest, AFullDeviceFailsAtTheFirstWriteOrAtCommit)
{
    // Every write to this device fails with ENOSPC, so the failure appears when the buffer is
    // first passed on: at commit for a short text, during the insertion for 100 KiB.
    OutputFile small("/dev/full");
    EXPECT_FALSE(small.replaces());
    small.stream() << "a line";
    EXPECT_EQ(failure_of([&] { small.check(); }), "");  // still buffered
    EXPECT_EQ(failure_of([&] { small.commit(); }), "Cannot write /dev/full: No space left on device");

    OutputFile big("/dev/full");
    big.stream() << std::string(100 * 1024, 'x');
    EXPECT_TRUE(big.stream().bad());
    EXPECT_EQ(failure_of([&] { big.check(); }), "Cannot write /dev/full: No space left on device");
}

TEST_F(OutputFileTest, TheNullDeviceIsWrittenInPlace)
{
    OutputFile out("/dev/null");
    out.stream() << std::string(100 * 1024, 'x');
    EXPECT_EQ(failure_of([&] { out.commit(); }), "");
}

// A FIFO and a pipe through /proc/self/fd are written in place and streamed:
// their reader gets what was written before the output was abandoned.
TEST_F(OutputFileTest, AFifoIsStreamedAndNothingIsCreatedBesideIt)
{
    ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);
    std::string received;
    // The reader needs its own thread: opening a FIFO for writing normally waits for a reader, and
    // 100 KiB is more than a pipe usually holds.
    std::thread reader([&] { received = read_file(at("fifo")); });
    {
        OutputFile out(at("fifo"));
        EXPECT_FALSE(out.replaces());
        out.stream() << std::string(100 * 1024, 'a') << "end";
        out.abandon();
    }
    // Joined only after the block has destroyed the output, since the reader finishes when the
    // writing end is closed.
    reader.join();
    EXPECT_EQ(received, std::string(100 * 1024, 'a') + "end");
    EXPECT_EQ(entries(), Names{"fifo"});
}

TEST_F(OutputFileTest, APipeNamedThroughProcIsWrittenInPlace)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    {
        OutputFile out("/proc/self/fd/" + std::to_string(ends[1]));
        EXPECT_FALSE(out.replaces());
        out.stream() << "through the pipe";
        out.commit();
    }
    ::close(ends[1]);
    char bytes[64] = {};
    // The 16 bytes fit in the pipe, so no reader thread is needed, and the zeroed rest of the
    // array ends the string for the comparison below.
    EXPECT_EQ(::read(ends[0], bytes, sizeof bytes), 16);
    EXPECT_STREQ(bytes, "through the pipe");
    ::close(ends[0]);
}

TEST_F(OutputFileTest, AFileSizeLimitFailsTheReplacementAndLeavesTheFile)
{
    write_file(at("old"), "old");
    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    std::string message;
    {
        OutputFile out(at("old"));  // ignores SIGXFSZ from here on
        rlimit small = saved;
        // Only the soft limit is lowered, so an ordinary user may raise it again. It must come
        // after the construction above: with SIGXFSZ at its default action, exceeding the limit
        // would kill the test program.
        small.rlim_cur = 100;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        out.stream() << std::string(1000, 'x');
        message = failure_of([&] { out.commit(); });
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
    }
    EXPECT_EQ(message, "Cannot write " + at("old") + ": File too large");
    EXPECT_EQ(read_file(at("old")), "old");
    EXPECT_EQ(entries(), Names{"old"});
}

// Every signal whose default ends the process, those a user sends to stop
// it and those only a program sends alike.
TEST_F(OutputFileTest, ATerminatingSignalRemovesTheTemporary)
{
    write_file(at("old"), "old");
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR,
                             SIGRTMIN, SIGRTMAX}) {
        SCOPED_TRACE(strsignal(signal));
        EXPECT_EXIT(
            {
                OutputFile out(at("old"));
                out.stream() << std::string(100 * 1024, 'x');
                ::kill(::getpid(), signal);
                std::_Exit(0);  // not reached
            },
            testing::KilledBySignal(signal), "");
        EXPECT_EQ(read_file(at("old")), "old");
        EXPECT_EQ(entries(), Names{"old"});
    }
}

TEST(StandardDescriptors, AClosedOneIsReservedSoThatUsingItStillFails)
{
    // Run in a child so that the test program keeps its own standard output. open takes the lowest
    // free number, so without the reservation /dev/null could become descriptor 1; exit code 3
    // means it did not and that writing to 1 still gives EBADF.
    EXPECT_EXIT(
        {
            ::close(STDOUT_FILENO);
            reserve_standard_descriptors();
            const int opened = ::open("/dev/null", O_RDONLY);
            const bool taken = ::fcntl(STDOUT_FILENO, F_GETFD) >= 0 && opened != STDOUT_FILENO;
            std::_Exit(taken && write_all(STDOUT_FILENO, "x") == EBADF ? 3 : 4);
        },
        testing::ExitedWithCode(3), "");
}

std::atomic<int> interruptions{0};
extern "C" void count_interruption(int) { interruptions.fetch_add(1); }

// A signal whose handler does not ask for restarting makes a blocked write
// fail with EINTR; write_all writes on and delivers every byte.
TEST(WriteAll, GoesOnAfterASignalInterruptsIt)
{
    struct sigaction counting {}, saved {};
    counting.sa_handler = count_interruption;  // no SA_RESTART
    sigemptyset(&counting.sa_mask);
    ASSERT_EQ(::sigaction(SIGUSR1, &counting, &saved), 0);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // A full pipe: the next write blocks until the reader drains it.
    ASSERT_EQ(::fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
    // Filled without blocking until a write is refused, and counted because the reader will
    // receive these bytes too.
    std::size_t filled = 0;
    while (::write(ends[1], "f", 1) == 1) ++filled;
    // Back to blocking mode, so that write_all waits on the full pipe instead of getting EAGAIN.
    ASSERT_EQ(::fcntl(ends[1], F_SETFL, 0), 0);

    const std::string bytes(1 << 20, 'x');
    // Signals go to this very thread; one sent to the process could be handled by the reader and
    // leave the write undisturbed.
    const pthread_t writer = ::pthread_self();
    std::size_t received = 0;
    std::thread reader([&] {
        // Signals while the write is blocked, then the pipe drained.
        for (int i = 0; i < 20; ++i) {
            ::pthread_kill(writer, SIGUSR1);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        char chunk[65536];
        ssize_t n;
        while ((n = ::read(ends[0], chunk, sizeof chunk)) > 0) received += static_cast<std::size_t>(n);
    });
    const int error = write_all(ends[1], bytes);
    ::close(ends[1]);
    // The writing end is closed first, as the reader's loop ends only at end of file.
    reader.join();
    ::close(ends[0]);
    // Restored after the join, when no more signals can come: the default action of SIGUSR1 would
    // end the program.
    ASSERT_EQ(::sigaction(SIGUSR1, &saved, nullptr), 0);

    EXPECT_EQ(error, 0) << std::strerror(error);
    EXPECT_EQ(received, filled + bytes.size());
    // Guards against passing without any signal having been handled.
    EXPECT_GT(interruptions.load(), 0);
}

}  // namespace
}  // namespace mirador::io
