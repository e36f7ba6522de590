/*
 * Exercises the platform layer against the running kernel: sorting of error numbers, file reads,
 * size queries, CPU counts and interrupt handling. Tests make their own files, FIFOs, threads or
 * child processes and compare what the platform calls report with what was set up. Changes that
 * would outlast a test, such as a CPU mask or a deadly signal, are confined to a short-lived
 * thread or a forked child. Rows for files that depend on the kernel are added at run time after
 * an access check.
 */
#include "platform/platform.h"

#include <cerrno>

#include <gtest/gtest.h>

namespace {

TEST(Platform, ErrorNumbersSortIntoTheCommandCodes)
{
    // Three groups: 23 where the path leads to no file, 24 where access is refused or the path is
    // a directory, and 60 for the remaining errors listed here.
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
    // The new end is exactly the offset already reached, so the kernel would report an ordinary
    // end of file. The expected -1 means input_file has to notice that 4096 of the 8192 bytes
    // present at opening never came.
    std::filesystem::resize_file(file, 4096);
    EXPECT_EQ(input.read(buffer, sizeof buffer), -1);
    // Reading at the end sets no errno, so the number behind this failure has to come from
    // input_file itself, and it must sort into the general code 60.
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
    // The open input sees the growth only if this rewrites the same file rather than putting a new
    // one under its name. The next read has room for 8192 bytes and must return the 1904 beyond
    // offset 4096, then 0.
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

// A FIFO that opens for reading at once: the test holds its other end.
struct open_fifo {
    explicit open_fifo(const fs::path& name) : path(name)
    {
        EXPECT_EQ(::mkfifo(name.c_str(), 0600), 0);
        // On Linux, opening a FIFO with O_RDWR does not wait for a peer. The descriptor counts as
        // a writer for as long as it stays open, which is what lets a later open for reading
        // return at once.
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
    // An empty regular file has the known size 0, which is a different answer from nullopt. The
    // FIFO and the devices can be opened but have no size that tells how much a read will give.
    std::vector<size_case> cases = {
        {dir.write("empty", "").string(), 0}, {dir.write("some", std::string(5000, 's')).string(), 5000},
        {fifo.path.string(), std::nullopt},   {"/dev/null", std::nullopt},
        {"/dev/zero", std::nullopt},
    };
    // This test opens what it lists, so a file must be readable to get a row; the facts test below
    // asks for existence alone.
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
    const auto file = dir.write("file", std::string(3000, 'f'));
    fs::create_symlink(file, dir.path() / "link");
    fs::create_symlink(dir.path() / "gone", dir.path() / "dangling");
    fs::create_directory(dir.path() / "sub");
    struct facts_case {
        std::string name;
        std::optional<std::uint64_t> size;
        bool missing = false;  // opening it would find nothing either
    };
    // Paths without facts fall into two sorts: those that lead nowhere, marked true, and those
    // that exist but are not regular files, such as a directory, a FIFO or a device.
    std::vector<facts_case> cases = {
        {file.string(), 3000},
        {(dir.path() / "link").string(), 3000},  // the target's size, not the link's
        {dir.write("empty", "").string(), 0},
        {(dir.path() / "dangling").string(), std::nullopt, true},
        {(dir.path() / "missing").string(), std::nullopt, true},
        {(dir.path() / "missing" / "file").string(), std::nullopt, true},
        {(file / "below").string(), std::nullopt, true},  // a file as a folder
        {"", std::nullopt, true},
        {(dir.path() / "sub").string(), std::nullopt},
        {fifo.path.string(), std::nullopt},
        {"/dev/null", std::nullopt},
        {"/dev/stdin", std::nullopt},
    };
    for (const char* name : made_up_files)
        if (::access(name, F_OK) == 0)
            cases.push_back({name, std::nullopt});
    for (const auto& c : cases) {
        // Starts as the opposite of the expected answer, so a call that leaves the flag untouched
        // fails the comparison below.
        bool missing = !c.missing;
        const auto facts = platform::regular_file_facts(c.name.c_str(), &missing);
        EXPECT_EQ(facts.has_value(), c.size.has_value()) << c.name;
        // The check above does not stop the test, so both optionals are tested again before they
        // are dereferenced.
        if (facts && c.size) {
            EXPECT_EQ(facts->size, *c.size) << c.name;
        }
        // The flag is compared only when there are no facts, since it tells why they are lacking.
        if (!facts) {
            EXPECT_EQ(missing, c.missing) << c.name;
        }
    }
}

// Files in RAM have no disk to seek.
TEST(Platform, FilesInMemoryAreNotOnARotationalDisk)
{
    if (::access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no /dev/shm";
    // The process id keeps test programs running at the same time from sharing a file.
    const fs::path file = "/dev/shm/crc24-test-" + std::to_string(::getpid());
    std::ofstream(file) << "x";
    const auto facts = platform::regular_file_facts(file.c_str());
    // Removed before the assertions, because a failing ASSERT_TRUE returns at once and would leave
    // the file behind.
    fs::remove(file);
    ASSERT_TRUE(facts);
    EXPECT_FALSE(facts->rotational);
}

TEST(Platform, ReadAtOnAPipeFails)
{
    temp_dir dir;
    const open_fifo fifo(dir.path() / "fifo");
    platform::input_file input;
    ASSERT_TRUE(input.open(fifo.path.c_str()));
    char buffer[16];
    // The FIFO is empty and has a live writer, so there is neither data nor an end of file to
    // report. The positioned read has to fail because a pipe has no offsets.
    EXPECT_EQ(input.read_at(buffer, sizeof buffer, 0), -1);
    EXPECT_EQ(input.system_error(), ESPIPE);
}

// The CPUs of the current thread's affinity mask, in order.
std::vector<int> allowed_cpus()
{
    cpu_set_t set;
    // Cleared first, so that if the query fails the list comes out empty and the caller's
    // ASSERT_FALSE catches it.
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
        // A process already confined to one CPU cannot try the row for two.
        if (keep > cpus.size())
            continue;
        // Pid 0 means the calling thread, so the narrowed mask ends with this thread and the next
        // round starts from the full one. The count must be taken afresh on each call: a value
        // remembered from the first call above would be wrong here.
        std::thread([&] {
            cpu_set_t set;
            CPU_ZERO(&set);
            // Picks from the CPUs already allowed, as the kernel may refuse a mask made of others.
            for (std::size_t i = 0; i < keep; ++i)
                CPU_SET(cpus[i], &set);
            ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
            EXPECT_EQ(platform::usable_cpus(), keep);
        }).join();
    }
}

}  // namespace

#include <csignal>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct interrupt_case {
    const char* label;
    int signal;
    bool ignored_before;   // as under nohup, or in a background job
    bool erasable;         // the text last written stands to be taken back
    bool guard_gone;       // the signal comes after the guard's end
    const char* expected;  // on standard error
};

// The erasing text is expected only when the signal was not ignored beforehand, the drawn text is
// erasable and the guard still lives; each of the last three rows breaks one of these or the one
// before them.
const interrupt_case interrupt_cases[] = {
    {"Ctrl-C on a standing text", SIGINT, false, true, false, "[drawn][erased]"},
    {"termination request", SIGTERM, false, true, false, "[drawn][erased]"},
    {"hang-up", SIGHUP, false, true, false, "[drawn][erased]"},
    {"nothing standing", SIGINT, false, false, false, "[drawn]"},
    {"an ignored hang-up stays ignored", SIGHUP, true, true, false, "[drawn]"},
    {"after the guard's end", SIGTERM, false, true, true, "[drawn]"},
};

TEST(Platform, InterruptTakesBackTheStandingTextAndEndsAsTheSignalWould)
{
    for (const auto& c : interrupt_cases) {
        SCOPED_TRACE(c.label);
        int err[2];
        ASSERT_EQ(pipe(err), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            dup2(err[1], STDERR_FILENO);
            // Must come before the guard is built, which has to find the signal ignored and leave
            // it so.
            if (c.ignored_before)
                std::signal(c.signal, SIG_IGN);
            {
                platform::erase_on_interrupt guard("[erased]");
                guard.write("[drawn]", c.erasable);
                if (!c.guard_gone)
                    raise(c.signal);
            }
            if (c.guard_gone)
                raise(c.signal);
            // Reached when the signal did not end the child. _exit skips the exit handlers and
            // buffered output copied from the parent by fork.
            _exit(0);
        }
        // While the parent holds a writing end, the loop below would never see the end of the
        // pipe.
        close(err[1]);
        std::string shown;
        char buffer[256];
        for (ssize_t got; (got = read(err[0], buffer, sizeof buffer)) > 0;)
            shown.append(buffer, static_cast<std::size_t>(got));
        close(err[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_EQ(shown, c.expected);
        if (c.ignored_before) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        } else {
            // The child must die of the signal itself, not exit with a status, so that whoever
            // waits for it can tell it was interrupted.
            EXPECT_TRUE(WIFSIGNALED(status)) << status;
            EXPECT_EQ(WTERMSIG(status), c.signal);
        }
    }
}

}  // namespace

namespace {

bool holds_off_interrupts(const sigset_t& mask)
{
    // sigismember gives -1 on error, so comparing with 1 keeps an error from counting as blocked.
    return sigismember(&mask, SIGINT) == 1 && sigismember(&mask, SIGTERM) == 1 &&
           sigismember(&mask, SIGHUP) == 1;
}

TEST(Platform, ThreadsStartedWithInterruptsHeldOffLeaveThemToTheStarter)
{
    sigset_t in_thread, after;
    std::thread started;
    // A new thread inherits the signal mask of the one that creates it, so the mask has to be in
    // force at the moment std::thread is constructed. With a null set, pthread_sigmask changes
    // nothing and just reports the current mask.
    platform::with_interrupts_held_off(
        [&] { started = std::thread([&] { pthread_sigmask(SIG_BLOCK, nullptr, &in_thread); }); });
    // in_thread is written by the other thread, so it may be read only after the join.
    started.join();
    pthread_sigmask(SIG_BLOCK, nullptr, &after);
    EXPECT_TRUE(holds_off_interrupts(in_thread));
    EXPECT_EQ(sigismember(&after, SIGINT), 0) << "the starting thread takes them again";
}

}  // namespace
