#include "driver/settings.h"

#include <gtest/gtest.h>

namespace driver {
namespace {

TEST(ThreadSetting, ValuesOfTheVariable)

{
    struct setting_case {
        const char* value;
        std::optional<unsigned> threads;
        bool refused;
        const char* quoted = nullptr;  // the value as the message quotes it, where that differs
    };
    const setting_case cases[] = {
        {nullptr, std::nullopt, false},  // unset
        {"", std::nullopt, false},       // empty counts as unset
        {"1", 1, false},
        {"8", 8, false},
        {"1024", 1024, false},
        {"0016", 16, false},  // decimal, however many leading zeros
        {"0", std::nullopt, true},
        {"1025", std::nullopt, true},
        {"-1", std::nullopt, true},
        {"+4", std::nullopt, true},
        {"x", std::nullopt, true},
        {"4x", std::nullopt, true},
        {" 4", std::nullopt, true, "\\\\x204"},
        {"4 ", std::nullopt, true},
        {"0x10", std::nullopt, true},
        {"4.0", std::nullopt, true},
        {"4294967297", std::nullopt, true},  // 2^32 + 1, which a 32-bit count would wrap to 1
        {"99999999999999999999999", std::nullopt, true},
        {"4\n", std::nullopt, true, "\\4\\x0a"},  // escaped, as names are
        {" 4\x1b[2J", std::nullopt, true, "\\\\x204\\x1b[2J"},
    };
    for (const auto& c : cases) {
        const char* shown = c.value ? c.value : "(unset)";
        const thread_setting setting = parse_thread_setting(c.value);
        EXPECT_EQ(setting.threads, c.threads) << shown;
        EXPECT_EQ(!setting.error.empty(), c.refused) << shown;
        if (c.refused) {
            EXPECT_NE(setting.error.find("CRC24_THREADS"), std::string::npos) << setting.error;
            EXPECT_NE(setting.error.find("1 to 1024"), std::string::npos) << setting.error;
            EXPECT_NE(setting.error.find(std::string("'") + (c.quoted ? c.quoted : c.value) + "'"),
                      std::string::npos)
                << setting.error;
        }
    }
}

// One thread a CPU from three CPUs on, but no more than help; below that, one thread.
TEST(ThreadSetting, DefaultFollowsTheUsableCpusUpToTheCap)
{
    const std::pair<unsigned, unsigned> cases[] = {{0, 1},   {1, 1},   {2, 1},   {3, 3},
                                                   {15, 15}, {16, 16}, {64, 16}, {1024, 16}};
    for (auto [cpus, threads] : cases)
        EXPECT_EQ(default_threads(cpus), threads) << cpus << " CPUs";
}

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

int ring_probes = 0;
std::string ring_here()
{
    ++ring_probes;
    return "";
}
std::string no_ring_here()
{
    ++ring_probes;
    return "Operation not permitted";
}

TEST(IoSetting, ValuesOfTheVariable)
{
    struct setting_case {
        const char* value;
        bool ring_available;
        io_path path;
        std::string error;
        bool probes;  // whether the value needs to know if the ring can be used
    };
    const std::string unknown = "CRC24_IO must be threads, uring or best, not ";
    const std::string refused =
        "CRC24_IO=uring, but io_uring is not available here (Operation not permitted)";
    const setting_case cases[] = {
        // Unset: the best, the ring for files on disk, tried only when one is found.
        {nullptr, true, io_path::ring_for_disk, "", false},
        {nullptr, false, io_path::ring_for_disk, "", false},
        {"", true, io_path::ring_for_disk, "", false},  // empty counts as unset
        {"best", true, io_path::ring_for_disk, "", false},
        {"best", false, io_path::ring_for_disk, "", false},  // quietly the threads, once tried
        {"threads", true, io_path::threads, "", false},
        {"threads", false, io_path::threads, "", false},
        {"uring", true, io_path::ring, "", true},
        {"uring", false, io_path::threads, refused, true},
        {"Uring", true, io_path::threads, unknown + "'Uring'", false},
        {"uring ", true, io_path::threads, unknown + "'uring '", false},
        {"io_uring", true, io_path::threads, unknown + "'io_uring'", false},
        {"x\x1b[2J\n", true, io_path::threads, unknown + "'\\x\\x1b[2J\\x0a'",
         false},  // escaped, as names are
    };
    for (const auto& c : cases) {
        const char* shown = c.value ? c.value : "(unset)";
        ring_probes = 0;
        const io_setting setting = parse_io_setting(c.value, c.ring_available ? ring_here : no_ring_here);
        EXPECT_EQ(setting.path, c.path) << shown;
        EXPECT_EQ(setting.error, c.error) << shown;
        EXPECT_EQ(ring_probes, c.probes ? 1 : 0) << shown;
    }
}

}  // namespace
}  // namespace driver
