// The definition every faster path must agree with, written apart from the code under
// test, and data to check it on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "crc24/checksum.h"

using crc24::byte;
using crc24::crcword;

constexpr crcword init = 0xB704CE;
constexpr crcword poly = 0x864CFB;

// Polynomial division one message bit at a time, most significant bit first: the bit
// that leaves the 24-bit register, plus the message bit, decides whether the
// generator is subtracted.
inline crcword reference(crcword accum, const byte* data, std::size_t len)
{
    for (std::size_t i = 0; i < len; ++i)
        for (int bit = 7; bit >= 0; --bit) {
            const bool divides = ((accum >> 23) ^ (data[i] >> bit)) & 1;
            accum = (accum << 1) & 0xFFFFFF;
            if (divides)
                accum ^= poly;
        }
    return accum;
}

inline crcword reference(crcword accum, const std::vector<byte>& data)
{
    return reference(accum, data.data(), data.size());
}

// The command's value for a file of these bytes, as its result line writes it: the
// bytes, then one 0xFF.
inline std::string reference_value(std::string_view bytes)
{
    const crcword accum = reference(init, reinterpret_cast<const byte*>(bytes.data()), bytes.size());
    return std::to_string(reference(accum, {0xFF}));
}

// Register arithmetic modulo the generator, to know the value of gigabytes of zeros
// without reading them.
inline crcword reference_times_x(crcword r)
{
    r <<= 1;
    return r & 0x1000000 ? (r ^ 0x1000000 ^ poly) : r;
}

inline crcword reference_mulmod(crcword a, crcword b)
{
    crcword r = 0;
    for (int bit = 23; bit >= 0; --bit) {
        r = reference_times_x(r);
        if ((b >> bit) & 1)
            r ^= a;
    }
    return r;
}

// The register after n zero bytes: r times x^(8n).
inline crcword after_zeros(crcword r, std::uint64_t n)
{
    crcword power = 1, base = 2;
    for (std::uint64_t e = 8 * n; e; e >>= 1) {
        if (e & 1)
            power = reference_mulmod(power, base);
        base = reference_mulmod(base, base);
    }
    return reference_mulmod(r, power);
}

inline std::vector<byte> random_bytes(std::size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::vector<byte> v(n);
    for (auto& b : v)
        b = static_cast<byte>(gen());
    return v;
}
