// Throughput of every kernel this CPU runs, and of the byte-at-a-time table
// step they replace, on buffers that stay in the cache.
#include <cstdio>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "crc24/kernels.h"

namespace {

using crc24::byte;
using crc24::crcword;

constexpr crcword init = 0xB704CE;
constexpr std::int64_t sizes[] = {64, 4096, 1024 * 1024};

// The seed is fixed, so each benchmark of a given size works on the same bytes in every run.
std::vector<byte> random_buffer(std::int64_t n)
{
    std::mt19937 gen(1);
    std::vector<byte> v(static_cast<std::size_t>(n));
    for (auto& b : v)
        b = static_cast<byte>(gen());
    return v;
}

// The register carries over from pass to pass, so no pass can be skipped or computed ahead of the
// one before.
void byte_at_a_time(benchmark::State& state)
{
    const auto data = random_buffer(state.range(0));
    crcword accum = init;
    for (auto _ : state) {
        for (byte b : data)
            accum = crc24::crcupdate(b, accum);
        benchmark::DoNotOptimize(accum);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void kernel(benchmark::State& state, crc24::kernel_function run)
{
    const auto data = random_buffer(state.range(0));
    crcword accum = init;
    for (auto _ : state) {
        // Each call starts from the last one's result, so calls cannot overlap, which counts most
        // at 64 bytes, where a call is short.
        accum = run(accum, data.data(), data.size());
        benchmark::DoNotOptimize(accum);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void with_sizes(benchmark::internal::Benchmark* b)
{
    for (auto n : sizes)
        b->Arg(n);
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("crcupdate", byte_at_a_time)->Apply(with_sizes);
    // An unusable kernel that has a function is named on stderr, apart from the results on stdout;
    // one without a function is passed over silently.
    for (const auto& k : crc24::all()) {
        if (k.usable)
            benchmark::RegisterBenchmark(k.name, kernel, k.run)->Apply(with_sizes);
        else if (k.run)
            std::fprintf(stderr, "skipped %s: needs %s\n", k.name, k.needs);
    }
    // Initialize takes out the flags it knows, so whatever is left in argv is an error.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
