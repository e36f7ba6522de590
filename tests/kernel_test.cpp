// One suite for every kernel: each must agree with the bit-serial step.
#include "built_kernels.h"
#include "crc24/kernels.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "reader/read_file.h"
#include "reference.h"

namespace {

using crc24::crc24_block;
using reader::read_block;

using crc24::kernel;

class Kernel : public ::testing::TestWithParam<kernel> {
protected:
    void SetUp() override
    {
        if (!GetParam().usable)
            GTEST_SKIP() << GetParam().name << " needs " << GetParam().needs << ", which this machine lacks";
    }
    crcword run(crcword accum, const byte* data, std::size_t len) const
    {
        return GetParam().run(accum, data, len);
    }
};

TEST_P(Kernel, CheckValue)
{
    const std::string digits = "123456789";
    EXPECT_EQ(run(init, reinterpret_cast<const byte*>(digits.data()), digits.size()), 0x21CF02u);
    EXPECT_EQ(run(init, nullptr, 0), init);
}

// Every length at every start alignment covers each kernel's lane loads,
// strides, fold-downs and tails, whole or in part.
TEST_P(Kernel, EveryLengthAtEveryAlignment)
{
    constexpr std::size_t max_length = 1100, alignments = 64;
    const auto pattern = random_bytes(max_length, 3);
    std::vector<crcword> expected(max_length + 1, init);
    for (std::size_t n = 1; n <= max_length; ++n)
        expected[n] = reference(expected[n - 1], &pattern[n - 1], 1);

    std::vector<byte> buffer(max_length + alignments + 64);
    byte* const base = buffer.data() + (64 - reinterpret_cast<std::uintptr_t>(buffer.data()) % 64);
    for (std::size_t align = 0; align < alignments; ++align) {
        std::copy(pattern.begin(), pattern.end(), base + align);
        for (std::size_t n = 0; n <= max_length; ++n)
            ASSERT_EQ(run(init, base + align, n), expected[n]) << "length " << n << " at alignment " << align;
    }
}

TEST_P(Kernel, EverySplitOfOneBuffer)
{
    const auto data = random_bytes(2048, 4);
    const crcword whole = reference(init, data.data(), data.size());
    for (std::size_t cut = 0; cut <= data.size(); ++cut)
        ASSERT_EQ(run(run(init, data.data(), cut), data.data() + cut, data.size() - cut), whole)
            << "cut at " << cut;
}

// Large buffers, from several start registers, with lengths around the read block.
TEST_P(Kernel, LargeRandomBuffers)
{
    constexpr std::size_t block = read_block;
    const auto data = random_bytes(5 * 1024 * 1024 + 77, 5);
    const std::pair<crcword, std::size_t> cases[] = {
        {init, block - 1},    {init, block},           {init, block + 1},
        {0, 2 * block + 255}, {0xFFFFFF, 1024 * 1024}, {0x123456, 3 * 1024 * 1024 + 31},
        {init, data.size()},
    };
    for (auto [accum, len] : cases)
        EXPECT_EQ(run(accum, data.data(), len), reference(accum, data.data(), len))
            << "length " << len << " from register " << accum;
}

INSTANTIATE_TEST_SUITE_P(All, Kernel, ::testing::ValuesIn(built_kernels()),
                         [](const ::testing::TestParamInfo<kernel>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

namespace {

// Every check goes through crc24_block, so a forced kernel must be the one it runs.
TEST(KernelChoice, BlocksRunTheForcedKernel)
{
    const auto data = random_bytes(1000, 6);
    const crcword expected = reference(init, data.data(), data.size());
    EXPECT_EQ(crc24_block(init, data.data(), data.size()), expected);

    static int calls;
    calls = 0;
    const crc24::kernel_function before = crc24::force([](crcword accum, const byte* data, std::size_t len) {
        ++calls;
        return crc24::portable(accum, data, len);
    });
    EXPECT_EQ(crc24_block(init, data.data(), data.size()), expected);
    EXPECT_EQ(calls, 1);

    // Put back, so that the tests after it in this process run the kernel chosen before.
    crc24::force(before);
    EXPECT_EQ(crc24_block(init, data.data(), data.size()), expected);
    EXPECT_EQ(calls, 1);
}

// The name of the kernel that crc24_block runs now; null for one of no name.
const char* chosen_kernel()
{
    const crc24::kernel_function chosen = crc24::force(crc24::portable);
    crc24::force(chosen);
    const auto named = std::ranges::find(crc24::all(), chosen, &kernel::run);
    return named == crc24::all().end() ? nullptr : named->name;
}

// Unless one is forced, the best kernel that runs here: the last usable one of the table.
// Also after the test above, in the same process, which forces its own and then puts back
// the one it found.
TEST(KernelChoice, BlocksRunTheBestUsableKernel)
{
    const auto table = crc24::all();
    const auto best = std::find_if(table.rbegin(), table.rend(), [](const kernel& k) { return k.usable; });
    EXPECT_STREQ(chosen_kernel(), best->name);
}

}  // namespace
