// Reading scene files: the house, a model of 100 vertices and 100 edges, and
// a file whose vertex count line carries a 200 MB comment, each in MB/s. For
// comparison, the same files read by a bare read() loop with the reader's
// buffer size, and by `cat FILE > /dev/null` (a process per iteration, so its
// start-up dominates on the small files). The files are written to /tmp when
// the program starts and removed when it ends.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "model/scene_reader.h"

extern char** environ;

namespace {

const std::string kFolder = "/tmp/mirador-scene-bench-" + std::to_string(::getpid());

const char kHouse[] =
    "10        vertices\r\n0 0 30\r\n16 0 30\r\n16 10 30\r\n8 16 30\r\n0 10 30\r\n"
    "0 0 54\r\n16 0 54\r\n16 10 54\r\n8 16 54\r\n0 10 54\r\n"
    "15        edges\r\n1 2\r\n2 3\r\n3 4\r\n4 5\r\n5 1\r\n1 6\r\n2 7\r\n3 8\r\n4 9\r\n5 10\r\n"
    "6 7\r\n7 8\r\n8 9\r\n9 10\r\n10 6\r\n";

struct SceneFile {
    std::string name;
    std::string path;
    std::int64_t size = 0;
};

void write_all(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0) {
            std::perror("write");
            std::exit(1);
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

// Writes `head`, then `comment_bytes` of comment and a CR LF, then `tail`.
SceneFile make_file(const std::string& name, const std::string& head, std::size_t comment_bytes,
                    const std::string& tail)
{
    SceneFile file{name, kFolder + "/" + name + ".scene", 0};
    const int fd = ::open(file.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::perror(file.path.c_str());
        std::exit(1);
    }
    write_all(fd, head.data(), head.size());
    const std::string block(1 << 20, 'x');
    for (std::size_t left = comment_bytes; left > 0;) {
        const std::size_t n = std::min(left, block.size());
        write_all(fd, block.data(), n);
        left -= n;
    }
    if (comment_bytes > 0) write_all(fd, "\r\n", 2);
    write_all(fd, tail.data(), tail.size());
    ::close(fd);
    struct stat info {};
    ::stat(file.path.c_str(), &info);
    file.size = info.st_size;
    return file;
}

std::string model_100()
{
    std::string s = "100 vertices\r\n";
    for (int i = 0; i < 100; ++i) {
        s += std::to_string(i % 10 * 2.5) + " " + std::to_string(i / 10 * -1.25) + " " +
             std::to_string(i * 0.001) + "\r\n";
    }
    s += "100 edges\r\n";
    for (int j = 0; j < 100; ++j) s += std::to_string(j + 1) + " " + std::to_string((j + 1) % 100 + 1) + "\r\n";
    return s;
}

void BM_Load(benchmark::State& state, const SceneFile* file)
{
    mirador::WireModel model;
    for (auto _ : state) {
        mirador::load_scene_file(file->path, model);
        benchmark::DoNotOptimize(model);
    }
    state.SetBytesProcessed(state.iterations() * file->size);
}

// The ceiling for any reader of the file: read() through a buffer of the same size.
void BM_ReadLoop(benchmark::State& state, const SceneFile* file)
{
    std::vector<char> buffer(mirador::kSceneReadBufferSize);
    for (auto _ : state) {
        const int fd = ::open(file->path.c_str(), O_RDONLY | O_CLOEXEC);
        while (::read(fd, buffer.data(), buffer.size()) > 0) {
        }
        ::close(fd);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * file->size);
}

// `cat FILE > /dev/null`, one process per iteration.
void BM_Cat(benchmark::State& state, const SceneFile* file)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char cat[] = "cat";
    std::string path = file->path;
    char* argv[] = {cat, path.data(), nullptr};
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawnp(&pid, "cat", &actions, nullptr, argv, environ) != 0) {
            state.SkipWithError("cannot run cat");
            break;
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
    state.SetBytesProcessed(state.iterations() * file->size);
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    ::mkdir(kFolder.c_str(), 0755);

    // The house's own lines after its count line.
    const std::string house = kHouse;
    const std::string house_after_count = house.substr(house.find("\r\n") + 2);
    static const SceneFile files[] = {
        make_file("house", house, 0, ""),
        make_file("model100", model_100(), 0, ""),
        make_file("comment200MB", "10 ", std::size_t{200} << 20, house_after_count),
    };
    for (const SceneFile& file : files) {
        mirador::WireModel check;
        mirador::load_scene_file(file.path, check);  // fails loudly if the file is wrong
        const bool big = file.size > (1 << 20);
        for (auto [name, fn] : {std::pair{"Load", &BM_Load}, std::pair{"ReadLoop", &BM_ReadLoop},
                                std::pair{"Cat", &BM_Cat}}) {
            auto* b = benchmark::RegisterBenchmark((std::string(name) + "/" + file.name).c_str(), fn, &file);
            b->UseRealTime()->Unit(big ? benchmark::kMillisecond : benchmark::kMicrosecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const SceneFile& file : files) ::unlink(file.path.c_str());
    ::rmdir(kFolder.c_str());
    return 0;
}
