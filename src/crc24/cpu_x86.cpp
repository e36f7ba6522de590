// Which x86 kernels this CPU can run. Built without extra instruction sets.
#include <cpuid.h>
#include <cstdint>

#include "crc24/kernels.h"

namespace crc24 {
namespace {

struct cpu_features {
    bool pclmul = false;
    bool ssse3 = false;
    bool avx2 = false;
    bool vpclmul = false;
    bool ymm_saved = false;  // the OS saves the 256-bit registers on task switches
};

std::uint64_t extended_control_register0()
{
    std::uint32_t low, high;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return std::uint64_t{high} << 32 | low;
}

cpu_features read_features()
{
    cpu_features f;
    unsigned eax, ebx, ecx, edx;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return f;
    f.pclmul = (ecx & bit_PCLMUL) != 0;
    f.ssse3 = (ecx & bit_SSSE3) != 0;
    // XGETBV exists only where the OS has enabled it (OSXSAVE).
    if ((ecx & bit_OSXSAVE) && (ecx & bit_AVX)) {
        constexpr std::uint64_t sse_and_avx_state = 0x6;
        f.ymm_saved = (extended_control_register0() & sse_and_avx_state) == sse_and_avx_state;
    }
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) {
        f.avx2 = (ebx & bit_AVX2) != 0;
        f.vpclmul = (ecx & bit_VPCLMULQDQ) != 0;
    }
    return f;
}

const cpu_features& features()
{
    static const cpu_features f = read_features();
    return f;
}

}  // namespace

bool cpu_runs_pclmul()
{
    return features().pclmul && features().ssse3;
}

bool cpu_runs_vpclmul()
{
    // The 256-bit kernel hands short buffers to the 128-bit one.
    return cpu_runs_pclmul() && features().avx2 && features().vpclmul && features().ymm_saved;
}

}  // namespace crc24
