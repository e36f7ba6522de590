// Folding with 256-bit VPCLMULQDQ: two 128-bit lanes per instruction, eight
// registers in flight.
#include <bit>

#include "join_x86.h"

namespace crc24 {
namespace {

constexpr std::size_t registers = 8;
constexpr std::size_t register_first = 1024;  // see opening_lane
constexpr std::size_t stride = registers * 32;

__m256i load_lanes(const byte* p)
{
    const __m256i reverse = _mm256_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,  //
                                            0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    return _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), reverse);
}

__m256i fold(__m256i lanes, __m256i k)
{
    return _mm256_xor_si256(_mm256_clmulepi64_epi128(lanes, k, 0x11),
                            _mm256_clmulepi64_epi128(lanes, k, 0x00));
}

__m256i pair_vector256(fold_pair k)
{
    return _mm256_broadcastsi128_si256(pair_vector(k));
}

// A built-in array: indexing a std::array calls its operator[], which a build without
// inlining emits as a weak function compiled with this file's instruction sets.
struct lane_multipliers {
    fold_pair k[registers - 1];
};
constexpr auto to_last = std::bit_cast<lane_multipliers>(onto_last_lane<registers>(256));

// The registers after the whole strides of the rest bytes at p, folded onto one; `first`
// holds the first register's data and all before it.
__m256i fold_strides(__m256i first, const byte*& p, std::size_t& rest)
{
    __m256i x[registers];
    x[0] = first;
    for (std::size_t i = 1; i < registers; ++i)
        x[i] = load_lanes(p + 32 * i);
    p += stride;
    rest -= stride;

    const __m256i k_stride = pair_vector256(fold_over(stride * 8));
    for (; rest >= stride; rest -= stride, p += stride)
        for (std::size_t i = 0; i < registers; ++i)
            x[i] = _mm256_xor_si256(fold(x[i], k_stride), load_lanes(p + 32 * i));

    __m256i y = x[registers - 1];
    for (std::size_t i = 0; i + 1 < registers; ++i)
        y = _mm256_xor_si256(y, fold(x[i], pair_vector256(to_last.k[i])));
    return y;
}

// A buffer of a stride or more, apart from the entry, so that a short one pays nothing
// for the frame that the 256-bit registers need.
[[gnu::noinline]] crcword fold_registers(crcword accum, const byte* data, std::size_t len)
{
    const byte* p = data + len % 16;
    std::size_t rest = len - len % 16;
    const __m128i lane =
        opening_lane(_mm256_castsi256_si128(load_lanes(p)), data, len, accum, register_first);
    __m256i y = fold_strides(_mm256_inserti128_si256(load_lanes(p), lane, 0), p, rest);
    const __m256i k256 = pair_vector256(fold_over(256));
    for (; rest >= 32; rest -= 32, p += 32)
        y = _mm256_xor_si256(fold(y, k256), load_lanes(p));

    const __m128i last = _mm_xor_si128(fold(_mm256_castsi256_si128(y), pair_vector(fold_over(128))),
                                       _mm256_extracti128_si256(y, 1));
    return finish(fold_lanes(last, p, rest), accum, len, register_first);
}

}  // namespace

crcword vpclmul(crcword accum, const byte* data, std::size_t len)
{
    return len < stride ? fold_four_lanes(accum, data, len) : fold_registers(accum, data, len);
}

}  // namespace crc24
