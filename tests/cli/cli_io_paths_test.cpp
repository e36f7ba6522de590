// The thread path and the io_uring path of the command: the same bytes out, and the ring
// left quietly where the system refuses it.
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/process.h"
#include "platform/small_reads.h"
#include "reference.h"
#include "run_binary.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Small files on both sides of the ring's room, a file split across threads, names that
// name nothing and a directory, listed with a name of each kind among the small files.
std::string mixed_tree(const temp_dir& dir)
{
    const auto data = random_bytes(10 << 20, 3);
    const auto bytes = [&data](std::size_t size) { return std::string(data.begin(), data.begin() + size); };
    std::string list;
    for (std::size_t i = 0; i < 400; ++i) {
        const std::size_t size = (i * 97) % (platform::small_reads::room + 300);
        list += dir.write(std::to_string(i) + ".small", bytes(size)).filename().string() + "\n";
        if (i % 50 == 7)
            list += std::to_string(i) + ".missing\n";
        if (i % 50 == 20)
            list += "sub\n";
        if (i == 200)
            list += dir.write("big", bytes(data.size())).filename().string() + "\n";
    }
    fs::create_directory(dir.path() / "sub");
    dir.write("names.lst", list);
    return "@names.lst";
}

// As a worker of the command starts, in a thread of its own.
bool workers_have_own_descriptors()
{
    bool own = false;
    std::thread([&own] {
        platform::keep_descriptors_to_thread();
        own = platform::thread_has_own_descriptors();
    }).join();
    return own;
}

TEST(IoPaths, BothPathsGiveTheSameBytesOnAnyNumberOfThreads)
{
    if (!platform::small_reads_unavailable().empty())
        GTEST_SKIP() << "no io_uring here";
    temp_dir dir;
    const std::string list = mixed_tree(dir);
    const run_result alone = run_crc24({list}, {dir.path(), stdout_target::capture, {}, {"CRC24_THREADS=1"}});
    EXPECT_EQ(alone.status, 1);
    for (const char* threads : {"2", "4", "15"})
        for (const char* io : {"threads", "uring"}) {
            SCOPED_TRACE(std::string(threads) + " threads, " + io);
            const std::vector<std::string> settings = {std::string("CRC24_THREADS=") + threads,
                                                       std::string("CRC24_IO=") + io};
            const run_result r = run_crc24({list}, {dir.path(), stdout_target::capture, {}, settings});
            EXPECT_EQ(r.out, alone.out);
            EXPECT_EQ(r.err, alone.err);
            EXPECT_EQ(r.status, alone.status);
        }
}

#ifndef CRC24_EMULATOR
TEST(IoPaths, RefusedRingFallsBackQuietlyUnlessAskedFor)
{
    temp_dir dir;
    const std::string list = mixed_tree(dir);
    const run_result threads =
        run_crc24({list}, {dir.path(), stdout_target::capture, {}, {"CRC24_IO=threads"}});
    run_options refused{dir.path(), stdout_target::capture, {CRC24_NO_URING}, {"CRC24_IO="}};
    const run_result best = run_crc24({list}, refused);
    // Past the banner, which names the binary by the path that the wrapper ran it by.
    const auto body = [](const std::string& out) { return out.substr(out.find('\n')); };
    EXPECT_EQ(body(best.out), body(threads.out));
    EXPECT_EQ(best.err, threads.err);
    EXPECT_EQ(best.status, threads.status);
    refused.environment = {"CRC24_IO=uring"};
    const run_result forced = run_crc24({list}, refused);
    EXPECT_EQ(forced.out, "");
    EXPECT_EQ(forced.err,
              "crc24: CRC24_IO=uring, but io_uring is not available here (Function not implemented)\n");
    EXPECT_EQ(forced.status, 1);
}
#endif

// The ring's reads pass by the C library, where the io_fault library puts its faults: a
// file whose every read fails there gets its value only where the ring reads it. On a disk
// that does not spin, best puts small files on the ring from the first one found not in
// memory. Which thread reads a name is the scheduler's to say, but the calling thread,
// reading the window's front, cannot claim the groups of 2,000 names ahead of every worker.
TEST(IoPaths, BestReadsOnTheRingOnceAFileIsNotInMemoryOnADiskThatDoesNotSpin)
{
    if (!platform::small_reads_unavailable().empty())
        GTEST_SKIP() << "no io_uring here";
    if (!workers_have_own_descriptors())
        GTEST_SKIP() << "the workers share one descriptor table here, and then get no ring";
    temp_dir dir;
    std::vector<std::string> names;
    std::string list;
    for (int i = 0; i < 2000; ++i) {
        const bool faulted = i >= 1000 && i % 100 == 0;
        std::string name = std::to_string(i);
        if (faulted)
            fs::create_directory(dir.path() / name);
        name += faulted ? "/faulted" : ".small";
        dir.write(name, std::string(100 + i % 3000, 'f'));
        names.push_back(name);
        list += name + "\n";
    }
    dir.write("names.lst", list);
    const auto lines_of = [](const run_result& r) {
        std::vector<std::string> lines;
        for (std::size_t at = r.out.find("\n\n") + 2, end; (end = r.out.find('\n', at)) != std::string::npos;
             at = end + 1)
            lines.push_back(r.out.substr(at, end - at));
        return lines;
    };
    const auto clean =
        lines_of(run_crc24({"@names.lst"}, {dir.path(), stdout_target::capture, {}, {"CRC24_THREADS=1"}}));
    const auto faulty = lines_of(run_crc24(
        {"@names.lst"}, {dir.path(),
                         stdout_target::capture,
                         {},
                         {"LD_PRELOAD=" CRC24_IO_FAULT, "ASAN_OPTIONS=verify_asan_link_order=0",
                          "IO_FAULT_NOT_IN_MEMORY=1", "IO_FAULT_ROTATIONAL=0", "IO_FAULT_FILE=faulted",
                          "IO_FAULT_EIO_AT=0", "CRC24_IO=best", "CRC24_THREADS=4"}}));
    ASSERT_EQ(clean.size(), names.size());
    ASSERT_EQ(faulty.size(), names.size());
    int on_the_ring = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!names[i].ends_with("/faulted")) {
            EXPECT_EQ(faulty[i], clean[i]);
        } else if (faulty[i] == clean[i]) {
            ++on_the_ring;
        } else {
            EXPECT_TRUE(faulty[i].ends_with(": error 60")) << faulty[i];
        }
    }
    EXPECT_GT(on_the_ring, 0);
}

}  // namespace
