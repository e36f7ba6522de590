/*
 * Checks reading small files through io_uring, where a value counts just when the read is beyond
 * doubt. The first test feeds made-up reports to the rule that decides this, and needs no ring.
 * The second runs real files through a ring, twice, and is skipped where the system offers none.
 * Files are looked up first and read later, so a change in between has to leave the value empty.
 */
#include "reader/small_files.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "read_values.h"
#include "reference.h"
#include "temp_dir.h"

namespace {

using platform::file_version;
using platform::small_read_report;

TEST(SmallFiles, OnlyACleanRingReadGivesAValue)
{
    // The versions differ from this one in single respects: touched in the last two fields,
    // other_file in the second, other_device in the first. The size of 100 is the same in all
    // four, so size alone cannot tell them apart.
    const file_version before{1, 2, 100, 3, 4};
    const file_version touched{1, 2, 100, 5, 6};
    const file_version other_file{1, 9, 100, 3, 4};
    const file_version other_device{7, 2, 100, 3, 4};
    struct read_case {
        const char* what;
        small_read_report report;
        bool clean;
    };
    // Each report holds the open's result, the read's result and the version seen. A read has to
    // give exactly the 100 bytes looked up: 99 means the file shrank or the read fell short, 101
    // that it grew.
    const read_case cases[] = {
        {"clean read", {0, 100, before}, true},
        {"short read", {0, 99, before}, false},
        {"the byte past the size came", {0, 101, before}, false},
        {"nothing read", {0, 0, before}, false},
        {"open failed", {-ENOENT, -ECANCELED, std::nullopt}, false},
        {"no descriptors", {-EMFILE, -ECANCELED, std::nullopt}, false},
        {"no memory", {-ENOMEM, -ECANCELED, std::nullopt}, false},
        {"read failed", {0, -EIO, std::nullopt}, false},
        {"read out of memory", {0, -ENOMEM, std::nullopt}, false},
        {"read cancelled", {0, -ECANCELED, std::nullopt}, false},
        {"never reported", {-ECANCELED, -ECANCELED, std::nullopt}, false},
        {"written while read", {0, 100, touched}, false},
        {"the file opened is not the one looked up", {0, 100, other_file}, false},
        {"the same number on another device", {0, 100, other_device}, false},
        {"what was opened is no regular file", {0, 100, std::nullopt}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reader::clean_ring_read(c.report, before), c.clean) << c.what;
}

// Through the ring where this system has one: the files it reads cleanly get the value of
// their bytes, and the others none, for the thread path to read.
TEST(SmallFiles, RingGivesValuesOfCleanReadsOnly)
{
    const auto ring = platform::make_small_reads();
    if (!ring)
        GTEST_SKIP() << "no io_uring here: " << platform::small_reads_unavailable();
    temp_dir dir;
    platform::device_facts devices;
    const auto data = random_bytes(platform::small_reads::room, 5);
    std::vector<std::string> names;
    std::vector<std::vector<byte>> contents;
    // The largest size stays one below the room, which leaves space for the one byte more that
    // would betray a file that grew.
    for (const std::size_t size : {std::size_t{1}, std::size_t{100}, platform::small_reads::room - 1}) {
        contents.emplace_back(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(size));
        const std::string bytes(contents.back().begin(), contents.back().end());
        names.push_back(dir.write(std::to_string(size) + ".bin", bytes).string());
        settle(names.back());
    }
    std::vector<reader::small_file> files;
    // Runs after names is complete, since a growing vector may move its strings and leave earlier
    // c_str pointers dangling.
    for (const auto& name : names)
        files.push_back({name.c_str(), *platform::regular_file_facts(name.c_str(), devices)->version});
    // One that is gone by the read, and one that grew after its look-up.
    const std::string gone = dir.write("gone", "abc").string();
    files.push_back({gone.c_str(), *platform::regular_file_facts(gone.c_str(), devices)->version});
    std::filesystem::remove(gone);
    const std::string grown = dir.write("grown", "abc").string();
    files.push_back({grown.c_str(), *platform::regular_file_facts(grown.c_str(), devices)->version});
    // Grows from 3 bytes to 4 after its facts were taken, so the version in files no longer fits.
    dir.write("grown", "abcd");
    for (int round = 0; round < 2; ++round) {  // the ring's slots are used again
        // Made anew each round, so a value left from the first cannot hide a miss in the second.
        std::vector<std::optional<crcword>> values(files.size());
        reader::read_small_files(*ring, files, crc24::best(), values);
        for (std::size_t i = 0; i < contents.size(); ++i)
            EXPECT_EQ(values[i], reported(contents[i])) << names[i];
        // Indexes 0 to 2 are the three clean files, in the order they were added, so 3 and 4 are
        // these two.
        EXPECT_FALSE(values[3]) << "gone";
        EXPECT_FALSE(values[4]) << "grown";
    }
}

}  // namespace
