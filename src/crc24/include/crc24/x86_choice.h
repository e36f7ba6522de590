// Which x86 kernel runs, and which is taken, on a CPU described by what CPUID and
// XGETBV report: pure functions, so that any CPU can be held against them.
#pragma once

#include <cstdint>

namespace crc24 {

struct x86_features {
    bool intel = false;   // "GenuineIntel"
    unsigned family = 0;  // display family and model, the extended fields added in
    unsigned model = 0;
    bool pclmul = false;
    bool ssse3 = false;
    bool osxsave = false;  // the OS has enabled XGETBV
    bool avx = false;
    bool avx2 = false;
    bool vpclmul = false;
    bool avx512f = false;
    bool avx512vl = false;
    bool avx512bw = false;
    std::uint64_t xcr0 = 0;  // the state the OS saves on task switches, where osxsave
};

enum class x86_kernel { portable, pclmul, vpclmul, avx512 };

// Whether the CPU has the kernel's instructions and the OS saves the registers it uses.
bool x86_runs(x86_kernel k, const x86_features& f);

// The kernel a run takes unless told otherwise.
x86_kernel x86_choice(const x86_features& f);

}  // namespace crc24
