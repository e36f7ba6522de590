// The checksum's pure functions: the table that the program runs, the byte steps,
// the best kernel and the shift, against the separate bit-serial reference.
#include "crc24/checksum.h"
#include "crc24/kernels.h"

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "known_values.h"
#include "reference.h"

namespace {

using crc24::crc24_shift;
using crc24::crchware;
using crc24::crctable;
using crc24::crcupdate;

// Entries of the CRC-24 table as RFC 4880's generator gives them.
TEST(Checksum, TableEntries)
{
    const std::pair<byte, crcword> entries[] = {
        {0, 0x000000}, {1, 0x864CFB}, {2, 0x8AD50D}, {3, 0x0C99F6}, {128, 0x3347A4}, {255, 0xDD8538},
    };
    for (auto [index, entry] : entries) {
        EXPECT_EQ(crctable.entry[index], entry) << "entry " << int{index};
        EXPECT_EQ(crcupdate(index, 0), entry) << "entry " << int{index};
    }
}

TEST(Checksum, EveryTableEntryIsTheBitSerialStepOfItsByte)
{
    for (int b = 0; b < 256; ++b) {
        const byte one = static_cast<byte>(b);
        ASSERT_EQ(crctable.entry[b], reference(0, &one, 1)) << "entry " << b;
        ASSERT_EQ(crchware(one, poly, 0), crctable.entry[b]) << "entry " << b;
    }
}

TEST(Checksum, ByteStepsAgreeWithTheReference)
{
    std::vector<crcword> registers = {0, 1, 0x7FFFFF, 0x800000, 0xFFFFFF, init};
    std::mt19937 gen(7);
    for (int i = 0; i < 2000; ++i)
        registers.push_back(gen() & 0xFFFFFF);
    for (crcword accum : registers)
        for (int b = 0; b < 256; ++b) {
            const byte one = static_cast<byte>(b);
            const crcword expected = reference(accum, &one, 1);
            ASSERT_EQ(crcupdate(one, accum), expected) << "register " << accum << " byte " << b;
            ASSERT_EQ(crchware(one, poly, accum), expected) << "register " << accum << " byte " << b;
        }
}

// The known values as the reference works them out, and as the best kernel and the byte
// step give them.
TEST(Checksum, KnownValues)
{
    for (const auto& known : known_values) {
        SCOPED_TRACE(known.label);
        const std::vector<byte> data(known.bytes, known.bytes + known.length);
        EXPECT_EQ(reference(init, data), known.crc);
        EXPECT_EQ(reference(known.crc, {0xFF}), known.value);
        EXPECT_EQ(crc24::best()(init, data.data(), data.size()), known.crc);
        EXPECT_EQ(crcupdate(0xFF, crc24::best()(init, data.data(), data.size())), known.value);
    }
    for (const auto& known : known_starts) {
        SCOPED_TRACE(known.label);
        const std::vector<byte> data(known.bytes, known.bytes + known.length);
        EXPECT_EQ(reference(known.start, data), known.crc);
        EXPECT_EQ(crc24::best()(known.start, data.data(), data.size()), known.crc);
    }
}

TEST(Checksum, BestKernelAgreesWithReferenceAndSplits)
{
    const auto data = random_bytes(70000, 1);
    for (std::size_t len : {0u, 1u, 7u, 63u, 64u, 65u, 4095u, 65537u, 70000u}) {
        const std::vector<byte> part(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(len));
        const crcword whole = crc24::best()(init, part.data(), len);
        ASSERT_EQ(whole, reference(init, part)) << "length " << len;
        const std::size_t cut = len / 3;
        EXPECT_EQ(crc24::best()(crc24::best()(init, part.data(), cut), part.data() + cut, len - cut), whole)
            << "length " << len;
    }
}

TEST(Checksum, ShiftEqualsRunningZeroBytes)
{
    const crcword registers[] = {0, 1, 0x800000, 0xFFFFFF, init};
    for (std::uint64_t n : {0u, 1u, 2u, 3u, 7u, 8u, 255u, 256u, 1000u, 4096u, 65537u}) {
        const std::vector<byte> zeros(n, 0);
        for (crcword r : registers)
            EXPECT_EQ(crc24_shift(r, n), reference(r, zeros)) << n << " zero bytes after register " << r;
    }
}

// The known register of the check digits then more zeros than a 32-bit length counts.
TEST(Checksum, KnownRegisterPastAnyBuffer)
{
    const std::string_view digits = KNOWN_CHECK_DIGITS;
    const crcword crc_digits = reference(init, reinterpret_cast<const byte*>(digits.data()), digits.size());
    EXPECT_EQ(after_zeros(crc_digits, known_digits_then_zeros.zeros), known_digits_then_zeros.crc);
    EXPECT_EQ(crc24_shift(crc_digits, known_digits_then_zeros.zeros), known_digits_then_zeros.crc);
}

}  // namespace
