// Folding with 128-bit PCLMULQDQ: four lanes in flight hide the multiplier's latency.
#include "fold_x86.h"

namespace crc24 {

crcword pclmul(crcword accum, const byte* data, std::size_t len)
{
    if (takes_table(len))
        return portable(accum, data, len);
    if (len < 16)
        return join(short_lane(data, len), accum, len);

    constexpr std::size_t lanes = 4;
    constexpr std::size_t stride = lanes * 16;
    const byte* p = data + len % 16;
    __m128i lane = with_head(load_lane(p), data, len);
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
    return join(fold_lanes(lane, p, rest), accum, len);
}

}  // namespace crc24
