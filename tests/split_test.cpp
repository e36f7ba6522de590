// A large file read by several threads at once gives exactly what one reader gives.
#include "reader/crc24.h"
#include "threads/worker_pool.h"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "reference.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Four threads of a pool, lent to the reads.
class pool_helpers final : public helper_threads {
public:
    unsigned count() const override { return pool.limit(); }
    void lend(std::function<void()> task) override { pool.post(std::move(task)); }
    unsigned started() { return pool.started(); }

private:
    worker_pool pool{4};
};

// The value that the command reports for data: the data, then one 0xFF.
crcword reported(std::vector<byte> data)
{
    data.push_back(0xFF);
    return reference(init, data);
}

class SplitFile : public ::testing::Test {
protected:
    crc24 sum_of(const fs::path& file, read_progress* progress = nullptr)
    {
        return crc24(file.string().c_str(), progress, {&helpers, false, std::nullopt});
    }
    temp_dir dir;
    pool_helpers helpers;
};

// The split starts once a full first block leaves split_threshold bytes, and its chunks
// start there: every edge, and one byte either side of it.
TEST_F(SplitFile, ValuesAtTheThresholdAndAtChunkEdges)
{
    const std::uint64_t at_threshold = read_block + split_threshold;
    const std::uint64_t sizes[] = {
        at_threshold - 1,
        at_threshold,
        at_threshold + 1,
        at_threshold + split_chunk - 1,
        at_threshold + split_chunk,
        at_threshold + split_chunk + 1,
        at_threshold + 3 * split_chunk + 1,
    };
    const auto data = random_bytes(sizes[std::size(sizes) - 1], 5);
    // The bit-serial register runs on from one size to the next, so the data is stepped through once.
    crcword register_so_far = init;
    std::uint64_t stepped = 0;
    for (std::uint64_t size : sizes) {
        register_so_far = reference(register_so_far, data.data() + stepped, size - stepped);
        stepped = size;
        const auto file = dir.write(
            "split.bin", std::string(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(size)));
        const crc24 sum = sum_of(file);
        ASSERT_EQ(sum.valid(), 1) << size;
        EXPECT_EQ(sum.value(), reference(register_so_far, {0xFF})) << size << " bytes";
    }
}

// A file too small to split is read by the calling thread alone; the helpers start
// when a split begins.
TEST_F(SplitFile, HelpersStartOnlyWithASplit)
{
    const auto small = random_bytes(read_block + split_threshold - 1, 7);
    const crc24 small_sum = sum_of(dir.write("small.bin", std::string(small.begin(), small.end())));
    ASSERT_EQ(small_sum.valid(), 1);
    EXPECT_EQ(helpers.started(), 0u);
    const auto large = random_bytes(read_block + split_threshold, 8);
    const crc24 large_sum = sum_of(dir.write("large.bin", std::string(large.begin(), large.end())));
    ASSERT_EQ(large_sum.valid(), 1);
    EXPECT_GT(helpers.started(), 0u);
}

TEST_F(SplitFile, SparseFileOver4GiB)
{
    const std::uint64_t four_gib = std::uint64_t{1} << 32;
    const auto file = dir.write("sparse", "");
    fs::resize_file(file, four_gib);
    std::ofstream(file, std::ios::binary | std::ios::app) << "abc";
    const crc24 sum = sum_of(file);
    ASSERT_EQ(sum.valid(), 1);
    EXPECT_EQ(sum.value(), reference(after_zeros(init, four_gib), {'a', 'b', 'c', 0xFF}));
}

// Grows the file after the first block of a reading, once or in every reading.
class grow_after_first_block final : public read_progress {
public:
    grow_after_first_block(fs::path file, bool every_reading)
        : file(std::move(file)), every_reading(every_reading)
    {
    }
    void advanced(std::uint64_t done, std::uint64_t) override
    {
        if (done != read_block || (grown && !every_reading))
            return;
        grown = true;
        std::ofstream(file, std::ios::binary | std::ios::app) << "tail";
    }

private:
    const fs::path file;
    const bool every_reading;
    bool grown = false;
};

// A file that grows is read once more from the start, and a value is given only for
// the bytes of one version of it: never for the size it had before with what it grew by.
TEST_F(SplitFile, GrowingFileGetsTheValueOfAVersionOrError60)
{
    const auto data = random_bytes(read_block + split_threshold + 5, 6);
    std::vector<byte> grown = data;
    grown.insert(grown.end(), {'t', 'a', 'i', 'l'});
    for (const bool every_reading : {false, true}) {
        const auto file = dir.write("growing", std::string(data.begin(), data.end()));
        grow_after_first_block grow(file, every_reading);
        const file_checksum sum = read_file(file.string().c_str(), {&helpers, false, std::nullopt}, &grow);
        if (every_reading) {
            EXPECT_EQ(sum.code, 60);
            EXPECT_TRUE(sum.changed);
        } else {
            ASSERT_EQ(sum.code, 0);
            EXPECT_EQ(sum.value, reported(grown));
        }
    }
}

TEST_F(SplitFile, TruncatedWhileSplitGivesErrorOrAWholeVersion)
{
    const std::uint64_t before = std::uint64_t{2} << 30, after = 1 << 20;
    const auto file = dir.write("shrinking", "");
    fs::resize_file(file, before);
    std::thread cut([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        fs::resize_file(file, after);
    });
    errno = 0;
    const crc24 sum = sum_of(file);
    const int code = errno;
    cut.join();
    if (sum.valid()) {
        const crcword whole_before = reference(after_zeros(init, before), {0xFF});
        const crcword whole_after = reference(after_zeros(init, after), {0xFF});
        EXPECT_TRUE(sum.value() == whole_before || sum.value() == whole_after) << sum.value();
    } else {
        EXPECT_EQ(code, 60);
    }
}

}  // namespace
