// CRC-24 of RFC 4880 (section 6.1) over a file's bytes followed by one 0xFF.
#include "crc24/crc24.h"

#include <array>
#include <cerrno>

#include "platform/platform.h"

namespace {

constexpr std::int32_t CRCBITS = 24;
constexpr crcword CRCINIT = 0xB704CE;
constexpr crcword CRCPOLY = 0x864CFB;  // x^24 implicit
constexpr crcword CRCHIBIT = 0x800000;
constexpr crcword CRCSHIFTS = CRCBITS - 8;

// Filled by every reading constructor; crcupdate looks bytes up here.
crcword crctable[256];

// Large reads keep the per-call overhead far below the cost of the bytes.
constexpr std::size_t read_block = 256 * 1024;
alignas(64) byte read_buffer[read_block];  // one file is read at a time

constexpr crcword maskcrc(crcword crc)
{
    return crc & 0xFFFFFF;
}

}  // namespace

crcword crc24::crchware(byte ch, crcword poly, crcword accum)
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

void crc24::mk_crctbl(crcword poly)
{
    for (int i = 0; i < 256; ++i)
        crctable[i] = crchware(static_cast<byte>(i), poly, 0);
}

crcword crc24::crcupdate(byte data, crcword accum)
{
    const byte combined_value = static_cast<byte>((accum >> CRCSHIFTS) ^ data);
    return maskcrc((accum << 8) ^ crctable[combined_value]);
}

crcword crc24_block(crcword accum, const byte* data, std::size_t len)
{
    static const std::array<crcword, 256> table = [] {
        std::array<crcword, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[i] = crc24::crchware(static_cast<byte>(i), CRCPOLY, 0);
        return t;
    }();
    for (std::size_t i = 0; i < len; ++i)
        accum = maskcrc((accum << 8) ^ table[((accum >> CRCSHIFTS) ^ data[i]) & 0xFF]);
    return accum;
}

crc24::crc24(const char* file_name) : accum(CRCINIT), pvalid(1)
{
    platform::input_file file;
    if (!file.open(file_name)) {
        pvalid = 0;
        errno = platform::command_code(file.system_error());
        return;
    }
    mk_crctbl(CRCPOLY);
    std::ptrdiff_t got;
    while ((got = file.read(read_buffer, read_block)) > 0)
        accum = crc24_block(accum, read_buffer, static_cast<std::size_t>(got));
    file.close();
    if (got < 0) {
        // A partial checksum would be a wrong value: the file was not read whole.
        accum = CRCINIT;
        pvalid = 0;
        errno = platform::command_code(file.system_error());
        return;
    }
    accum = crcupdate(0xFF, accum);
}

crc24::~crc24()
{
    accum = 0;
}

crcword crc24::value() const
{
    return accum;
}
