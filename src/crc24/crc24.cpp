// CRC-24 of RFC 4880 (section 6.1) over a file's bytes followed by one 0xFF.
#include "crc24/crc24.h"

#include <cerrno>

#include "crc24/kernels.h"
#include "platform/platform.h"

namespace {

constexpr std::int32_t CRCBITS = 24;
constexpr crcword CRCINIT = 0xB704CE;
constexpr crcword CRCPOLY = crc24_kernels::generator;  // x^24 implicit
constexpr crcword CRCHIBIT = 0x800000;
constexpr crcword CRCSHIFTS = CRCBITS - 8;

// Filled by every reading constructor; crcupdate looks bytes up here.
crcword crctable[256];

using crc24_kernels::read_block;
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
    // The step from a zero register is linear in the byte, so the eight
    // one-bit bytes give every entry: entry[a ^ b] = entry[a] ^ entry[b].
    // That is cheap enough to rebuild for every file.
    crctable[0] = 0;
    for (int bit = 1; bit < 256; bit <<= 1) {
        crctable[bit] = crchware(static_cast<byte>(bit), poly, 0);
        for (int low = 1; low < bit; ++low)
            crctable[bit | low] = crctable[bit] ^ crctable[low];
    }
}

crcword crc24::crcupdate(byte data, crcword accum)
{
    const byte combined_value = static_cast<byte>((accum >> CRCSHIFTS) ^ data);
    return maskcrc((accum << 8) ^ crctable[combined_value]);
}

std::span<const crc24_kernels::kernel> crc24_kernels::all()
{
    static const kernel kernels[] = {
#ifdef CRC24_X86_KERNELS
        {"vpclmul", vpclmul, cpu_runs_vpclmul(), "AVX2 and VPCLMULQDQ, with the OS saving YMM registers"},
        {"pclmul", pclmul, cpu_runs_pclmul(), "PCLMULQDQ and SSSE3"},
#endif
        {"portable", portable, true, "nothing"},
    };
    return kernels;
}

crcword crc24_block(crcword accum, const byte* data, std::size_t len)
{
    static const crc24_kernels::kernel_function best = [] {
        for (const auto& k : crc24_kernels::all())
            if (k.usable)
                return k.run;
        return crc24_kernels::portable;
    }();
    return best(accum, data, len);
}

crc24::crc24(const char* file_name, read_progress* progress) : accum(CRCINIT), pvalid(1)
{
    platform::input_file file;
    if (!file.open(file_name)) {
        pvalid = 0;
        errno = platform::command_code(file.system_error());
        return;
    }
    mk_crctbl(CRCPOLY);
    std::ptrdiff_t got;
    std::uint64_t done = 0;
    while ((got = file.read(read_buffer, read_block)) > 0) {
        accum = crc24_block(accum, read_buffer, static_cast<std::size_t>(got));
        done += static_cast<std::uint64_t>(got);
        if (progress)
            progress->advanced(done, file.expected_size());
    }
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
