// One suite for every kernel: each must agree with the bit-serial step.
#include "built_kernels.h"
#include "crc24/kernels.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "known_values.h"
#include "reader/read_file.h"
#include "reference.h"

namespace {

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

// The known registers, from RFC 4880's start and from the others.
TEST_P(Kernel, KnownRegisters)
{
    for (const auto& known : known_values)
        EXPECT_EQ(run(init, reinterpret_cast<const byte*>(known.bytes), known.length), known.crc)
            << known.label;
    for (const auto& known : known_starts)
        EXPECT_EQ(run(known.start, reinterpret_cast<const byte*>(known.bytes), known.length), known.crc)
            << known.label;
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

// The best kernel that runs here is the last usable one of the table, or the 256-bit one
// where the CPU lowers its clock for the 512-bit one.
TEST(KernelChoice, BlocksRunTheBestUsableKernel)
{
    const auto table = crc24::all();
    const auto last = std::find_if(table.rbegin(), table.rend(), [](const kernel& k) { return k.usable; });
    const auto best =
        std::find_if(table.begin(), table.end(), [](const kernel& k) { return k.run == crc24::best(); });
    ASSERT_NE(best, table.end());
    EXPECT_TRUE(best->usable) << best->name;
    if (best->run != last->run) {
        EXPECT_EQ(std::string(best->name) + " " + last->name, "vpclmul avx512");
    }
}

}  // namespace
