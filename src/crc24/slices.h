// The slicing tables: the portable kernel's steps of 16 bytes, and the folding kernels'
// moves of a register over up to 32 bytes. Built from the generator at compile time.
#pragma once

#include <cstdint>

#include "gf2.h"

namespace crc24 {

constexpr int slices = 16;  // the bytes of one step of the portable kernel

// entry[k][b]: the 32-bit register contribution of byte b followed by k zero bytes. Twice
// the slices, so that the folding kernels move a register over up to 32 bytes by table.
struct slice_tables {
    std::uint32_t entry[2 * slices][256];
};

consteval slice_tables make_slice_tables()
{
    slice_tables t{};
    for (std::uint32_t b = 0; b < 256; ++b) {
        std::uint32_t r = b << 24;
        for (int bit = 0; bit < 8; ++bit)
            r = times_x(r);
        t.entry[0][b] = r;
    }
    for (int k = 1; k < 2 * slices; ++k)
        for (int b = 0; b < 256; ++b) {
            const std::uint32_t prev = t.entry[k - 1][b];
            t.entry[k][b] = (prev << 8) ^ t.entry[0][prev >> 24];
        }
    return t;
}

// The tables of the portable kernel, which the folding kernels use too.
extern const slice_tables slice_table;

}  // namespace crc24
