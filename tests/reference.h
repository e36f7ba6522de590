// The definition every faster path must agree with, and data to check it on.
#pragma once

#include <cstddef>
#include <random>
#include <vector>

#include "crc24/crc24.h"

constexpr crcword init = 0xB704CE;
constexpr crcword poly = 0x864CFB;

// One bit-serial step per byte.
inline crcword reference(crcword accum, const byte* data, std::size_t len)
{
    for (std::size_t i = 0; i < len; ++i)
        accum = crc24::crchware(data[i], poly, accum);
    return accum;
}

inline crcword reference(crcword accum, const std::vector<byte>& data)
{
    return reference(accum, data.data(), data.size());
}

inline std::vector<byte> random_bytes(std::size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::vector<byte> v(n);
    for (auto& b : v)
        b = static_cast<byte>(gen());
    return v;
}
