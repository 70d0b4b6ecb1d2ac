// SPDX-License-Identifier: MIT
// A fixed number of iterations for every benchmark of a program, from the
// environment: MIRADOR_BENCH_ITERATIONS=N runs each benchmark N times, so
// that a whole run of the program does a known amount of work and two
// programs can be timed against each other from outside. Unset, the
// harness picks the number as usual.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace mirador::bench {

inline void fixed_iterations(benchmark::internal::Benchmark* b)
{
    if (const char* text = std::getenv("MIRADOR_BENCH_ITERATIONS")) {
        const long long n = std::atoll(text);
        if (n > 0) b->Iterations(static_cast<benchmark::IterationCount>(n));
    }
}

}  // namespace mirador::bench
