// A large file read by several threads at once gives exactly what one reader gives.
#include "reader/read_file.h"
#include "threads/worker_pool.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "read_values.h"
#include "reference.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using reader::file_checksum;
using reader::read_block;
using reader::read_file;
using reader::read_progress;
using reader::split_chunk;
using reader::split_threshold;

// Four threads of a pool, lent to the reads.
class pool_helpers final : public reader::helper_threads {
public:
    unsigned count() const override { return pool.limit(); }
    void lend(std::function<void()> task) override { pool.post(std::move(task)); }
    unsigned started() { return pool.started(); }

private:
    threads::worker_pool pool{4};
};

class SplitFile : public ::testing::Test {
protected:
    file_checksum sum_of(const fs::path& file, read_progress* progress = nullptr)
    {
        return read_file(file.string().c_str(), {.helpers = &helpers}, progress);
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
        EXPECT_EQ(whole_value(sum_of(file)), reference(register_so_far, {0xFF})) << size << " bytes";
    }
}

// A file too small to split is read by the calling thread alone; the helpers start
// when a split begins.
TEST_F(SplitFile, HelpersStartOnlyWithASplit)
{
    const auto small = random_bytes(read_block + split_threshold - 1, 7);
    ASSERT_TRUE(whole_value(sum_of(dir.write("small.bin", std::string(small.begin(), small.end())))));
    EXPECT_EQ(helpers.started(), 0u);
    const auto large = random_bytes(read_block + split_threshold, 8);
    ASSERT_TRUE(whole_value(sum_of(dir.write("large.bin", std::string(large.begin(), large.end())))));
    EXPECT_GT(helpers.started(), 0u);
}

// The kernel that a run chose reads every byte, on the calling thread and on the
// helpers: none of them falls back to the kernel the CPU would give.
TEST_F(SplitFile, EveryByteRunsThroughTheKernelOfTheOptions)
{
    static std::atomic<std::uint64_t> bytes_seen;
    const crc24::kernel_function counting = [](crcword accum, const byte* data, std::size_t len) {
        bytes_seen += len;
        return crc24::portable(accum, data, len);
    };
    for (const std::uint64_t size : {std::uint64_t{1000}, read_block + split_threshold + 5}) {
        bytes_seen = 0;
        const auto data = random_bytes(size, 9);
        const auto file = dir.write("counted.bin", std::string(data.begin(), data.end()));
        settle(file);
        const file_checksum sum =
            read_file(file.string().c_str(), {.kernel = counting, .helpers = &helpers}, nullptr);
        ASSERT_EQ(sum.code, 0) << size;
        EXPECT_EQ(sum.value, reported(data)) << size;
        EXPECT_EQ(bytes_seen, size) << size;
    }
    EXPECT_GT(helpers.started(), 0u);
}

TEST_F(SplitFile, SparseFileOver4GiB)
{
    const std::uint64_t four_gib = std::uint64_t{1} << 32;
    const auto file = dir.write("sparse", "");
    fs::resize_file(file, four_gib);
    std::ofstream(file, std::ios::binary | std::ios::app) << "abc";
    EXPECT_EQ(whole_value(sum_of(file)), reference(after_zeros(init, four_gib), {'a', 'b', 'c', 0xFF}));
}

// Changes the file at the first report of a reading that `when` accepts: once, or in
// every reading.
class change_at_report final : public read_progress {
public:
    change_at_report(std::function<bool(std::uint64_t done)> when, std::function<void()> change,
                     bool every_reading)
        : when(std::move(when)), change(std::move(change)), every_reading(every_reading)
    {
    }
    void advanced(std::uint64_t done, std::uint64_t) override
    {
        if (!when(done) || (changed && !every_reading))
            return;
        changed = true;
        change();
    }

private:
    const std::function<bool(std::uint64_t)> when;
    const std::function<void()> change;
    const bool every_reading;
    bool changed = false;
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
        change_at_report grow([](std::uint64_t done) { return done == read_block; },
                              [&file] { std::ofstream(file, std::ios::binary | std::ios::app) << "tail"; },
                              every_reading);
        const file_checksum sum = sum_of(file, &grow);
        if (every_reading) {
            EXPECT_EQ(sum.code, 60);
            EXPECT_TRUE(sum.changed);
        } else {
            ASSERT_EQ(sum.code, 0);
            EXPECT_EQ(sum.value, reported(grown));
        }
    }
}

// A file cut while its chunks are read is read once more from the start, and gets the
// value of the cut version.
TEST_F(SplitFile, TruncatedWhileSplitGetsTheValueOfTheCutVersion)
{
    constexpr std::uint64_t before = std::uint64_t{2} << 30, after = 1 << 20;
    const auto file = dir.write("shrinking", "");
    fs::resize_file(file, before);
    // Past the first block: the calling thread has read a chunk, and the helpers are at theirs.
    change_at_report cut([](std::uint64_t done) { return done > read_block; },
                         [&file] { fs::resize_file(file, after); }, false);
    EXPECT_EQ(whole_value(sum_of(file, &cut)), reference(after_zeros(init, after), {0xFF}));
}

// Helpers open the name for handles of their own. A link turned to another file of the same
// size after the open leaves the file opened as it was, so they must find that and leave
// the chunks to the calling thread: the value is that of the file opened, never a mix.
TEST_F(SplitFile, LinkTurnedToAnotherFileDuringTheSplitGivesTheOpenedFilesValue)
{
    const auto opened = random_bytes(read_block + split_threshold + 5, 7);
    const auto other = random_bytes(opened.size(), 8);
    const auto first = dir.write("first", std::string(opened.begin(), opened.end()));
    const auto second = dir.write("second", std::string(other.begin(), other.end()));
    const fs::path link = dir.path() / "link";
    std::error_code refused;
    fs::create_symlink(first, link, refused);
    if (refused)
        GTEST_SKIP() << "no symbolic link here: "
                     << refused.message();  // Wine, Windows without the privilege
    // At the first report the split has not begun: no helper has opened the name yet.
    change_at_report turn([](std::uint64_t done) { return done == read_block; },
                          [&] {
                              fs::create_symlink(second, dir.path() / "turned");
                              fs::rename(dir.path() / "turned", link);
                          },
                          false);
    const file_checksum sum = sum_of(link, &turn);
    ASSERT_EQ(sum.code, 0);
    EXPECT_EQ(sum.value, reported(opened));
}

}  // namespace
