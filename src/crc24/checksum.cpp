// The kernels, the best of them for this CPU, and the shift over zero bytes.
#include "crc24/checksum.h"

#include "crc24/kernels.h"

#include "gf2.h"

namespace crc24 {

std::span<const kernel> all()
{
    // Rows for kernels that this build lacks keep their names known, for the messages.
    static const kernel kernels[] = {
        {"portable", portable, true, "nothing", "every CPU"},
#ifdef CRC24_X86_KERNELS
        {"pclmul", pclmul, cpu_runs_pclmul(), "PCLMULQDQ and SSSE3", "x86-64 CPUs"},
        {"vpclmul", vpclmul, cpu_runs_vpclmul(), "AVX2 and VPCLMULQDQ, with the OS saving YMM registers",
         "x86-64 CPUs"},
        {"avx512", avx512, cpu_runs_avx512(),
         "AVX512F, AVX512VL, AVX512BW and VPCLMULQDQ, with the OS saving ZMM registers", "x86-64 CPUs"},
#else
        {"pclmul", nullptr, false, "PCLMULQDQ and SSSE3", "x86-64 CPUs"},
        {"vpclmul", nullptr, false, "AVX2 and VPCLMULQDQ, with the OS saving YMM registers", "x86-64 CPUs"},
        {"avx512", nullptr, false,
         "AVX512F, AVX512VL, AVX512BW and VPCLMULQDQ, with the OS saving ZMM registers", "x86-64 CPUs"},
#endif
#ifdef CRC24_ARM_KERNELS
        {"pmull", pmull, cpu_runs_pmull(), "PMULL", "64-bit ARM CPUs"},
#else
        {"pmull", nullptr, false, "PMULL", "64-bit ARM CPUs"},
#endif
    };
    return kernels;
}

// Chosen at the first call.
kernel_function best()
{
    static const kernel_function chosen = [] {
#ifdef CRC24_X86_KERNELS
        return cpu_x86_best();
#else
        kernel_function found = portable;  // the table's last usable kernel
        for (const auto& k : all())
            if (k.usable)
                found = k.run;
        return found;
#endif
    }();
    return chosen;
}

crcword crc24_shift(crcword accum, std::uint64_t zero_bytes)
{
    static constexpr auto powers = zero_byte_powers();
    for (std::size_t k = 0; zero_bytes; ++k, zero_bytes >>= 1)
        if (zero_bytes & 1)
            accum = multiply_mod(accum, powers[k]);
    return accum;
}

}  // namespace crc24
