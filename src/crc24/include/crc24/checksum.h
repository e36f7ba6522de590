// The CRC-24 of RFC 4880 (section 6.1), as pure functions: no file, no thread. The
// command's value of some bytes is the register over them, from CRCINIT, then 0xFF.
#pragma once

#include <cstddef>
#include <cstdint>

namespace crc24 {

typedef std::uint32_t crcword;  // a CRC register; finished values use the low 24 bits
typedef std::uint8_t byte;      // one data byte fed to the register

// The register before the first byte.
constexpr crcword crc24_init = 0xB704CE;

// One register step for each byte value, from a zero register.
struct crc_table {
    crcword entry[256];
};

// The table that crcupdate runs on, built from crchware when the program is.
extern const crc_table crctable;

// The bit-serial step of one byte: the definition every faster path must agree with.
constexpr crcword crchware(byte ch, crcword poly, crcword accum)
{
    constexpr crcword high_bit = 0x800000;
    crcword data = crcword{ch} << 16;  // the byte under the register's top eight bits
    for (int i = 0; i < 8; ++i) {
        if ((accum ^ data) & high_bit)
            accum = (accum << 1) ^ poly;
        else
            accum <<= 1;
        data <<= 1;
    }
    return accum & 0xFFFFFF;
}

// The table-driven step of one byte.
crcword crcupdate(byte data, crcword accum);

// The register after zero_bytes zero bytes, without running them: accum times
// x^(8 * zero_bytes) modulo the generator. Since the register is linear, pieces
// computed apart join exactly: with run(s, A) the register over A from start s, the
// register over A then B is crc24_shift(run(s, A), |B|) ^ run(0, B).
crcword crc24_shift(crcword accum, std::uint64_t zero_bytes);

}  // namespace crc24
