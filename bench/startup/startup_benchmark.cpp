// SPDX-License-Identifier: MIT
// Process start to the first drawing done, on the offscreen platform: the
// viewer beside a bare Qt Widgets program with the same windows and
// controls, in the same run. Compare the medians' ratio.
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

extern char** environ;

namespace {

// Runs `program` to its end; false when it cannot start or fails.
bool run_process(const char* program)
{
    char* argv[] = {const_cast<char*>(program), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0) {
        return false;
    }
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void start_up(benchmark::State& state, const char* program)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    for (auto _ : state) {
        if (!run_process(program)) {
            state.SkipWithError("the program failed");
            break;
        }
    }
}

void BM_StartupViewer(benchmark::State& state)
{
    start_up(state, MIRADOR_VIEWER_PROBE);
}

void BM_StartupBareQt(benchmark::State& state)
{
    start_up(state, MIRADOR_BARE_PROBE);
}

}  // namespace

// Run with --benchmark_enable_random_interleaving=true so that both see the
// same machine load.
BENCHMARK(BM_StartupBareQt)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10)->Repetitions(7);
BENCHMARK(BM_StartupViewer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10)->Repetitions(7);

BENCHMARK_MAIN();
