// Folding with the 64-bit ARM PMULL instructions: eight 128-bit lanes in flight,
// as many as the 32 vector registers hold with their multipliers to spare.
#include <arm_neon.h>
#include <bit>

#include "crc24/kernels.h"

#include "gf2.h"

namespace crc24 {
namespace {

constexpr std::size_t lanes = 8;
constexpr std::size_t stride = lanes * 16;

// The first data byte becomes the top byte of the lane, its first bit x^127.
uint64x2_t load_lane(const byte* p)
{
    const uint8x16_t reversed = vrev64q_u8(vld1q_u8(p));
    return vreinterpretq_u64_u8(vextq_u8(reversed, reversed, 8));
}

poly64x2_t pair_vector(fold_pair k)
{
    return vreinterpretq_p64_u64(vcombine_u64(vcreate_u64(k.low), vcreate_u64(k.high)));
}

// The register, shifted up to 32 bits, enters by exclusive-or with the first four data bytes.
uint64x2_t initial_lane(crcword accum, const byte* p)
{
    const std::uint64_t top = std::uint64_t{accum} << 40;
    return veorq_u64(load_lane(p), vcombine_u64(vcreate_u64(0), vcreate_u64(top)));
}

uint64x2_t product(std::uint64_t a, std::uint64_t b)
{
    return vreinterpretq_u64_p128(vmull_p64(a, b));
}

// High half times k.high plus low half times k.low.
uint64x2_t fold(uint64x2_t lane, poly64x2_t k)
{
    const poly64x2_t x = vreinterpretq_p64_u64(lane);
    return veorq_u64(vreinterpretq_u64_p128(vmull_p64(vgetq_lane_p64(x, 0), vgetq_lane_p64(k, 0))),
                     vreinterpretq_u64_p128(vmull_high_p64(x, k)));
}

// t mod generator32, for t under 64 bits, by Barrett reduction:
// quotient = ((t >> 32) * floor(x^64 / g)) >> 32, remainder = t + quotient * g.
std::uint32_t barrett(std::uint64_t t)
{
    const std::uint64_t quotient = vgetq_lane_u64(product(t >> 32, barrett_quotient()), 0) >> 32;
    return static_cast<std::uint32_t>(t ^ vgetq_lane_u64(product(quotient, generator32), 0));
}

// The register after the lane's 128 bits: lane * x^32 mod generator32, shifted back down to 24 bits.
crcword reduce(uint64x2_t lane)
{
    const std::uint64_t high = vgetq_lane_u64(lane, 1), low = vgetq_lane_u64(lane, 0);
    // H * x^96 + L * x^32 -> under 96 bits.
    const uint64x2_t t =
        veorq_u64(product(high, xpow_mod(96)), vcombine_u64(vcreate_u64(low << 32), vcreate_u64(low >> 32)));
    // Bits 64..95 * x^64 + bits 0..63 -> under 64 bits.
    const std::uint64_t u =
        vgetq_lane_u64(product(vgetq_lane_u64(t, 1), xpow_mod(64)), 0) ^ vgetq_lane_u64(t, 0);
    return barrett(u) >> 8;
}

// Folds the remaining whole lanes into `lane`, reduces it and runs the last bytes through the portable
// kernel.
crcword finish(uint64x2_t lane, const byte* p, std::size_t len)
{
    const poly64x2_t k128 = pair_vector(fold_over(128));
    for (; len >= 16; len -= 16, p += 16)
        lane = veorq_u64(fold(lane, k128), load_lane(p));
    return portable(reduce(lane), p, len);
}

// A built-in array: indexing a std::array calls its operator[], which a build without
// inlining emits as a weak function compiled with this file's instruction sets.
struct lane_multipliers {
    fold_pair k[lanes - 1];
};
constexpr auto to_last = std::bit_cast<lane_multipliers>(onto_last_lane<lanes>(128));

}  // namespace

crcword pmull(crcword accum, const byte* data, std::size_t len)
{
    if (len < 16)
        return portable(accum, data, len);
    if (len < stride)
        return finish(initial_lane(accum, data), data + 16, len - 16);

    uint64x2_t x[lanes];
    x[0] = initial_lane(accum, data);
    for (std::size_t i = 1; i < lanes; ++i)
        x[i] = load_lane(data + 16 * i);
    data += stride;
    len -= stride;

    const poly64x2_t k_stride = pair_vector(fold_over(stride * 8));
    for (; len >= stride; len -= stride, data += stride)
        for (std::size_t i = 0; i < lanes; ++i)
            x[i] = veorq_u64(fold(x[i], k_stride), load_lane(data + 16 * i));

    uint64x2_t y = x[lanes - 1];
    for (std::size_t i = 0; i + 1 < lanes; ++i)
        y = veorq_u64(y, fold(x[i], pair_vector(to_last.k[i])));
    return finish(y, data, len);
}

}  // namespace crc24
