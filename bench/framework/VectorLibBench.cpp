// dotProduct and add on each back end the processor supports, on the block lengths the meters use:
// 24 taps (one phase of the true-peak upsampler), 1024 and 4800 samples (100 ms at 48 kHz).

#include "framework/VectorLib.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>

namespace VL = vantor::VectorLib;

namespace
{
// Owns two arrays allocated through one table and freed through the same table. The seed 42 gives
// every level identical data. ops is held by reference, so the table must outlive the Buffers.
struct Buffers
{
    explicit Buffers (const VL::OperationTable& ops, std::int32_t n)
        : ops (ops), a (ops.allocFloats (n)), b (ops.allocFloats (n))
    {
        std::mt19937 rng (42);
        std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
        for (std::int32_t i = 0; i < n; ++i)
        {
            a[i] = dist (rng);
            b[i] = dist (rng);
        }
    }
    ~Buffers()
    {
        ops.freeFloats (&a);
        ops.freeFloats (&b);
    }
    const VL::OperationTable& ops;
    float* a;
    float* b;
};

// A level the processor lacks is skipped before its table is fetched.
void dotProduct (benchmark::State& state, std::int32_t level)
{
    if (!VL::isLevelSupported (level))
    {
        state.SkipWithError ("level not supported by this processor");
        return;
    }
    const auto& ops = VL::getOperations (level);
    const auto n = static_cast<std::int32_t> (state.range (0));
    Buffers buffers (ops, n);
    float result = 0.0f;
    for (auto _ : state)
    {
        // The result is overwritten each iteration; DoNotOptimize keeps the call.
        ops.dotProduct (buffers.a, buffers.b, &result, n);
        benchmark::DoNotOptimize (result);
        benchmark::ClobberMemory();
    }
    // Items are elements per call, so the rates of different lengths compare per element.
    state.SetItemsProcessed (state.iterations() * n);
}

void add (benchmark::State& state, std::int32_t level)
{
    if (!VL::isLevelSupported (level))
    {
        state.SkipWithError ("level not supported by this processor");
        return;
    }
    const auto& ops = VL::getOperations (level);
    const auto n = static_cast<std::int32_t> (state.range (0));
    Buffers buffers (ops, n);
    for (auto _ : state)
    {
        ops.add (buffers.a, buffers.b, n);
        benchmark::DoNotOptimize (buffers.a);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * n);
}

// Each entry here registers one dotProduct and one add benchmark.
const struct
{
    const char* name;
    std::int32_t level;
} levels[] = {{"portable", VL::Level::portable},
              {"SSE2", VL::Level::sse2},
              {"SSE3", VL::Level::sse3},
              {"SSE4.2", VL::Level::sse42},
              {"AVX", VL::Level::avx}};

// Names take the form "dotProduct/SSE2"; each gets the arguments 24, 1024 and 4800.
int registerAll()
{
    for (const auto& l : levels)
    {
        benchmark::RegisterBenchmark ((std::string ("dotProduct/") + l.name).c_str(), dotProduct, l.level)
            ->Arg (24)
            ->Arg (1024)
            ->Arg (4800);
        benchmark::RegisterBenchmark ((std::string ("add/") + l.name).c_str(), add, l.level)
            ->Arg (24)
            ->Arg (1024)
            ->Arg (4800);
    }
    return 0;
}
// Runs registerAll during static initialisation, before the main of BENCHMARK_MAIN calls
// Initialize.
const int registered = registerAll();
} // namespace

BENCHMARK_MAIN();
