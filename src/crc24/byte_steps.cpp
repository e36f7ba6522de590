// The byte-at-a-time steps and their table.
#include "crc24/checksum.h"
#include "crc24/kernels.h"

namespace {

constexpr std::int32_t CRCBITS = 24;
constexpr crcword CRCPOLY = crc24_kernels::generator;  // x^24 implicit
constexpr crcword CRCHIBIT = 0x800000;
constexpr crcword CRCSHIFTS = CRCBITS - 8;

constexpr crcword maskcrc(crcword crc)
{
    return crc & 0xFFFFFF;
}

constexpr crcword bit_serial_step(byte ch, crcword poly, crcword accum)
{
    crcword data = crcword{ch} << CRCSHIFTS;
    for (int i = 0; i < 8; ++i) {
        if ((accum ^ data) & CRCHIBIT)
            accum = (accum << 1) ^ poly;
        else
            accum <<= 1;
        data <<= 1;
    }
    return maskcrc(accum);
}

// The step from a zero register is linear in the byte, so the eight one-bit
// bytes give every entry: entry[a ^ b] = entry[a] ^ entry[b].
constexpr crc_table mk_crctbl(crcword poly)
{
    crc_table t{};
    for (int bit = 1; bit < 256; bit <<= 1) {
        t.entry[bit] = bit_serial_step(static_cast<byte>(bit), poly, 0);
        for (int low = 1; low < bit; ++low)
            t.entry[bit | low] = t.entry[bit] ^ t.entry[low];
    }
    return t;
}

}  // namespace

// Constant from the start, so that threads reading files at once share it.
constinit const crc_table crctable = mk_crctbl(CRCPOLY);

crcword crchware(byte ch, crcword poly, crcword accum)
{
    return bit_serial_step(ch, poly, accum);
}

crcword crcupdate(byte data, crcword accum)
{
    const byte combined_value = static_cast<byte>((accum >> CRCSHIFTS) ^ data);
    return maskcrc((accum << 8) ^ crctable.entry[combined_value]);
}
