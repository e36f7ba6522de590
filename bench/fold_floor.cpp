// The floor of each folding kernel: the fold loop alone, at each register width this
// CPU runs, with eight registers in flight. Per block: the loads, the byte reversal
// that a most-significant-bit-first CRC needs, two carry-less multiplies and the
// exclusive-or of the products and the data; no tail and no final reduction. The
// multiplier is no fold distance, since the floor's value is never used.
#include <immintrin.h>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "crc24/kernels.h"

namespace {

// Each register's next value depends on its last, so one register alone would wait out every
// multiply; eight independent chains let the multiplies overlap.
constexpr int registers = 8;
// Both are multiples of 512, the longest round (8 registers of 64 bytes), so each floor reads the
// whole buffer and the byte count reported is the count folded.
constexpr std::int64_t sizes[] = {64 * 1024, 1024 * 1024};

// Bytes past the last whole round of 128 are not read. The target attribute enables these
// instructions for this function alone, so a caller must first know that the CPU has them.
__attribute__((target("pclmul,ssse3"))) long long floor128(const unsigned char* p, std::size_t n)
{
    // The arguments run from the highest byte down, so result byte 0 takes source byte 15 and byte
    // 15 takes byte 0.
    const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i k = _mm_set_epi64x(0x1234567, 0x89ABCDE);
    // From zero the first round's products are zero, so that round just loads the data.
    __m128i x[registers] = {};
    for (std::size_t at = 0; at + registers * 16 <= n; at += registers * 16)
        for (int i = 0; i < registers; ++i) {
            const __m128i data =
                _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at + 16 * i)), reverse);
            // Selector 0x11 multiplies the two high halves and 0x00 the two low halves.
            x[i] = _mm_xor_si128(
                _mm_xor_si128(_mm_clmulepi64_si128(x[i], k, 0x11), _mm_clmulepi64_si128(x[i], k, 0x00)),
                data);
        }
    // Joining the registers makes the result depend on all eight chains, so that none can be
    // dropped as unused.
    for (int i = 1; i < registers; ++i)
        x[0] = _mm_xor_si128(x[0], x[i]);
    return _mm_cvtsi128_si64(x[0]);
}

__attribute__((target("pclmul,ssse3,avx2,vpclmulqdq"))) long long floor256(const unsigned char* p,
                                                                           std::size_t n)
{
    // The shuffle works within each 128-bit lane, so the mask is given once per lane.
    const __m256i reverse = _mm256_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,  //
                                            0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m256i k = _mm256_set_epi64x(0x1234567, 0x89ABCDE, 0x1234567, 0x89ABCDE);
    __m256i x[registers] = {};
    for (std::size_t at = 0; at + registers * 32 <= n; at += registers * 32)
        for (int i = 0; i < registers; ++i) {
            const __m256i data = _mm256_shuffle_epi8(
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + at + 32 * i)), reverse);
            x[i] = _mm256_xor_si256(_mm256_xor_si256(_mm256_clmulepi64_epi128(x[i], k, 0x11),
                                                     _mm256_clmulepi64_epi128(x[i], k, 0x00)),
                                    data);
        }
    for (int i = 1; i < registers; ++i)
        x[0] = _mm256_xor_si256(x[0], x[i]);
    return _mm256_extract_epi64(x[0], 0);
}

__attribute__((target("pclmul,ssse3,avx2,vpclmulqdq,avx512f,avx512vl,avx512bw"))) long long floor512(
    const unsigned char* p, std::size_t n)
{
    // The last argument is the lowest word; stored little-endian, 0x0C0D0E0F puts 15 in byte 0,
    // the same reversal as in the narrower floors.
    const __m512i reverse = _mm512_set4_epi32(0x00010203, 0x04050607, 0x08090A0B, 0x0C0D0E0F);
    const __m512i k = _mm512_set4_epi64(0x1234567, 0x89ABCDE, 0x1234567, 0x89ABCDE);
    __m512i x[registers] = {};
    for (std::size_t at = 0; at + registers * 64 <= n; at += registers * 64)
        for (int i = 0; i < registers; ++i) {
            const __m512i data = _mm512_shuffle_epi8(_mm512_loadu_si512(p + at + 64 * i), reverse);
            // 0x96 has bits 1, 2, 4 and 7 set, the indexes with an odd number of ones, which makes
            // this a three-way exclusive-or in one instruction.
            x[i] = _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(x[i], k, 0x11),
                                             _mm512_clmulepi64_epi128(x[i], k, 0x00), data, 0x96);
        }
    for (int i = 1; i < registers; ++i)
        x[0] = _mm512_xor_si512(x[0], x[i]);
    return _mm_cvtsi128_si64(_mm512_castsi512_si128(x[0]));
}

using floor_function = long long (*)(const unsigned char*, std::size_t);

void fold_floor(benchmark::State& state, floor_function run)
{
    std::vector<unsigned char> data(static_cast<std::size_t>(state.range(0)), 0x5A);
    // The result is handed to the benchmark library, or the compiler could drop the whole fold.
    for (auto _ : state)
        benchmark::DoNotOptimize(run(data.data(), data.size()));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

}  // namespace

int main(int argc, char** argv)
{
    // The floor of each kernel that this CPU runs, by the kernel's name.
    const struct {
        const char* kernel;
        const char* name;
        floor_function run;
    } floors[] = {
        {"pclmul", "floor128", floor128},
        {"vpclmul", "floor256", floor256},
        {"avx512", "floor512", floor512},
    };
    // The match is by name: if a kernel's name differs from the one in the table, its floor is
    // left out without a message. A floor is registered only for a usable kernel, since it would
    // otherwise run instructions the CPU may lack.
    for (const auto& f : floors)
        for (const auto& k : crc24::all())
            if (k.usable && std::string_view(k.name) == f.kernel) {
                auto* b = benchmark::RegisterBenchmark(f.name, fold_floor, f.run);
                for (auto n : sizes)
                    b->Arg(n);
            }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
