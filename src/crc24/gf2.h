// Polynomial arithmetic over GF(2) that derives the kernels' constants from
// the generator at compile time.
//
// The 24-bit CRC runs as a 32-bit one: the generator times x^8 (x^32
// implicit), with the register shifted up by 8 bits. Its remainders then fill
// whole 32-bit words, and its low 8 bits stay zero.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "crc24/kernels.h"

namespace crc24 {

constexpr std::uint32_t generator32 = generator << 8;

// r * x mod generator32.
consteval std::uint32_t times_x(std::uint32_t r)
{
    return (r << 1) ^ ((r & 0x80000000u) ? generator32 : 0);
}

// x^n mod generator32.
consteval std::uint32_t xpow_mod(unsigned n)
{
    std::uint32_t r = 1;
    for (unsigned i = 0; i < n; ++i)
        r = times_x(r);
    return r;
}

// floor(x^64 / generator32), for Barrett reduction of a 64-bit remainder.
consteval std::uint64_t barrett_quotient()
{
    constexpr std::uint64_t divisor = (std::uint64_t{1} << 32) | generator32;
    // The x^32 quotient term is always set; what it leaves fits in 64 bits.
    std::uint64_t quotient = std::uint64_t{1} << 32;
    std::uint64_t rest = std::uint64_t{generator32} << 32;
    for (int bit = 63; bit >= 32; --bit) {
        if ((rest >> bit) & 1) {
            quotient |= std::uint64_t{1} << (bit - 32);
            rest ^= divisor << (bit - 32);
        }
    }
    return quotient;
}

// Multiplier pair that moves a 128-bit lane (high half H, low half L) forward
// over `bits` bits of data: H * x^(bits+64) + L * x^bits, both mod generator32.
struct fold_pair {
    std::uint64_t low, high;
};

consteval fold_pair fold_over(unsigned bits)
{
    return {xpow_mod(bits), xpow_mod(bits + 64)};
}

// The multipliers that move each of `lanes` lanes, `lane_bits` apart, onto the last one:
// entry i for lane i.
template <std::size_t lanes>
consteval std::array<fold_pair, lanes - 1> onto_last_lane(unsigned lane_bits)
{
    std::array<fold_pair, lanes - 1> k{};
    for (std::size_t i = 0; i + 1 < lanes; ++i)
        k[i] = fold_over(static_cast<unsigned>(lanes - 1 - i) * lane_bits);
    return k;
}

// The 24-bit register's own arithmetic, for moving a register over zero bytes
// without reading them: polynomials below x^24, modulo the generator.
constexpr std::uint32_t times_x24(std::uint32_t r)
{
    r <<= 1;
    return (r & 0x1000000u) ? (r ^ 0x1000000u ^ generator) : r;
}

// a * b mod generator.
constexpr std::uint32_t multiply_mod(std::uint32_t a, std::uint32_t b)
{
    std::uint32_t r = 0;
    for (int bit = 23; bit >= 0; --bit) {
        r = times_x24(r);
        if ((b >> bit) & 1)
            r ^= a;
    }
    return r;
}

// x^(8 * 2^k) mod generator for every k a 64-bit byte count can need: running
// a register through n zero bytes multiplies it by the entries of n's set bits.
consteval std::array<std::uint32_t, 64> zero_byte_powers()
{
    std::array<std::uint32_t, 64> powers{};
    std::uint32_t x8 = 1;
    for (int i = 0; i < 8; ++i)
        x8 = times_x24(x8);
    powers[0] = x8;
    for (std::size_t k = 1; k < powers.size(); ++k)
        powers[k] = multiply_mod(powers[k - 1], powers[k - 1]);
    return powers;
}

// The multipliers that move a 24-bit register over n bytes, x^(8n) mod generator: for
// each of the three low bytes of n, one for each value of that byte, and one for each
// higher power of two. The multiplier of any length is the product of the entries of
// its bytes and higher set bits, and of a length of one such piece, the entry itself.
struct byte_count_powers {
    std::uint32_t byte[3][256];  // byte[i][v] for n = v * 256^i
    std::uint32_t bit[64];       // entry k for n = 2^k
};

consteval byte_count_powers make_byte_count_powers()
{
    byte_count_powers p{};
    const auto powers = zero_byte_powers();
    for (std::size_t i = 0; i < 3; ++i) {
        p.byte[i][0] = 1;
        for (std::size_t v = 1; v < 256; ++v)
            p.byte[i][v] = multiply_mod(p.byte[i][v - 1], powers[8 * i]);
    }
    for (std::size_t k = 0; k < 64; ++k)
        p.bit[k] = powers[k];
    return p;
}

}  // namespace crc24
