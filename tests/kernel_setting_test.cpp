#include "driver/kernel_setting.h"

#include <gtest/gtest.h>

namespace {

using crc24::kernel;

// A build whose widest kernel this CPU lacks; pmull is not built in.
const kernel built[] = {
    {"portable", crc24::portable, true, "nothing", "every CPU"},
    {"pclmul", crc24::portable, true, "PCLMULQDQ and SSSE3", "x86-64 CPUs"},
    {"vpclmul", crc24::portable, false, "AVX2 and VPCLMULQDQ", "x86-64 CPUs"},
    {"pmull", nullptr, false, "PMULL", "64-bit ARM CPUs"},
};

TEST(KernelSetting, ValuesOfTheVariable)
{
    struct setting_case {
        const char* value;
        const kernel* chosen;
        std::string error;
    };
    const std::string unknown = "CRC24_KERNEL must be portable, pclmul, vpclmul, pmull or best, not ";
    const setting_case cases[] = {
        {nullptr, nullptr, ""},  // unset: the best
        {"", nullptr, ""},       // empty counts as unset
        {"best", nullptr, ""},
        {"pclmul", &built[1], ""},
        {"portable", &built[0], ""},
        {"vpclmul", nullptr, "CRC24_KERNEL=vpclmul needs AVX2 and VPCLMULQDQ, which this CPU lacks"},
        {"pmull", nullptr, "CRC24_KERNEL=pmull is only in builds for 64-bit ARM CPUs"},
        {"fastest", nullptr, unknown + "'fastest'"},
        {"Portable", nullptr, unknown + "'Portable'"},
        {"portable ", nullptr, unknown + "'portable '"},
        {"best,portable", nullptr, unknown + "'best,portable'"},
        {"x\x1b[2J\n", nullptr, unknown + "'\\x\\x1b[2J\\x0a'"},  // escaped, as names are
    };
    for (const auto& c : cases) {
        const char* shown = c.value ? c.value : "(unset)";
        const kernel_setting setting = parse_kernel_setting(c.value, built);
        EXPECT_EQ(setting.kernel, c.chosen) << shown;
        EXPECT_EQ(setting.error, c.error) << shown;
    }
}

}  // namespace
