// Folding with 512-bit VPCLMULQDQ: four 128-bit lanes per instruction, eight
// registers in flight, and VPTERNLOGQ to add the two products and the data at once.
#include <bit>

// GCC 12's AVX-512 intrinsics start their results from an undefined value, which its
// inliner then warns of (GCC bug 105593, fixed in 13), at a line of this header.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#endif

#include "join_x86.h"

namespace crc24 {
namespace {

constexpr std::size_t registers = 8;
constexpr std::size_t width = 64;
constexpr std::size_t register_first = 4096;  // see opening_lane
constexpr std::size_t stride = registers * width;

__m512i load_lanes(const byte* p)
{
    const __m512i reverse = _mm512_set4_epi32(0x00010203, 0x04050607, 0x08090A0B, 0x0C0D0E0F);
    return _mm512_shuffle_epi8(_mm512_loadu_si512(p), reverse);
}

__m512i pair_vector512(fold_pair k)
{
    return _mm512_set4_epi64(static_cast<long long>(k.high), static_cast<long long>(k.low),
                             static_cast<long long>(k.high), static_cast<long long>(k.low));
}

// lanes * k + data; 0x96 is the truth table of a three-way exclusive-or.
__m512i fold_onto(__m512i lanes, __m512i k, __m512i data)
{
    return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(lanes, k, 0x11),
                                     _mm512_clmulepi64_epi128(lanes, k, 0x00), data, 0x96);
}

// A built-in array: indexing a std::array calls its operator[], which a build without
// inlining emits as a weak function compiled with this file's instruction sets.
struct lane_multipliers {
    fold_pair k[registers - 1];
};
constexpr auto to_last = std::bit_cast<lane_multipliers>(onto_last_lane<registers>(width * 8));

// The registers after the whole strides of the rest bytes at p, folded onto one.
__m512i fold_strides(__m512i first, const byte*& p, std::size_t& rest)
{
    __m512i x[registers];
    x[0] = first;
    for (std::size_t i = 1; i < registers; ++i)
        x[i] = load_lanes(p + width * i);
    p += stride;
    rest -= stride;

    const __m512i k_stride = pair_vector512(fold_over(stride * 8));
    for (; rest >= stride; rest -= stride, p += stride)
        for (std::size_t i = 0; i < registers; ++i)
            x[i] = fold_onto(x[i], k_stride, load_lanes(p + width * i));

    __m512i y = x[registers - 1];
    for (std::size_t i = 0; i + 1 < registers; ++i)
        y = fold_onto(x[i], pair_vector512(to_last.k[i]), y);
    return y;
}

// The four lanes of a register folded onto its last: the first three moved over 384,
// 256 and 128 bits, the last as it is.
__m128i to_one_lane(__m512i y)
{
    constexpr fold_pair k128 = fold_over(128), k256 = fold_over(256), k384 = fold_over(384);
    const auto word = [](std::uint64_t k) { return static_cast<long long>(k); };
    const __m512i multipliers = _mm512_set_epi64(0, 0, word(k128.high), word(k128.low), word(k256.high),
                                                 word(k256.low), word(k384.high), word(k384.low));
    const __m512i z = fold_onto(y, multipliers, _mm512_maskz_mov_epi64(0xC0, y));
    // Lanes 0 ^ 2 and 1 ^ 3, then all four, in lane 0.
    const __m512i pairs = _mm512_xor_si512(z, _mm512_shuffle_i64x2(z, z, 0x4E));
    return _mm512_castsi512_si128(_mm512_xor_si512(pairs, _mm512_shuffle_i64x2(pairs, pairs, 0xB1)));
}

// A buffer of one register's width or more, apart from the entry, so that a short one
// pays nothing for the frame that the 512-bit registers need.
[[gnu::noinline]] crcword fold_registers(crcword accum, const byte* data, std::size_t len)
{
    const byte* p = data + len % 16;
    std::size_t rest = len - len % 16;
    const __m512i first = load_lanes(p);
    __m512i y = _mm512_inserti32x4(
        first, opening_lane(_mm512_castsi512_si128(first), data, len, accum, register_first), 0);
    if (rest >= stride) {
        y = fold_strides(y, p, rest);
    } else {
        p += width;
        rest -= width;
    }
    const __m512i k_width = pair_vector512(fold_over(width * 8));
    for (; rest >= width; rest -= width, p += width)
        y = fold_onto(y, k_width, load_lanes(p));
    return finish(fold_lanes(to_one_lane(y), p, rest), accum, len, register_first);
}

}  // namespace

crcword avx512(crcword accum, const byte* data, std::size_t len)
{
    return len < width ? fold_four_lanes(accum, data, len) : fold_registers(accum, data, len);
}

}  // namespace crc24
