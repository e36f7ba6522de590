// libcrc24's crc24_update, linked as its users link it, beside libgcrypt's CRC-24 and zlib's
// crc32 on the same buffers; each library's set-up is outside the timed loop.
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>
#include <crc24.h>
#include <gcrypt.h>
#include <zlib.h>

namespace {

std::vector<unsigned char> random_buffer(std::int64_t n)
{
    std::mt19937 gen(1);
    std::vector<unsigned char> v(static_cast<std::size_t>(n));
    for (auto& b : v)
        b = static_cast<unsigned char>(gen());
    return v;
}

void libcrc24(benchmark::State& state)
{
    const auto data = random_buffer(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(crc24_update(CRC24_INIT, data.data(), data.size()));
    state.SetBytesProcessed(state.iterations() * state.range(0));
    state.SetLabel(crc24_kernel());
}

// One digest, reset before each buffer, as a program checksums one buffer after another.
void libgcrypt(benchmark::State& state)
{
    const auto data = random_buffer(state.range(0));
    gcry_md_hd_t digest;
    if (gcry_md_open(&digest, GCRY_MD_CRC24_RFC2440, 0) != 0) {
        state.SkipWithError("gcry_md_open failed");
        return;
    }
    for (auto _ : state) {
        gcry_md_reset(digest);
        gcry_md_write(digest, data.data(), data.size());
        benchmark::DoNotOptimize(*gcry_md_read(digest, GCRY_MD_CRC24_RFC2440));
    }
    gcry_md_close(digest);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void zlib_crc32(benchmark::State& state)
{
    const auto data = random_buffer(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0, data.data(), static_cast<uInt>(data.size())));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(libcrc24)->Arg(64)->Arg(4096)->Arg(1024 * 1024);
BENCHMARK(libgcrypt)->Arg(64)->Arg(4096)->Arg(1024 * 1024);
BENCHMARK(zlib_crc32)->Arg(64)->Arg(4096)->Arg(1024 * 1024);

int main(int argc, char** argv)
{
    if (!gcry_check_version(nullptr))
        return EXIT_FAILURE;
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
