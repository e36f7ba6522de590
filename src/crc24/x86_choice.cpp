// The x86 kernels' requirements and the choice among them. Plain code, built on every
// system, so that its tests run everywhere.
#include "crc24/x86_choice.h"

#include <initializer_list>

namespace crc24 {
namespace {

// XCR0: bits 1 and 2 for the XMM and YMM registers, 5 to 7 for the mask registers and
// the upper halves of ZMM0-15 and ZMM16-31.
constexpr std::uint64_t ymm_state = 0x6;
constexpr std::uint64_t zmm_state = ymm_state | 0xE0;

bool os_saves(const x86_features& f, std::uint64_t state)
{
    return f.osxsave && (f.xcr0 & state) == state;
}

// Intel cores that lower their clock while 512-bit instructions run, and keep it
// lowered for about a millisecond after, so that the code around a short burst runs
// slower too: the Skylake server family (model 0x55, with Cascade Lake and Cooper
// Lake), Cannon Lake (0x66), Ice Lake client (0x7D, 0x7E), Tiger Lake (0x8C, 0x8D) and
// Rocket Lake (0xA7). Sources: Intel's optimization reference manual on the AVX-512
// frequency licences of Skylake server, and T. Downs, "Ice Lake AVX-512
// Downclocking" (2020), which measured the smaller but still present drop on Ice
// Lake and Rocket Lake client parts. From Ice Lake server (0x6A, 0x6C) on, the drop
// is gone for the integer instructions that a fold uses.
bool lowers_clock_for_512_bits(const x86_features& f)
{
    if (!f.intel || f.family != 6)
        return false;
    switch (f.model) {
    case 0x55:
    case 0x66:
    case 0x7D:
    case 0x7E:
    case 0x8C:
    case 0x8D:
    case 0xA7:
        return true;
    default:
        return false;
    }
}

}  // namespace

bool x86_runs(x86_kernel k, const x86_features& f)
{
    // Each wider kernel runs the narrower ones' instructions too.
    switch (k) {
    case x86_kernel::portable:
        return true;
    case x86_kernel::pclmul:
        return f.pclmul && f.ssse3;
    case x86_kernel::vpclmul:
        return x86_runs(x86_kernel::pclmul, f) && f.avx && f.avx2 && f.vpclmul && os_saves(f, ymm_state);
    case x86_kernel::avx512:
        return x86_runs(x86_kernel::vpclmul, f) && f.avx512f && f.avx512vl && f.avx512bw &&
               os_saves(f, zmm_state);
    }
    return false;
}

x86_kernel x86_choice(const x86_features& f)
{
    if (x86_runs(x86_kernel::avx512, f) && !lowers_clock_for_512_bits(f))
        return x86_kernel::avx512;
    for (auto k : {x86_kernel::vpclmul, x86_kernel::pclmul})
        if (x86_runs(k, f))
            return k;
    return x86_kernel::portable;
}

}  // namespace crc24
