// SPDX-License-Identifier: MIT
// Reading scene files: the house, a model of 100 vertices and 100 edges, a
// file whose vertex count line carries a 200 MB comment, and one whose vertex
// count is followed by 200 MB of blanks and NULs, each in MB/s. With
// MIRADOR_BENCH_LARGE=1 in the environment, the same two with 1 GB each as
// well. For comparison, the same files read by a bare read() loop with the
// reader's buffer size, and by `cat FILE > /dev/null` (a process per
// iteration, so its start-up dominates on the small files); LoadProcess is a
// whole process that loads the file (this program, run as
// `scene_reader_bench --load FILE`), the reader's peer of Cat.
//
// Each file is written to a folder of its own in $TMPDIR (or /tmp) the first
// time a benchmark that reads it runs, so a filter that picks the small files
// writes no large one; the folder is removed when the program ends.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "model/scene_reader.h"

extern char** environ;

namespace {

const char kHouse[] =
    "10        vertices\r\n0 0 30\r\n16 0 30\r\n16 10 30\r\n8 16 30\r\n0 10 30\r\n"
    "0 0 54\r\n16 0 54\r\n16 10 54\r\n8 16 54\r\n0 10 54\r\n"
    "15        edges\r\n1 2\r\n2 3\r\n3 4\r\n4 5\r\n5 1\r\n1 6\r\n2 7\r\n3 8\r\n4 9\r\n5 10\r\n"
    "6 7\r\n7 8\r\n8 9\r\n9 10\r\n10 6\r\n";

// The house's own lines after its count line.
std::string house_after_count()
{
    const std::string house = kHouse;
    return house.substr(house.find("\r\n") + 2);
}

std::string make_folder()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/mirador-scene-bench-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror(pattern.c_str());
        std::exit(1);
    }
    return pattern;
}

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

// A scene file: `head`, then `filler_bytes` of `filler` repeated, then `tail`.
// It is written on first use, and loaded once then so that a wrong file
// fails loudly.
class SceneFile {
public:
    SceneFile(std::string name, std::string head, std::string filler, std::size_t filler_bytes, std::string tail)
        : name_(std::move(name)), head_(std::move(head)), filler_(std::move(filler)), filler_bytes_(filler_bytes),
          tail_(std::move(tail))
    {
    }

    const std::string& name() const { return name_; }
    bool big() const { return filler_bytes_ > (1 << 20); }

    const std::string& path(const std::string& folder)
    {
        if (path_.empty()) write(folder + "/" + name_ + ".scene");
        return path_;
    }
    std::int64_t size() const { return size_; }

    void remove() const
    {
        if (!path_.empty()) ::unlink(path_.c_str());
    }

private:
    void write(const std::string& path)
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            std::perror(path.c_str());
            std::exit(1);
        }
        write_all(fd, head_.data(), head_.size());
        std::string block;
        while (filler_bytes_ > 0 && block.size() < (1 << 20)) block += filler_;
        for (std::size_t left = filler_bytes_; left > 0;) {
            const std::size_t n = std::min(left, block.size());
            write_all(fd, block.data(), n);
            left -= n;
        }
        write_all(fd, tail_.data(), tail_.size());
        ::close(fd);
        struct stat info {};
        ::stat(path.c_str(), &info);
        size_ = info.st_size;
        path_ = path;
        mirador::WireModel check;
        mirador::load_scene_file(path_, check);
        if (check.vertex_count <= 0) {
            std::fprintf(stderr, "%s: no vertices\n", path_.c_str());
            std::exit(1);
        }
    }

    std::string name_, head_, filler_;
    std::size_t filler_bytes_;
    std::string tail_;
    std::string path_;
    std::int64_t size_ = 0;
};

const std::string& folder()
{
    static const std::string path = make_folder();
    return path;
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

void BM_Load(benchmark::State& state, SceneFile* file)
{
    const std::string path = file->path(folder());
    mirador::WireModel model;
    for (auto _ : state) {
        mirador::load_scene_file(path, model);
        benchmark::DoNotOptimize(model);
    }
    state.SetBytesProcessed(state.iterations() * file->size());
}

// The ceiling for any reader of the file: read() through a buffer of the
// same size, page-aligned as the reader's is.
void BM_ReadLoop(benchmark::State& state, SceneFile* file)
{
    const std::string path = file->path(folder());
    constexpr std::align_val_t kAlignment{4096};
    const std::unique_ptr<char, void (*)(char*)> buffer(
        static_cast<char*>(::operator new(mirador::kSceneReadBufferSize, kAlignment)),
        [](char* p) { ::operator delete(p, kAlignment); });
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        while (::read(fd, buffer.get(), mirador::kSceneReadBufferSize) > 0) {
        }
        ::close(fd);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * file->size());
}

// One process per iteration, its standard output on /dev/null.
void run_processes(benchmark::State& state, SceneFile* file, std::vector<std::string> args)
{
    args.push_back(file->path(folder()));
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError(("cannot run " + args[0]).c_str());
            break;
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError((args[0] + " failed").c_str());
            break;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    state.SetBytesProcessed(state.iterations() * file->size());
}

// `cat FILE > /dev/null`.
void BM_Cat(benchmark::State& state, SceneFile* file) { run_processes(state, file, {"cat"}); }

// `scene_reader_bench --load FILE > /dev/null`: a whole process that loads the file.
void BM_LoadProcess(benchmark::State& state, SceneFile* file)
{
    run_processes(state, file, {"/proc/self/exe", "--load"});
}

int load_one(const char* path)
{
    mirador::WireModel model;
    try {
        mirador::load_scene_file(path, model);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", path, e.what());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--load") return load_one(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    // Blanks and NULs, no line end: every byte is skipped as a separator
    // before the first coordinate.
    const std::string blanks(" \0\t\0", 4);
    std::vector<std::unique_ptr<SceneFile>> files;
    files.push_back(std::make_unique<SceneFile>("house", kHouse, "", 0, ""));
    files.push_back(std::make_unique<SceneFile>("model100", model_100(), "", 0, ""));
    files.push_back(std::make_unique<SceneFile>("comment200MB", "10 ", "x", std::size_t{200} << 20,
                                                "\r\n" + house_after_count()));
    files.push_back(std::make_unique<SceneFile>("blanks200MB", "10\r\n", blanks, std::size_t{200} << 20,
                                                house_after_count()));
    const char* large = std::getenv("MIRADOR_BENCH_LARGE");
    if (large && std::string(large) == "1") {
        files.push_back(std::make_unique<SceneFile>("comment1GB", "10 ", "x", std::size_t{1} << 30,
                                                    "\r\n" + house_after_count()));
        files.push_back(std::make_unique<SceneFile>("blanks1GB", "10\r\n", blanks, std::size_t{1} << 30,
                                                    house_after_count()));
    }
    for (const auto& file : files) {
        for (auto [name, fn] : {std::pair{"Load", &BM_Load}, std::pair{"ReadLoop", &BM_ReadLoop},
                                std::pair{"Cat", &BM_Cat}, std::pair{"LoadProcess", &BM_LoadProcess}}) {
            auto* b = benchmark::RegisterBenchmark((std::string(name) + "/" + file->name()).c_str(), fn, file.get());
            b->UseRealTime()->Unit(file->big() ? benchmark::kMillisecond : benchmark::kMicrosecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& file : files) file->remove();
    ::rmdir(folder().c_str());
    return 0;
}
