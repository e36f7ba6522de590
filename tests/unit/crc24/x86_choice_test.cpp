// The x86 kernel choice on described CPUs: what each needs of the CPU and of the
// operating system, and the 512-bit kernel left out where it lowers the clock.
#include "crc24/x86_choice.h"

#include <gtest/gtest.h>

namespace {

using crc24::x86_features;
using crc24::x86_kernel;

constexpr std::uint64_t sse_avx = 0x7, with_zmm = 0xE7;

// Every instruction set the kernels use, with the OS saving every register: as on an AMD
// Zen 4 (family 0x19, model 0x61).
x86_features zen4()
{
    return {.intel = false,
            .family = 0x19,
            .model = 0x61,
            .pclmul = true,
            .ssse3 = true,
            .osxsave = true,
            .avx = true,
            .avx2 = true,
            .vpclmul = true,
            .avx512f = true,
            .avx512vl = true,
            .avx512bw = true,
            .xcr0 = with_zmm};
}

x86_features intel(unsigned model)
{
    x86_features f = zen4();
    f.intel = true;
    f.family = 6;
    f.model = model;
    return f;
}

x86_features without_avx512(x86_features f)
{
    f.avx512f = f.avx512vl = f.avx512bw = false;
    return f;
}

TEST(X86Choice, KernelForEachCpu)
{
    auto no_zmm_state = zen4();
    no_zmm_state.xcr0 = sse_avx;
    auto no_opmask_state = zen4();
    no_opmask_state.xcr0 = with_zmm & ~std::uint64_t{0x20};
    auto no_high_zmm_state = zen4();
    no_high_zmm_state.xcr0 = with_zmm & ~std::uint64_t{0x80};
    auto no_ymm_state = zen4();
    no_ymm_state.xcr0 = 0x3 | 0xE0;
    auto no_xgetbv = zen4();
    no_xgetbv.osxsave = false;
    auto no_bw = zen4();
    no_bw.avx512bw = false;
    auto no_vl = zen4();
    no_vl.avx512vl = false;
    auto no_vpclmul = zen4();
    no_vpclmul.vpclmul = false;
    auto skylake_server = intel(0x55);  // AVX-512 without VPCLMULQDQ
    skylake_server.vpclmul = false;
    auto no_pclmul = without_avx512(zen4());
    no_pclmul.pclmul = false;
    auto no_ssse3 = zen4();
    no_ssse3.ssse3 = false;
    auto amd_with_intel_model = zen4();  // the model list is Intel's alone
    amd_with_intel_model.family = 6;
    amd_with_intel_model.model = 0x7E;

    struct cpu_case {
        const char* cpu;
        x86_features features;
        x86_kernel chosen;
    };
    const cpu_case cases[] = {
        {"AMD Zen 4", zen4(), x86_kernel::avx512},
        {"AMD Zen 3: VPCLMULQDQ, no AVX-512", without_avx512(zen4()), x86_kernel::vpclmul},
        {"Ice Lake server 0x6A", intel(0x6A), x86_kernel::avx512},
        {"Ice Lake server 0x6C", intel(0x6C), x86_kernel::avx512},
        {"Sapphire Rapids 0x8F", intel(0x8F), x86_kernel::avx512},
        {"Ice Lake client 0x7D", intel(0x7D), x86_kernel::vpclmul},
        {"Ice Lake client 0x7E", intel(0x7E), x86_kernel::vpclmul},
        {"Tiger Lake 0x8C", intel(0x8C), x86_kernel::vpclmul},
        {"Tiger Lake 0x8D", intel(0x8D), x86_kernel::vpclmul},
        {"Rocket Lake 0xA7", intel(0xA7), x86_kernel::vpclmul},
        {"Cannon Lake 0x66", intel(0x66), x86_kernel::vpclmul},
        {"Alder Lake, AVX-512 fused off", without_avx512(intel(0x97)), x86_kernel::vpclmul},
        {"Skylake server: AVX-512, no VPCLMULQDQ", skylake_server, x86_kernel::pclmul},
        {"AMD with an Intel clock-lowering model number", amd_with_intel_model, x86_kernel::avx512},
        {"no ZMM state in XCR0", no_zmm_state, x86_kernel::vpclmul},
        {"no mask register state in XCR0", no_opmask_state, x86_kernel::vpclmul},
        {"no ZMM16-31 state in XCR0", no_high_zmm_state, x86_kernel::vpclmul},
        {"no YMM state in XCR0", no_ymm_state, x86_kernel::pclmul},
        {"XGETBV not enabled", no_xgetbv, x86_kernel::pclmul},
        {"no AVX512BW", no_bw, x86_kernel::vpclmul},
        {"no AVX512VL", no_vl, x86_kernel::vpclmul},
        {"no VPCLMULQDQ", no_vpclmul, x86_kernel::pclmul},
        {"no PCLMULQDQ", no_pclmul, x86_kernel::portable},
        {"no SSSE3", no_ssse3, x86_kernel::portable},
        {"nothing", x86_features{}, x86_kernel::portable},
    };
    for (const auto& c : cases)
        EXPECT_EQ(crc24::x86_choice(c.features), c.chosen) << c.cpu;
}

// Forcing the 512-bit kernel on a CPU that lowers its clock for it still runs it; where
// the OS does not save its registers, it does not run.
TEST(X86Choice, RunsIsApartFromChosen)
{
    EXPECT_TRUE(crc24::x86_runs(x86_kernel::avx512, intel(0x7E)));
    auto no_zmm_state = intel(0x6A);
    no_zmm_state.xcr0 = sse_avx;
    EXPECT_FALSE(crc24::x86_runs(x86_kernel::avx512, no_zmm_state));
    EXPECT_TRUE(crc24::x86_runs(x86_kernel::vpclmul, no_zmm_state));
    EXPECT_TRUE(crc24::x86_runs(x86_kernel::portable, x86_features{}));
}

}  // namespace
