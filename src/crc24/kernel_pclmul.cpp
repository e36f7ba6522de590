// Folding with 128-bit PCLMULQDQ: four lanes in flight hide the multiplier's latency.
#include "fold_x86.h"

namespace crc24 {

crcword pclmul(crcword accum, const byte* data, std::size_t len)
{
    constexpr std::size_t lanes = 4;
    constexpr std::size_t stride = lanes * 16;
    if (len < stride)
        return portable(accum, data, len);

    __m128i x0 = initial_lane(accum, data);
    __m128i x1 = load_lane(data + 16);
    __m128i x2 = load_lane(data + 32);
    __m128i x3 = load_lane(data + 48);
    data += stride;
    len -= stride;

    const __m128i k512 = pair_vector(fold_over(512));
    for (; len >= stride; len -= stride, data += stride) {
        x0 = _mm_xor_si128(fold(x0, k512), load_lane(data));
        x1 = _mm_xor_si128(fold(x1, k512), load_lane(data + 16));
        x2 = _mm_xor_si128(fold(x2, k512), load_lane(data + 32));
        x3 = _mm_xor_si128(fold(x3, k512), load_lane(data + 48));
    }

    __m128i x = _mm_xor_si128(fold(x0, pair_vector(fold_over(384))), fold(x1, pair_vector(fold_over(256))));
    x = _mm_xor_si128(x, _mm_xor_si128(fold(x2, pair_vector(fold_over(128))), x3));
    return finish(x, data, len);
}

}  // namespace crc24
