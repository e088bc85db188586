// How fast the shared random source draws: the letter grid and the animations draw from it every frame.
#include <benchmark/benchmark.h>

#include "std/HostRandom.h"

static void BM_RandomBelow(benchmark::State& state)
{
    host::RandomSeed(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(host::RandomBelow(26));
}
BENCHMARK(BM_RandomBelow);

BENCHMARK_MAIN();
