#include "crc24/crc24.h"
#include "crc24/kernels.h"

#include <cerrno>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "reference.h"
#include "temp_dir.h"

namespace {

crcword file_value(const temp_dir& dir, const std::string& bytes)
{
    const auto file = dir.write("data.bin", bytes);
    const crc24 sum(file.string().c_str());
    EXPECT_EQ(sum.valid(), 1);
    return sum.value();
}

struct value_case {
    const char* label;
    std::string bytes;
    crcword value;       // what the command reports: bytes followed by 0xFF
    crcword near_value;  // the plain CRC-24 of the bytes
};

const value_case value_cases[] = {
    {"empty", "", 12381419, 11994318},         {"abc", "abc", 1077960, 12196987},
    {"digits", "123456789", 9968170, 2215682}, {"one 0x00", std::string(1, '\0'), 2582776, 6384083},
    {"one 0xFF", "\xFF", 16372004, 12381419},  {"three 0xFF", "\xFF\xFF\xFF", 4263031, 13113324},
    {"one 0x1A", "\x1A", 10703538, 9401198},   {"a CR LF", "a\r\n", 8920431, 10846116},
    {"a LF", "a\n", 14962347, 1435951},
};

TEST(Engine, FileValuesAndNearValues)
{
    temp_dir dir;
    for (const auto& c : value_cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(file_value(dir, c.bytes), c.value);
        const std::vector<byte> data(c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(crc24_block(init, data.data(), data.size()), c.near_value);
        EXPECT_EQ(reference(init, data), c.near_value);
    }
}

TEST(Engine, TableEntries)
{
    crc24::mk_crctbl(poly);
    const std::pair<byte, crcword> entries[] = {
        {0, 0x000000}, {1, 0x864CFB}, {2, 0x8AD50D}, {3, 0x0C99F6}, {128, 0x3347A4}, {255, 0xDD8538},
    };
    for (auto [index, entry] : entries)
        EXPECT_EQ(crc24::crcupdate(index, 0), entry) << "entry " << int{index};
}

TEST(Engine, TableStepAgreesWithBitSerialStep)
{
    crc24::mk_crctbl(poly);
    std::vector<crcword> registers = {0, 1, 0x7FFFFF, 0x800000, 0xFFFFFF, init};
    std::mt19937 gen(7);
    for (int i = 0; i < 2000; ++i)
        registers.push_back(gen() & 0xFFFFFF);
    for (crcword accum : registers)
        for (int b = 0; b < 256; ++b)
            ASSERT_EQ(crc24::crcupdate(static_cast<byte>(b), accum),
                      crc24::crchware(static_cast<byte>(b), poly, accum))
                << "register " << accum << " byte " << b;
}

TEST(Engine, BlockFunctionAgreesWithReferenceAndSplits)
{
    const auto data = random_bytes(70000, 1);
    for (std::size_t len : {0u, 1u, 7u, 63u, 64u, 65u, 4095u, 65537u, 70000u}) {
        const std::vector<byte> part(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(len));
        const crcword whole = crc24_block(init, part.data(), len);
        ASSERT_EQ(whole, reference(init, part)) << "length " << len;
        const std::size_t cut = len / 3;
        EXPECT_EQ(crc24_block(crc24_block(init, part.data(), cut), part.data() + cut, len - cut), whole)
            << "length " << len;
    }
}

TEST(Engine, FilesAcrossTheReadBufferSize)
{
    temp_dir dir;
    constexpr std::size_t block = crc24_kernels::read_block;
    const auto data = random_bytes(3 * block + 5, 2);
    for (std::size_t len : {block - 1, block, block + 1, 3 * block + 5}) {
        const std::vector<byte> part(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(len));
        std::vector<byte> with_ff = part;
        with_ff.push_back(0xFF);
        EXPECT_EQ(file_value(dir, std::string(part.begin(), part.end())), reference(init, with_ff))
            << "length " << len;
    }
}

TEST(Engine, SameFileTwiceGivesSameValue)
{
    temp_dir dir;
    const auto other = dir.write("other", "something else");
    EXPECT_EQ(file_value(dir, "abc"), 1077960u);
    const crc24 between(other.string().c_str());
    EXPECT_EQ(file_value(dir, "abc"), 1077960u);
}

TEST(Engine, UnreadableFileIsNotValid)
{
    temp_dir dir;
    errno = 0;
    const crc24 missing((dir.path() / "missing").string().c_str());
    EXPECT_EQ(errno, 23);
    EXPECT_EQ(missing.valid(), 0);
    EXPECT_EQ(missing.value(), init);

    errno = 0;
    const crc24 directory(dir.path().string().c_str());
    EXPECT_EQ(errno, 24);
    EXPECT_EQ(directory.valid(), 0);
    EXPECT_EQ(directory.value(), init);
}

}  // namespace
