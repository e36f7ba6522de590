#include "platform/platform.h"

#include <cerrno>

#include <gtest/gtest.h>

namespace {

TEST(Platform, ErrorNumbersSortIntoTheCommandCodes)
{
    const std::pair<int, int> cases[] = {
        {ENOENT, 23}, {ENOTDIR, 23}, {ENAMETOOLONG, 23}, {ELOOP, 23},  {EACCES, 24}, {EPERM, 24},
        {EISDIR, 24}, {EIO, 60},     {EMFILE, 60},       {ENOMEM, 60}, {EBUSY, 60},
    };
    for (auto [system_error, code] : cases)
        EXPECT_EQ(platform::command_code(system_error), code) << platform::describe(system_error);
}

}  // namespace

#include <filesystem>

#include "temp_dir.h"

namespace {

TEST(Platform, FileCutShortWhileReadIsAFailure)
{
    temp_dir dir;
    const auto file = dir.write("shrinking", std::string(8192, 's'));
    platform::input_file input;
    ASSERT_TRUE(input.open(file.c_str()));
    char buffer[4096];
    ASSERT_EQ(input.read(buffer, sizeof buffer), 4096);
    std::filesystem::resize_file(file, 4096);
    EXPECT_EQ(input.read(buffer, sizeof buffer), -1);
    EXPECT_EQ(platform::command_code(input.system_error()), 60);
}

TEST(Platform, GrowingFileIsReadToItsEnd)
{
    temp_dir dir;
    const auto file = dir.write("growing", std::string(4096, 'g'));
    platform::input_file input;
    ASSERT_TRUE(input.open(file.c_str()));
    char buffer[8192];
    ASSERT_EQ(input.read(buffer, 4096), 4096);
    dir.write("growing", std::string(6000, 'g'));
    EXPECT_EQ(input.read(buffer, sizeof buffer), 6000 - 4096);
    EXPECT_EQ(input.read(buffer, sizeof buffer), 0);
}

}  // namespace

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The bytes at a place tell where they are, so a read from the wrong offset shows.
std::string numbered_bytes(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 251);
    return bytes;
}

// A file of numbered bytes, open for reading.
struct numbered_file {
    explicit numbered_file(std::size_t size) : bytes(numbered_bytes(size)), name(dir.write("file", bytes))
    {
        EXPECT_TRUE(input.open(name.c_str()));
    }
    temp_dir dir;
    std::string bytes;
    fs::path name;
    platform::input_file input;
};

// A FIFO that opens for reading at once: the test holds its other end.
struct open_fifo {
    explicit open_fifo(const fs::path& name) : path(name)
    {
        EXPECT_EQ(::mkfifo(name.c_str(), 0600), 0);
        writer = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
    }
    ~open_fifo() { ::close(writer); }
    fs::path path;
    int writer;
};

// Kernel-made files that only some systems have: their rows are left out elsewhere.
const char* const made_up_files[] = {
    "/proc/self/status",                            // size 0, yet reading gives text
    "/sys/kernel/mm/transparent_hugepage/enabled",  // size 4096 whatever it holds
    "/sys/fs/cgroup/unified/cgroup.procs",
    "/sys/fs/cgroup/cgroup.procs",
    "/sys/kernel/debug/sched/features",
};

TEST(Platform, RegularSizeOnlyForFilesWhoseSizeIsTheirContent)
{
    temp_dir dir;
    const open_fifo fifo(dir.path() / "fifo");
    struct size_case {
        std::string name;
        std::optional<std::uint64_t> size;
    };
    std::vector<size_case> cases = {
        {dir.write("empty", "").string(), 0}, {dir.write("some", numbered_bytes(5000)).string(), 5000},
        {fifo.path.string(), std::nullopt},   {"/dev/null", std::nullopt},
        {"/dev/zero", std::nullopt},
    };
    for (const char* name : made_up_files)
        if (::access(name, R_OK) == 0)
            cases.push_back({name, std::nullopt});
    for (const auto& c : cases) {
        platform::input_file input;
        ASSERT_TRUE(input.open(c.name.c_str())) << c.name;
        EXPECT_EQ(input.regular_size(), c.size) << c.name;
    }
}

TEST(Platform, FactsAheadOfTheTurnOnlyForRegularFiles)
{
    temp_dir dir;
    const open_fifo fifo(dir.path() / "fifo");
    const auto file = dir.write("file", numbered_bytes(3000));
    fs::create_symlink(file, dir.path() / "link");
    fs::create_symlink(dir.path() / "gone", dir.path() / "dangling");
    fs::create_directory(dir.path() / "sub");
    struct facts_case {
        std::string name;
        std::optional<std::uint64_t> size;
    };
    std::vector<facts_case> cases = {
        {file.string(), 3000},
        {(dir.path() / "link").string(), 3000},  // the target's size, not the link's
        {dir.write("empty", "").string(), 0},
        {(dir.path() / "dangling").string(), std::nullopt},
        {(dir.path() / "missing").string(), std::nullopt},
        {(dir.path() / "sub").string(), std::nullopt},
        {fifo.path.string(), std::nullopt},
        {"/dev/null", std::nullopt},
        {"/dev/stdin", std::nullopt},
    };
    for (const char* name : made_up_files)
        if (::access(name, F_OK) == 0)
            cases.push_back({name, std::nullopt});
    for (const auto& c : cases) {
        const auto facts = platform::regular_file_facts(c.name.c_str());
        EXPECT_EQ(facts.has_value(), c.size.has_value()) << c.name;
        if (facts && c.size) {
            EXPECT_EQ(facts->size, *c.size) << c.name;
        }
    }
}

// Files in RAM have no disk to seek.
TEST(Platform, FilesInMemoryAreNotOnARotationalDisk)
{
    if (::access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no /dev/shm";
    const fs::path file = "/dev/shm/crc24-test-" + std::to_string(::getpid());
    std::ofstream(file) << "x";
    const auto facts = platform::regular_file_facts(file.c_str());
    fs::remove(file);
    ASSERT_TRUE(facts);
    EXPECT_FALSE(facts->rotational);
}

TEST(Platform, ReadAtGivesTheBytesAtTheOffset)
{
    numbered_file file(10000);
    const std::string& bytes = file.bytes;
    struct at_case {
        std::uint64_t offset;
        std::size_t size;
        std::ptrdiff_t got;
    };
    const at_case cases[] = {
        {0, 4096, 4096}, {1, 100, 100},       {5000, 5000, 5000},
        {9999, 1, 1},    {9000, 4096, 1000},  // short only at the end
        {10000, 10, 0},  {1ull << 40, 10, 0}, {0, 0, 0},
    };
    for (const auto& c : cases) {
        std::string buffer(c.size, '\0');
        ASSERT_EQ(file.input.read_at(buffer.data(), c.size, c.offset), c.got) << c.offset << "+" << c.size;
        EXPECT_EQ(
            buffer.substr(0, static_cast<std::size_t>(c.got)),
            bytes.substr(std::min<std::size_t>(c.offset, bytes.size()), static_cast<std::size_t>(c.got)))
            << c.offset << "+" << c.size;
    }
}

TEST(Platform, ReadAtLeavesTheSequentialPositionAlone)
{
    numbered_file file(8192);
    std::string buffer(4096, '\0');
    ASSERT_EQ(file.input.read(buffer.data(), 100), 100);
    ASSERT_EQ(file.input.read_at(buffer.data(), 4096, 4096), 4096);
    ASSERT_EQ(file.input.read(buffer.data(), 100), 100);
    EXPECT_EQ(buffer.substr(0, 100), file.bytes.substr(100, 100));
}

TEST(Platform, ReadAtOnAPipeFails)
{
    temp_dir dir;
    const open_fifo fifo(dir.path() / "fifo");
    platform::input_file input;
    ASSERT_TRUE(input.open(fifo.path.c_str()));
    char buffer[16];
    EXPECT_EQ(input.read_at(buffer, sizeof buffer, 0), -1);
    EXPECT_EQ(input.system_error(), ESPIPE);
}

TEST(Platform, SameFileStaysTheOneOpenedWhateverHappensToItsName)
{
    numbered_file file(6000);
    file.dir.write("other", "replaced");
    fs::rename(file.dir.path() / "other", file.name);
    platform::input_file second;
    ASSERT_TRUE(second.open_same(file.input));
    file.input.close();  // the copy's handle is its own
    std::string buffer(file.bytes.size(), '\0');
    EXPECT_EQ(second.read_at(buffer.data(), buffer.size(), 0), 6000);
    EXPECT_EQ(buffer, file.bytes);
    EXPECT_EQ(second.regular_size(), 6000u);
}

TEST(Platform, SameFileFromAClosedOneFails)
{
    platform::input_file closed, copy;
    EXPECT_FALSE(copy.open_same(closed));
    EXPECT_EQ(copy.system_error(), EBADF);
}

// Each thread reads every fourth chunk through a handle of its own.
TEST(Platform, ThreadsReadOneFileAtOffsetsTogether)
{
    constexpr std::size_t chunk = 4096, chunks = 64, threads = 4;
    numbered_file file(chunk * chunks - 123);
    const std::string& bytes = file.bytes;
    std::string seen(bytes.size(), '\0');
    std::vector<std::thread> workers;
    for (std::size_t t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            platform::input_file own;
            ASSERT_TRUE(own.open_same(file.input));
            for (std::size_t c = t; c < chunks; c += threads) {
                const std::size_t at = c * chunk;
                const std::size_t want = std::min(chunk, bytes.size() - at);
                EXPECT_EQ(own.read_at(seen.data() + at, chunk, at), static_cast<std::ptrdiff_t>(want));
            }
        });
    for (auto& w : workers)
        w.join();
    EXPECT_EQ(seen, bytes);
}

// The CPUs of the current thread's affinity mask, in order.
std::vector<int> allowed_cpus()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof set, &set);
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set))
            cpus.push_back(cpu);
    return cpus;
}

// Pinned to fewer CPUs than the machine has, the count follows the mask.
TEST(Platform, UsableCpusFollowTheAffinityMask)
{
    const std::vector<int> cpus = allowed_cpus();
    ASSERT_FALSE(cpus.empty());
    EXPECT_EQ(platform::usable_cpus(), cpus.size());
    for (std::size_t keep : {std::size_t{1}, std::size_t{2}}) {
        if (keep > cpus.size())
            continue;
        std::thread([&] {
            cpu_set_t set;
            CPU_ZERO(&set);
            for (std::size_t i = 0; i < keep; ++i)
                CPU_SET(cpus[i], &set);
            ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
            EXPECT_EQ(platform::usable_cpus(), keep);
        }).join();
    }
}

}  // namespace
