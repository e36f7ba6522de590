// What this x86 CPU offers, as CPUID and XGETBV tell. Built without extra instruction sets.
#include <cpuid.h>
#include <cstdint>

#include "crc24/kernels.h"
#include "crc24/x86_choice.h"

namespace crc24 {
namespace {

std::uint64_t extended_control_register0()
{
    std::uint32_t low, high;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return std::uint64_t{high} << 32 | low;
}

// "GenuineIntel", as leaf 0 spells it in EBX, EDX, ECX.
bool made_by_intel()
{
    unsigned eax, ebx, ecx, edx;
    return __get_cpuid(0, &eax, &ebx, &ecx, &edx) != 0 && ebx == 0x756E6547 && edx == 0x49656E69 &&
           ecx == 0x6C65746E;
}

x86_features read_features()
{
    x86_features f;
    unsigned eax, ebx, ecx, edx;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return f;
    f.intel = made_by_intel();
    const unsigned base_family = (eax >> 8) & 0xF;
    f.family = base_family == 0xF ? base_family + ((eax >> 20) & 0xFF) : base_family;
    f.model = (eax >> 4) & 0xF;
    if (base_family == 0x6 || base_family == 0xF)
        f.model |= ((eax >> 16) & 0xF) << 4;
    f.pclmul = (ecx & bit_PCLMUL) != 0;
    f.ssse3 = (ecx & bit_SSSE3) != 0;
    f.avx = (ecx & bit_AVX) != 0;
    f.osxsave = (ecx & bit_OSXSAVE) != 0;
    if (f.osxsave)  // XGETBV exists only where the OS has enabled it
        f.xcr0 = extended_control_register0();
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) {
        f.avx2 = (ebx & bit_AVX2) != 0;
        f.avx512f = (ebx & bit_AVX512F) != 0;
        f.avx512bw = (ebx & bit_AVX512BW) != 0;
        f.avx512vl = (ebx & bit_AVX512VL) != 0;
        f.vpclmul = (ecx & bit_VPCLMULQDQ) != 0;
    }
    return f;
}

const x86_features& features()
{
    static const x86_features f = read_features();
    return f;
}

}  // namespace

bool cpu_runs_pclmul()
{
    return x86_runs(x86_kernel::pclmul, features());
}

bool cpu_runs_vpclmul()
{
    return x86_runs(x86_kernel::vpclmul, features());
}

bool cpu_runs_avx512()
{
    return x86_runs(x86_kernel::avx512, features());
}

kernel_function cpu_x86_best()
{
    switch (x86_choice(features())) {
    case x86_kernel::avx512:
        return avx512;
    case x86_kernel::vpclmul:
        return vpclmul;
    case x86_kernel::pclmul:
        return pclmul;
    case x86_kernel::portable:
        break;
    }
    return portable;
}

}  // namespace crc24
