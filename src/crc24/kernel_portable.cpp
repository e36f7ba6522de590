// The kernel for every CPU: slicing-by-16, sixteen table look-ups per 16
// bytes, most of them independent of the register, with tables built at
// compile time.
#include <cstdint>

#include "crc24/kernels.h"

#include "slices.h"

namespace crc24 {

alignas(64) constinit const slice_tables slice_table = make_slice_tables();

namespace {

std::uint32_t load_be32(const byte* p)
{
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// The contribution of the four bytes of w that lie `after` bytes before the end of a slice.
std::uint32_t lookup4(std::uint32_t w, int after)
{
    const auto& e = slice_table.entry;
    return e[after + 3][w >> 24] ^ e[after + 2][(w >> 16) & 0xFF] ^ e[after + 1][(w >> 8) & 0xFF] ^
           e[after][w & 0xFF];
}

}  // namespace

crcword portable(crcword accum, const byte* data, std::size_t len)
{
    std::uint32_t r = accum << 8;
    for (; len >= slices; len -= slices, data += slices) {
        // Twelve of the sixteen look-ups do not wait for the register.
        const std::uint32_t rest = lookup4(load_be32(data + 4), 8) ^ lookup4(load_be32(data + 8), 4) ^
                                   lookup4(load_be32(data + 12), 0);
        r = rest ^ lookup4(load_be32(data) ^ r, 12);
    }
    for (; len > 0; --len)
        r = (r << 8) ^ slice_table.entry[0][(r >> 24) ^ *data++];
    return r >> 8;
}

}  // namespace crc24
