// The byte-at-a-time table step and its table.
#include "crc24/checksum.h"
#include "crc24/kernels.h"

namespace crc24 {
namespace {

constexpr crcword CRCSHIFTS = 24 - 8;  // from the top byte of the register to the low one

constexpr crcword maskcrc(crcword crc)
{
    return crc & 0xFFFFFF;
}

// The step from a zero register is linear in the byte, so the eight one-bit
// bytes give every entry: entry[a ^ b] = entry[a] ^ entry[b].
constexpr crc_table mk_crctbl(crcword poly)
{
    crc_table t{};
    for (int bit = 1; bit < 256; bit <<= 1) {
        t.entry[bit] = crchware(static_cast<byte>(bit), poly, 0);
        for (int low = 1; low < bit; ++low)
            t.entry[bit | low] = t.entry[bit] ^ t.entry[low];
    }
    return t;
}

}  // namespace

// Constant from the start, so that threads reading files at once share it.
constinit const crc_table crctable = mk_crctbl(generator);

crcword crcupdate(byte data, crcword accum)
{
    const byte combined_value = static_cast<byte>((accum >> CRCSHIFTS) ^ data);
    return maskcrc((accum << 8) ^ crctable.entry[combined_value]);
}

}  // namespace crc24
