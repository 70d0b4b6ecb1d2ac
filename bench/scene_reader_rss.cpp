// SPDX-License-Identifier: MIT
// The resident memory of loading scene files of growing size.
//
//   scene_reader_rss [MB ...]      (default: 1 10 100 1000)
//
// For each size, writes a file to /tmp whose vertex count line carries a
// comment of that many MB (then the house), loads it in a child process of
// its own, and reports the child's maximum resident set size (getrusage
// through wait4) and the load's time. A reader that streams the file shows
// the same figure for every size.
//
//   scene_reader_rss --load PATH   loads one file and reports the same figures.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/scene_reader.h"

extern char** environ;

namespace {

const char kHouseAfterCount[] =
    "\r\n0 0 30\r\n16 0 30\r\n16 10 30\r\n8 16 30\r\n0 10 30\r\n"
    "0 0 54\r\n16 0 54\r\n16 10 54\r\n8 16 54\r\n0 10 54\r\n"
    "15        edges\r\n1 2\r\n2 3\r\n3 4\r\n4 5\r\n5 1\r\n1 6\r\n2 7\r\n3 8\r\n4 9\r\n5 10\r\n"
    "6 7\r\n7 8\r\n8 9\r\n9 10\r\n10 6\r\n";

long max_rss_kib()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int load_one(const char* path)
{
    const long before = max_rss_kib();
    const auto start = std::chrono::steady_clock::now();
    mirador::WireModel model;
    try {
        mirador::load_scene_file(path, model);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", path, e.what());
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("  loaded %d vertices, %d edges in %.3f s; max RSS %ld KiB before the load, %ld KiB after\n",
                model.vertex_count, model.edge_count, seconds, before, max_rss_kib());
    return 0;
}

bool write_file(const std::string& path, long long megabytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const std::string block(1 << 20, 'x');
    bool ok = ::write(fd, "10 ", 3) == 3;
    for (long long i = 0; ok && i < megabytes; ++i) {
        ok = ::write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size());
    }
    const std::size_t tail = sizeof kHouseAfterCount - 1;
    ok = ok && ::write(fd, kHouseAfterCount, tail) == static_cast<ssize_t>(tail);
    return ::close(fd) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--load") return load_one(argv[2]);

    std::vector<long long> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoll(argv[i]));
    if (sizes.empty()) sizes = {1, 10, 100, 1000};

    int status = 0;
    for (long long mb : sizes) {
        const std::string path = "/tmp/mirador-rss-" + std::to_string(::getpid()) + "-" + std::to_string(mb) + ".scene";
        if (!write_file(path, mb)) {
            std::perror(path.c_str());
            return 1;
        }
        std::printf("%lld MB comment:\n", mb);
        std::fflush(stdout);
        std::string self = "/proc/self/exe";
        char load[] = "--load";
        char* child_argv[] = {argv[0], load, const_cast<char*>(path.c_str()), nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, child_argv, environ) != 0) {
            std::perror("posix_spawn");
            return 1;
        }
        int child_status = 0;
        rusage usage{};
        ::wait4(pid, &child_status, 0, &usage);
        std::printf("  child's max RSS: %ld KiB\n", usage.ru_maxrss);
        if (!WIFEXITED(child_status) || WEXITSTATUS(child_status) != 0) status = 1;
        ::unlink(path.c_str());
    }
    return status;
}
