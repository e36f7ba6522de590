// 128-bit folding steps shared by the x86 kernels. Included only by sources
// built with PCLMULQDQ enabled; everything here has internal linkage, so no
// copy built with wider instructions can stand in for another.
//
// The kernels fold the data alone, from a zero register (see join_x86.h). From a zero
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

// For a buffer of 4 to 15 bytes, the shuffle of its first and last 8 bytes (4 bytes
// each under 8) into a lane behind zeros: lane byte j takes data byte n - 1 - j.
struct short_shuffles {
    byte index[16][16];
};

consteval short_shuffles make_short_shuffles()
{
    short_shuffles t{};
    for (std::size_t n = 4; n < 16; ++n) {
        const std::size_t half = n >= 8 ? 8 : 4;  // each load's bytes
        for (std::size_t j = 0; j < 16; ++j)
            t.index[n][j] = static_cast<byte>(j >= n ? 0x80 : j < half ? 2 * half - 1 - j : n - 1 - j);
    }
    return t;
}

// All of a buffer of 4 to 15 bytes as a lane behind zeros, from two loads that overlap.
inline __m128i short_lane(const byte* p, std::size_t n)
{
    static constexpr short_shuffles shuffles = make_short_shuffles();
    __m128i both;
    if (n >= 8) {
        std::uint64_t first, last;
        std::memcpy(&first, p, 8);
        std::memcpy(&last, p + n - 8, 8);
        both = _mm_set_epi64x(static_cast<long long>(last), static_cast<long long>(first));
    } else {
        std::uint32_t first, last;
        std::memcpy(&first, p, 4);
        std::memcpy(&last, p + n - 4, 4);
        both = _mm_cvtsi64_si128(static_cast<long long>(std::uint64_t{last} << 32 | first));
    }
    return _mm_shuffle_epi8(both, _mm_loadu_si128(reinterpret_cast<const __m128i*>(shuffles.index[n])));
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

// The first len % 16 bytes of a buffer of len >= 16, folded onto the lane of the 16
// bytes after them: what the buffer's first whole lane holds from a zero register.
inline __m128i with_head(__m128i lane, const byte* data, std::size_t len)
{
    const std::size_t head = len % 16;
    return head ? _mm_xor_si128(fold(head_lane(data, head), pair_vector(fold_over(128))), lane) : lane;
}

}  // namespace
}  // namespace crc24
