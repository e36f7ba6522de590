// 128-bit folding steps shared by the x86 kernels. Included only by sources
// built with PCLMULQDQ enabled; everything here has internal linkage, so no
// copy built with wider instructions can stand in for another.
//
// The kernels fold the data alone, from a zero register, and bring the incoming
// register in at the end with one multiply by x^(8 len): a call chained on the one
// before then waits for three multiplies, not for the whole fold. From a zero
// register, zero bytes in front of the data change nothing, so a buffer whose length
// is no multiple of 16 starts with a lane of zeros and its first len % 16 bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <immintrin.h>

#include "crc24/kernels.h"

#include "gf2.h"

namespace crc24 {
namespace {

// The first data byte becomes the top byte of the lane, its first bit x^127.
inline __m128i load_lane(const byte* p)
{
    const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), reverse);
}

// Shuffle indexes, 16 from offset 16 - n: the first n bytes of a load, reversed into the
// lane's low n bytes, under zeros (an index with its top bit set gives a zero).
alignas(32) constexpr byte leading_bytes[32] = {
    15,   14,   13,   12,   11,   10,   9,    8,    7,    6,    5,    4,    3,    2,    1,    0,
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};

inline __m128i leading_shuffle(std::size_t n)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(leading_bytes + 16 - n));
}

// The first n bytes at p, 0 < n < 16, as a lane behind zeros; 16 bytes at p are readable.
inline __m128i head_lane(const byte* p, std::size_t n)
{
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), leading_shuffle(n));
}

// All of a buffer under 16 bytes as a lane behind zeros, reading none beyond it.
inline __m128i short_lane(const byte* p, std::size_t n)
{
    alignas(16) byte padded[16] = {};
    std::memcpy(padded + 16 - n, p, n);
    return load_lane(padded);
}

inline __m128i pair_vector(fold_pair k)
{
    return _mm_set_epi64x(static_cast<long long>(k.high), static_cast<long long>(k.low));
}

inline __m128i fold(__m128i lane, __m128i k)
{
    return _mm_xor_si128(_mm_clmulepi64_si128(lane, k, 0x11), _mm_clmulepi64_si128(lane, k, 0x00));
}

// Folds the whole lanes of the n bytes at p onto `lane`, one after the other.
inline __m128i fold_lanes(__m128i lane, const byte* p, std::size_t n)
{
    const __m128i k128 = pair_vector(fold_over(128));
    for (; n >= 16; n -= 16, p += 16)
        lane = _mm_xor_si128(fold(lane, k128), load_lane(p));
    return lane;
}

// t mod generator32 in the low 32 bits, for t under 64 bits, by Barrett reduction:
// quotient = ((t >> 32) * floor(x^64 / g)) >> 32, remainder = t + quotient * g. The bits
// above are left over: the generator's x^32 is implicit.
inline __m128i barrett(__m128i t)
{
    const __m128i b = pair_vector({barrett_quotient(), generator32});
    const __m128i quotient = _mm_srli_epi64(_mm_clmulepi64_si128(_mm_srli_epi64(t, 32), b, 0x00), 32);
    return _mm_xor_si128(t, _mm_clmulepi64_si128(quotient, b, 0x10));
}

// lane * x^32, brought under 64 bits but not yet reduced modulo generator32.
inline __m128i below_64_bits(__m128i lane)
{
    const __m128i k = pair_vector({xpow_mod(96), xpow_mod(64)});
    // H * x^96 + L * x^32 -> under 96 bits.
    const __m128i t =
        _mm_xor_si128(_mm_clmulepi64_si128(lane, k, 0x01), _mm_slli_si128(_mm_move_epi64(lane), 4));
    // Bits 64..95 * x^64 + bits 0..63 -> under 64 bits.
    return _mm_xor_si128(_mm_clmulepi64_si128(t, k, 0x11), _mm_move_epi64(t));
}

// x^(8 n) mod generator, in the low word. Its multiplies wait for no data and no register.
inline __m128i byte_count_multiplier(std::uint64_t n)
{
    static constexpr byte_count_powers powers = make_byte_count_powers();
    __m128i m = _mm_cvtsi32_si128(static_cast<int>(powers.low[n & 0xFF]));
    std::size_t k = 8;
    for (std::uint64_t high = n >> 8; high; high >>= 1, ++k) {
        if (high & 1) {
            // m * x^8 * entry, reduced modulo generator32, is x^8 times the 24-bit product.
            const __m128i product = _mm_clmulepi64_si128(
                _mm_slli_epi64(m, 8), _mm_cvtsi32_si128(static_cast<int>(powers.bit[k])), 0x00);
            m = _mm_srli_epi64(_mm_slli_epi64(barrett(product), 32), 40);
        }
    }
    return m;
}

// The register after the len bytes whose lane this is, from accum before them. The
// register's multiply by x^(8 len) and the lane share one reduction: (accum * x^8) times a
// 24-bit multiplier, modulo generator32, is x^8 times the 24-bit product.
inline crcword join(__m128i lane, crcword accum, std::size_t len)
{
    const __m128i moved = _mm_clmulepi64_si128(_mm_cvtsi32_si128(static_cast<int>(accum << 8)),
                                               byte_count_multiplier(len), 0x00);
    const __m128i reduced = barrett(_mm_xor_si128(below_64_bits(lane), moved));
    return static_cast<crcword>(_mm_cvtsi128_si32(reduced)) >> 8;
}

// The lane behind which the whole lanes of a buffer of len >= 16 bytes start: its
// first len % 16 bytes, or none.
inline __m128i first_lane(const byte* data, std::size_t len)
{
    const std::size_t head = len % 16;
    return head ? head_lane(data, head) : _mm_setzero_si128();
}

}  // namespace
}  // namespace crc24
