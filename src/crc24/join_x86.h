// The 128-bit kernel, and the end of every x86 kernel: the register that the call was
// given, brought in after the data was folded from a zero register, by x^(8 len). A
// call chained on the one before then waits for three table look-ups or three
// multiplies, not for the whole fold. Internal linkage throughout, as in fold_x86.h.
#pragma once

#include <cstdint>
#include <immintrin.h>

#include "fold_x86.h"
#include "gf2.h"
#include "slices.h"

namespace crc24 {
namespace {

// a * b mod generator, for a and b under x^24, in the low word: (a * x^8) * b modulo
// generator32 is x^8 times it.
inline __m128i multiply_mod(__m128i a, std::uint32_t b)
{
    const __m128i product =
        _mm_clmulepi64_si128(_mm_slli_epi64(a, 8), _mm_cvtsi32_si128(static_cast<int>(b)), 0x00);
    return _mm_srli_epi64(_mm_slli_epi64(barrett(product), 32), 40);
}

// x^(8 n) mod generator, in the low word. Its multiplies wait for no data and no register,
// and a length that is one byte's value times a power of 256 needs none.
inline __m128i byte_count_multiplier(std::uint64_t n)
{
    static constexpr byte_count_powers powers = make_byte_count_powers();
    __m128i m = _mm_cvtsi32_si128(1);
    bool one = true;  // m is still 1
    const auto times = [&](std::uint32_t entry) {
        m = one ? _mm_cvtsi32_si128(static_cast<int>(entry)) : multiply_mod(m, entry);
        one = false;
    };
    for (std::size_t i = 0; i < 3; ++i)
        if (const auto v = (n >> (8 * i)) & 0xFF)
            times(powers.byte[i][v]);
    std::size_t k = 24;
    for (std::uint64_t high = n >> 24; high; high >>= 1, ++k)
        if (high & 1)
            times(powers.bit[k]);
    return m;
}

// Where the portable kernel is as fast: under 4 bytes, a byte or two of table steps; at
// 16 and 17, one step of its sixteen independent look-ups, against a fold and a reduction.
inline bool takes_table(std::size_t len)
{
    return len < 4 || len == 16 || len == 17;
}

// The 32-bit register r32 (the 24-bit one shifted up by 8) moved over n zero bytes,
// 3 <= n <= 32, by table: each of its three bytes is a byte followed by zero bytes.
inline std::uint32_t over_zero_bytes(std::uint32_t r32, std::size_t n)
{
    const auto& e = slice_table.entry;
    return e[n - 1][r32 >> 24] ^ e[n - 2][(r32 >> 16) & 0xFF] ^ e[n - 3][(r32 >> 8) & 0xFF];
}

// The register after the len >= 4 bytes whose lane this is, from accum before them.
// Over 32 bytes or less the register moves by table and waits for no multiply. Over
// more, its multiply by x^(8 len) and the lane share one reduction: (accum * x^8) times
// a 24-bit multiplier, modulo generator32, is x^8 times the 24-bit product.
inline crcword join(__m128i lane, crcword accum, std::size_t len)
{
    const __m128i data = below_64_bits(lane);
    if (len <= std::size_t{2} * slices) {
        const std::uint32_t moved = over_zero_bytes(accum << 8, len);
        return (static_cast<std::uint32_t>(_mm_cvtsi128_si32(barrett(data))) ^ moved) >> 8;
    }
    const __m128i moved = _mm_clmulepi64_si128(_mm_cvtsi32_si128(static_cast<int>(accum << 8)),
                                               byte_count_multiplier(len), 0x00);
    return static_cast<crcword>(_mm_cvtsi128_si32(barrett(_mm_xor_si128(data, moved)))) >> 8;
}

// On a long buffer of whole lanes, the register enters with the first lane instead, as
// the exclusive-or of its first four bytes: the fold then waits for it, which so long a
// buffer hides, and the end needs no multiply. How long is long enough depends on the
// width: measured, 512 bytes at 128 bits, 1 KiB at 256 and 4 KiB at 512.
inline bool register_enters_first(std::size_t len, std::size_t from)
{
    return len >= from && len % 16 == 0;
}

// The first whole lane of a buffer of len >= 16 bytes with what comes before it: the
// head, or the register where it enters first.
inline __m128i opening_lane(__m128i lane, const byte* data, std::size_t len, crcword accum, std::size_t from)
{
    if (register_enters_first(len, from))
        return _mm_xor_si128(lane, _mm_set_epi32(static_cast<int>(accum << 8), 0, 0, 0));
    return with_head(lane, data, len);
}

// The register after a buffer of len >= 16 bytes whose last lane this is.
inline crcword finish(__m128i lane, crcword accum, std::size_t len, std::size_t from)
{
    if (register_enters_first(len, from))
        return static_cast<crcword>(_mm_cvtsi128_si32(barrett(below_64_bits(lane)))) >> 8;
    return join(lane, accum, len);
}

// The 128-bit kernel, inline so that the wider ones run it on their short buffers
// without a call: four lanes in flight hide the multiplier's latency.
inline crcword fold_four_lanes(crcword accum, const byte* data, std::size_t len)
{
    if (takes_table(len))
        return portable(accum, data, len);
    if (len < 16)
        return join(short_lane(data, len), accum, len);

    constexpr std::size_t lanes = 4;
    constexpr std::size_t stride = lanes * 16;
    const byte* p = data + len % 16;
    constexpr std::size_t register_first = 512;
    __m128i lane = opening_lane(load_lane(p), data, len, accum, register_first);
    p += 16;
    std::size_t rest = len - len % 16 - 16;
    if (rest >= stride) {
        __m128i x0 = lane;
        __m128i x1 = load_lane(p);
        __m128i x2 = load_lane(p + 16);
        __m128i x3 = load_lane(p + 32);
        p += 48;
        rest -= 48;
        const __m128i k512 = pair_vector(fold_over(512));
        for (; rest >= stride; rest -= stride, p += stride) {
            x0 = _mm_xor_si128(fold(x0, k512), load_lane(p));
            x1 = _mm_xor_si128(fold(x1, k512), load_lane(p + 16));
            x2 = _mm_xor_si128(fold(x2, k512), load_lane(p + 32));
            x3 = _mm_xor_si128(fold(x3, k512), load_lane(p + 48));
        }
        lane = _mm_xor_si128(fold(x0, pair_vector(fold_over(384))), fold(x1, pair_vector(fold_over(256))));
        lane = _mm_xor_si128(lane, _mm_xor_si128(fold(x2, pair_vector(fold_over(128))), x3));
    }
    return finish(fold_lanes(lane, p, rest), accum, len, register_first);
}

}  // namespace
}  // namespace crc24
