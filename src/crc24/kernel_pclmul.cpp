// Folding with 128-bit PCLMULQDQ.
#include "join_x86.h"

namespace crc24 {

crcword pclmul(crcword accum, const byte* data, std::size_t len)
{
    return fold_four_lanes(accum, data, len);
}

}  // namespace crc24
