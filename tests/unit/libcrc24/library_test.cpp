// libcrc24 through its C interface, once for each kernel: the kernel is chosen at a process's
// first call, so each test sets CRC24_KERNEL before that call, and ctest runs each test in a
// process of its own.
#include "crc24.h"

#include <cstdlib>
#include <latch>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "built_kernels.h"
#include "known_values.h"
#include "reference.h"

namespace {

bool chosen_in_this_process = false;

// Sets CRC24_KERNEL and makes the process's first call, which reads it; nothing once an
// earlier test of this process has made that call.
std::optional<std::string> kernel_chosen_for(const char* value)
{
    if (chosen_in_this_process)
        return std::nullopt;
#ifdef _WIN32
    _putenv_s("CRC24_KERNEL", value);
#else
    setenv("CRC24_KERNEL", value, 1);
#endif
    chosen_in_this_process = true;
    return crc24_kernel();
}

class LibraryKernel : public ::testing::TestWithParam<crc24::kernel> {
protected:
    void SetUp() override
    {
        const char* name = GetParam().name;
        if (!GetParam().usable)
            GTEST_SKIP() << name << " needs " << GetParam().needs << ", which this machine lacks";
        if (const auto chosen = kernel_chosen_for(name))
            ASSERT_EQ(*chosen, name) << "CRC24_KERNEL=" << name << " was not taken";
        else if (crc24_kernel() != std::string_view(name))
            GTEST_SKIP() << "this process runs " << crc24_kernel()
                         << "; run one test a process, as ctest does";
    }
};

TEST_P(LibraryKernel, EveryLengthFromEveryKindOfStart)
{
    constexpr std::size_t max_length = 1100;
    const auto data = random_bytes(max_length + 16, 5);
    for (const crcword start : {init, crcword{0}, crcword{0x123456}})
        for (std::size_t offset : {0, 1, 15}) {
            crcword expected = start;
            for (std::size_t n = 0; n <= max_length; ++n) {
                ASSERT_EQ(crc24_update(start, data.data() + offset, n), expected)
                    << "length " << n << " at offset " << offset << " from " << start;
                expected = reference(expected, &data[offset + n], 1);
            }
        }
}

TEST_P(LibraryKernel, PiecesJoinAsTheWhole)
{
    const auto data = random_bytes(5000, 6);
    const crcword whole = reference(init, data);
    for (std::size_t first : {0, 1, 63, 64, 65, 4096, 5000}) {
        const crcword after_first = crc24_rfc4880(data.data(), first);
        const crcword rest = crc24_rfc4880(data.data() + first, data.size() - first);
        EXPECT_EQ(crc24_update(after_first, data.data() + first, data.size() - first), whole) << first;
        EXPECT_EQ(crc24_combine(after_first, rest, data.size() - first), whole) << first;
    }
}

TEST_P(LibraryKernel, OnlyTheRegistersLow24BitsCount)
{
    const auto data = random_bytes(100, 7);
    for (const crcword high : {0x01000000u, 0xFF000000u})
        for (std::size_t len : {0, 1, 100}) {
            EXPECT_EQ(crc24_update(high | init, data.data(), len), reference(init, data.data(), len)) << len;
            EXPECT_EQ(crc24_combine(high | init, high | init, len), crc24_combine(init, init, len)) << len;
        }
    EXPECT_EQ(crc24_file_value(0xFF000000u | init), crc24_file_value(init));
}

TEST_P(LibraryKernel, NoDataLeavesTheRegister)
{
    EXPECT_EQ(crc24_update(0x123456, nullptr, 0), 0x123456u);
    EXPECT_EQ(crc24_rfc4880(nullptr, 0), init);
}

INSTANTIATE_TEST_SUITE_P(EveryKernel, LibraryKernel,
                         ::testing::ValuesIn(crc24::all().begin(), crc24::all().end()),
                         [](const auto& info) { return std::string(info.param.name); });

// Tests that take whichever kernel the environment gives, and so may make the first call.
class Library : public ::testing::Test {
protected:
    void SetUp() override { chosen_in_this_process = true; }
};

// The command's value of a file, its register then 0xFF, as the reference writes it.
TEST_F(Library, FileValueIsTheCommands)
{
    for (const auto& known : known_values) {
        const std::string_view bytes(known.bytes, known.length);
        const crcword crc = crc24_rfc4880(bytes.data(), bytes.size());
        EXPECT_EQ(std::to_string(crc24_file_value(crc)), reference_value(bytes)) << known.label;
    }
}

// Joined with a part of 2^33 bytes and more, which no size_t of a 32-bit build can hold.
TEST_F(Library, CombineOverLengthsPastAnyBuffer)
{
    const std::string_view head = "123456789";
    const crcword crc_head = crc24_rfc4880(head.data(), head.size());
    for (const std::uint64_t zeros :
         {std::uint64_t{1} << 32, std::uint64_t{1} << 33, (std::uint64_t{1} << 40) + 3}) {
        const crcword crc_zeros = after_zeros(init, zeros);
        EXPECT_EQ(crc24_combine(crc_head, crc_zeros, zeros), after_zeros(crc_head, zeros)) << zeros;
    }
}

// A name that this build lacks, that this CPU cannot run or that names no kernel gives the
// best kernel, which the command takes when unset.
class LibraryFallback : public ::testing::TestWithParam<std::string> {};

TEST_P(LibraryFallback, GivesTheBestKernel)
{
    const auto chosen = kernel_chosen_for(GetParam().c_str());
    if (!chosen)
        GTEST_SKIP()
            << "an earlier test of this process chose the kernel; run one test a process, as ctest does";
    const auto row = std::ranges::find(crc24::all(), *chosen, &crc24::kernel::name);
    ASSERT_NE(row, crc24::all().end()) << *chosen;
    EXPECT_EQ(row->run, crc24::best()) << *chosen;
}

std::vector<std::string> fallback_values()
{
    std::vector<std::string> values = {"", "best", "no-such-kernel", "PORTABLE"};
    for (const auto& k : crc24::all())
        if (!k.usable)
            values.emplace_back(k.name);
    return values;
}

INSTANTIATE_TEST_SUITE_P(Values, LibraryFallback, ::testing::ValuesIn(fallback_values()),
                         [](const auto& info) {
                             std::string name = info.param.empty() ? "empty" : info.param;
                             std::ranges::replace(name, '-', '_');
                             return name;
                         });

// Threads that make the first calls at once all get one kernel and the right values.
TEST_F(Library, FirstCallsFromManyThreadsAgree)
{
    constexpr int thread_count = 16;
    const auto data = random_bytes(4096, 8);
    const crcword expected = reference(init, data);
    std::latch start(thread_count);
    std::vector<std::string> kernels(thread_count);
    std::vector<crcword> values(thread_count);
    std::vector<std::thread> threads;
    for (int i = 0; i < thread_count; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            values[i] = crc24_rfc4880(data.data(), data.size());
            kernels[i] = crc24_kernel();
        });
    for (auto& t : threads)
        t.join();
    for (int i = 0; i < thread_count; ++i) {
        EXPECT_EQ(values[i], expected) << "thread " << i;
        EXPECT_EQ(kernels[i], kernels[0]) << "thread " << i;
    }
}

}  // namespace
