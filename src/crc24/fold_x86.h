// 128-bit folding steps shared by the x86 kernels. Included only by sources
// built with PCLMULQDQ enabled; everything here has internal linkage, so no
// copy built with wider instructions can stand in for another.
#pragma once

#include <cstdint>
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

inline __m128i pair_vector(fold_pair k)
{
    return _mm_set_epi64x(static_cast<long long>(k.high), static_cast<long long>(k.low));
}

// The register, shifted up to 32 bits, enters by exclusive-or with the first four data bytes.
inline __m128i initial_lane(crcword accum, const byte* p)
{
    return _mm_xor_si128(load_lane(p), _mm_set_epi32(static_cast<int>(accum << 8), 0, 0, 0));
}

inline __m128i fold(__m128i lane, __m128i k)
{
    return _mm_xor_si128(_mm_clmulepi64_si128(lane, k, 0x11), _mm_clmulepi64_si128(lane, k, 0x00));
}

// t mod generator32, for t under 64 bits, by Barrett reduction:
// quotient = ((t >> 32) * floor(x^64 / g)) >> 32, remainder = t + quotient * g.
inline std::uint32_t barrett(__m128i t)
{
    const __m128i b = pair_vector({barrett_quotient(), generator32});
    const __m128i quotient = _mm_srli_epi64(_mm_clmulepi64_si128(_mm_srli_epi64(t, 32), b, 0x00), 32);
    const __m128i product = _mm_clmulepi64_si128(quotient, b, 0x10);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_xor_si128(t, product)));
}

// The register after the lane's 128 bits: lane * x^32 mod generator32, shifted back down to 24 bits.
inline crcword reduce(__m128i lane)
{
    const __m128i k = pair_vector({xpow_mod(96), xpow_mod(64)});
    // H * x^96 + L * x^32 -> under 96 bits.
    __m128i t = _mm_xor_si128(_mm_clmulepi64_si128(lane, k, 0x01), _mm_slli_si128(_mm_move_epi64(lane), 4));
    // Bits 64..95 * x^64 + bits 0..63 -> under 64 bits.
    t = _mm_xor_si128(_mm_clmulepi64_si128(t, k, 0x11), _mm_move_epi64(t));
    return barrett(t) >> 8;
}

// Folds the remaining whole lanes into `lane`, reduces it and runs the last bytes through the portable
// kernel.
inline crcword finish(__m128i lane, const byte* p, std::size_t len)
{
    const __m128i k128 = pair_vector(fold_over(128));
    for (; len >= 16; len -= 16, p += 16)
        lane = _mm_xor_si128(fold(lane, k128), load_lane(p));
    return portable(reduce(lane), p, len);
}

}  // namespace
}  // namespace crc24
