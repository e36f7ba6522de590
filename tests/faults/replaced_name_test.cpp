// Names that lead elsewhere between their look-up and their open, made so by the io_fault
// library at set points rather than by timing: another directory traded into the path, or
// a FIFO put in the file's place, which no one writes to, with a writer or without. On
// every read path and thread count the value printed is that of the file the name held,
// and neither an open nor a read waits for good.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/small_reads.h"
#include "reference.h"
#include "run_binary.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Small files, then s/target last, so that on the ring it is the last name of its group
// that is looked up, and nothing else is asked of the system before the ring reads it.
// t/target has the same size and other bytes.
std::string small_tree(const temp_dir& dir)
{
    const auto data = random_bytes(8000, 11);
    fs::create_directory(dir.path() / "f");
    fs::create_directory(dir.path() / "s");
    fs::create_directory(dir.path() / "t");
    std::string list;
    for (std::size_t i = 0; i < 150; ++i) {
        const std::size_t size = 100 + i * 13;
        dir.write("f/" + std::to_string(i), std::string(data.begin(), data.begin() + size));
        list += "f/" + std::to_string(i) + "\n";
    }
    dir.write("s/target", std::string(data.begin(), data.begin() + 3000));
    dir.write("t/target", std::string(data.begin() + 1000, data.begin() + 4000));
    dir.write("names.lst", list + "s/target\n");
    return "@names.lst";
}

std::string contents_of(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool ring_wanted_but_missing(const std::string& io)
{
    return io != "threads" && !platform::small_reads_unavailable().empty();
}

// Every read that asks for memory alone fails, so that small files go on the ring where
// it is used; the disk is said not to spin, so that the ahead reads are the same on every
// machine.
run_options replaced(const temp_dir& dir, const std::string& how, const std::string& io,
                     const std::string& threads)
{
    return {dir.path(),
            stdout_target::capture,
            {},
            {"LD_PRELOAD=" CRC24_IO_FAULT, "ASAN_OPTIONS=verify_asan_link_order=0", "IO_FAULT_FILE=target",
             "IO_FAULT_REPLACE=" + how, "IO_FAULT_NOT_IN_MEMORY=1", "IO_FAULT_ROTATIONAL=0", "CRC24_IO=" + io,
             "CRC24_THREADS=" + threads},
            // Far longer than the run takes: only an open that waits for good reaches it.
            60};
}

TEST(ReplacedName, GetsTheValueOfTheFileItHeldAndNoOpenWaits)
{
    temp_dir dir;
    const std::string list = small_tree(dir);
    const run_result clean = run_crc24({list}, {dir.path(), stdout_target::capture, {}, {"CRC24_THREADS=1"}});
    ASSERT_EQ(clean.status, 0) << clean.err;
    const std::string original = contents_of(dir.path() / "s/target");
    for (const char* how : {"exchange:s:t", "fifo", "held-fifo"})
        for (const char* io : {"threads", "uring", "best"})
            for (const char* threads : {"1", "4"}) {
                SCOPED_TRACE(std::string(how) + ", CRC24_IO=" + io + ", " + threads + " threads");
                if (ring_wanted_but_missing(io))
                    continue;
                const run_result r = run_crc24({list}, replaced(dir, how, io, threads));
                EXPECT_FALSE(r.timed_out);
                EXPECT_EQ(r.out, clean.out);
                EXPECT_EQ(r.err, clean.err);
                EXPECT_EQ(r.status, 0);
                // Each run starts from the tree as it was.
                ASSERT_EQ(contents_of(dir.path() / "s/target"), original);
                ASSERT_FALSE(fs::exists(dir.path() / "s/target.aside"));
            }
}

}  // namespace
