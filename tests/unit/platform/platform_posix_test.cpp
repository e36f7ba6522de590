#include "platform/console.h"
#include "platform/directories.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/process.h"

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

#include <climits>
#include <filesystem>

#include "deep_directory.h"
#include "temp_dir.h"

namespace {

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
        {dir.write("empty", "").string(), 0}, {dir.write("some", std::string(5000, 's')).string(), 5000},
        {fifo.path.string(), std::nullopt},   {"/dev/null", std::nullopt},
        {"/dev/zero", std::nullopt},
    };
    for (const char* name : made_up_files)
        if (::access(name, R_OK) == 0)
            cases.push_back({name, std::nullopt});
    // Asked of the system each time, and through a store of device facts, twice: the
    // second time the store answers.
    platform::device_facts devices;
    for (platform::device_facts* store : {static_cast<platform::device_facts*>(nullptr), &devices, &devices})
        for (const auto& c : cases) {
            platform::input_file input;
            ASSERT_TRUE(input.open(c.name.c_str(), store)) << c.name;
            EXPECT_EQ(input.regular_size(), c.size) << c.name;
            EXPECT_EQ(input.version().has_value(), c.size.value_or(0) > 0) << c.name;  // 0: not known
        }
}

// A deep directory holding abc, a link to it, one that leads nowhere, and a directory.
std::string deep_directory_of_each_kind(const temp_dir& dir)
{
    return deep_directory(dir, [](int deepest) {
        abc_inside(deepest);
        ::symlinkat("abc", deepest, "to-abc");
        ::symlinkat("nowhere", deepest, "dangling");
        ::mkdirat(deepest, "sub", 0755);
    });
}

TEST(Platform, FactsAheadOfTheTurnOnlyForRegularFiles)
{
    temp_dir dir;
    const std::string deep = deep_directory_of_each_kind(dir);
    const current_directory in(dir.path());  // the deep names are relative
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
        {deep + "abc", 3},  // reached one part at a time, as opening it is
        {deep + "to-abc", 3},
        {deep + "dangling", std::nullopt, true},
        {deep + "missing", std::nullopt, true},
        {deep + "abc/below", std::nullopt, true},
        {deep + "sub", std::nullopt},
        {deep, std::nullopt},
    };
    for (const char* name : made_up_files)
        if (::access(name, F_OK) == 0)
            cases.push_back({name, std::nullopt});
    platform::device_facts devices;
    for (const auto& c : cases) {
        int missing = c.missing ? 0 : -1;
        const auto facts = platform::regular_file_facts(c.name.c_str(), devices, &missing);
        EXPECT_EQ(facts.has_value(), c.size.has_value()) << shown(c.name);
        if (facts && c.size) {
            EXPECT_EQ(facts->size, *c.size) << shown(c.name);
        }
        if (!facts) {
            EXPECT_EQ(missing != 0, c.missing) << shown(c.name);
            if (c.missing) {
                EXPECT_EQ(platform::command_code(missing), platform::error_not_found) << shown(c.name);
            }
        }
    }
}

// A link counts, even one that leads nowhere, and is not followed; also beyond PATH_MAX.
TEST(Platform, ExistingEntryIsTheNameAsItStands)
{
    temp_dir dir;
    const std::string deep = deep_directory_of_each_kind(dir);
    const current_directory in(dir.path());
    const std::pair<std::string, bool> cases[] = {
        {deep + "abc", true},
        {deep + "to-abc", true},
        {deep + "dangling", true},
        {deep + "sub", true},
        {deep, true},
        {deep + "missing", false},
        {deep + "abc/below", false},
        {deep + "dangling/", false},
        {"", false},
    };
    for (const auto& [name, exists] : cases)
        EXPECT_EQ(platform::is_existing_entry(name.c_str()), exists) << shown(name);
}

// Files in RAM have no disk to seek.
TEST(Platform, FilesInMemoryAreNotOnARotationalDisk)
{
    if (::access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no /dev/shm";
    const fs::path file = "/dev/shm/crc24-test-" + std::to_string(::getpid());
    std::ofstream(file) << "x";
    platform::device_facts devices;
    const auto facts = platform::regular_file_facts(file.c_str(), devices);
    fs::remove(file);
    ASSERT_TRUE(facts);
    EXPECT_FALSE(facts->rotational);
}

// A version counts as changed just now only near the clock the kernel stamps files with:
// a file written a moment ago does, one of a second ago does not, and neither does a stamp
// far ahead of the clock, such as a server's with a clock of its own.
TEST(Platform, ChangedLatelyOnlyNearTheClockOfTheStamps)
{
    temp_dir dir;
    const auto file = dir.write("now.txt", "written just now");
    platform::input_file input;
    ASSERT_TRUE(input.open(file.c_str()));
    const platform::file_version now = *input.version();
    constexpr std::uint64_t second = 1000000000;
    const struct {
        const char* what;
        std::uint64_t changed;
        bool lately;
    } cases[] = {
        {"a second ago", now.changed - second, false},
        {"a second ahead", now.changed + second, false},
        {"just now", now.changed, true},
    };
    for (const auto& c : cases) {
        auto version = now;
        version.changed = c.changed;
        const bool lately = platform::changed_lately(version);
        if (c.lately && !lately)
            GTEST_SKIP() << "the file took longer than the window to write and look up";
        EXPECT_EQ(lately, c.lately) << c.what;
    }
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

#include <csignal>
#include <string_view>
#include <utility>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct interrupt_case {
    const char* label;
    int signal;
    bool ignored_before;                                      // as under nohup, or in a background job
    std::vector<std::pair<const char*, const char*>> writes;  // each text and its eraser
    bool guard_gone;                                          // the signal comes after the guard's end
    const char* expected;                                     // on standard error
};

const interrupt_case interrupt_cases[] = {
    {"Ctrl-C on a standing text", SIGINT, false, {{"[drawn]", "[erased]"}}, false, "[drawn][erased]"},
    {"termination request", SIGTERM, false, {{"[drawn]", "[erased]"}}, false, "[drawn][erased]"},
    {"hang-up", SIGHUP, false, {{"[drawn]", "[erased]"}}, false, "[drawn][erased]"},
    {"the eraser of the last write",
     SIGINT,
     false,
     {{"[drawn]", "[e1]"}, {"[longer]", "[e2]"}},
     false,
     "[drawn][longer][e2]"},
    {"nothing standing", SIGINT, false, {{"[drawn]", "[erased]"}, {"[gone]", ""}}, false, "[drawn][gone]"},
    {"an ignored hang-up stays ignored", SIGHUP, true, {{"[drawn]", "[erased]"}}, false, "[drawn]"},
    {"after the guard's end", SIGTERM, false, {{"[drawn]", "[erased]"}}, true, "[drawn]"},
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
            if (c.ignored_before)
                std::signal(c.signal, SIG_IGN);
            {
                platform::erase_on_interrupt guard;
                for (const auto& [text, eraser] : c.writes)
                    guard.write(text, eraser);
                if (!c.guard_gone)
                    raise(c.signal);
            }
            if (c.guard_gone)
                raise(c.signal);
            _exit(0);
        }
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
            EXPECT_TRUE(WIFSIGNALED(status)) << status;
            EXPECT_EQ(WTERMSIG(status), c.signal);
        }
    }
}

}  // namespace

namespace {

bool holds_off_interrupts(const sigset_t& mask)
{
    return sigismember(&mask, SIGINT) == 1 && sigismember(&mask, SIGTERM) == 1 &&
           sigismember(&mask, SIGHUP) == 1;
}

TEST(Platform, ThreadsStartedWithInterruptsHeldOffLeaveThemToTheStarter)
{
    sigset_t in_thread, after;
    std::thread started;
    platform::with_interrupts_held_off(
        [&] { started = std::thread([&] { pthread_sigmask(SIG_BLOCK, nullptr, &in_thread); }); });
    started.join();
    pthread_sigmask(SIG_BLOCK, nullptr, &after);
    EXPECT_TRUE(holds_off_interrupts(in_thread));
    EXPECT_EQ(sigismember(&after, SIGINT), 0) << "the starting thread takes them again";
}

}  // namespace

#include <climits>

namespace {

// Runs in a scratch directory holding the file abc, the directory sub and links:
// l -> ., l2 -> l, tofile -> abc, sub/up -> .., home -> the scratch directory's full path.
struct LinksOnTheWay : ::testing::Test {
    temp_dir dir;
    fs::path before = fs::current_path();

    void SetUp() override
    {
        dir.write("abc", "abc");
        fs::create_directory(dir.path() / "sub");
        for (const auto& [link, target] : {std::pair<const char*, fs::path>{"l", "."},
                                           {"l2", "l"},
                                           {"tofile", "abc"},
                                           {"sub/up", ".."},
                                           {"home", dir.path()}})
            fs::create_symlink(target, dir.path() / link);
        fs::current_path(dir.path());
    }
    void TearDown() override { fs::current_path(before); }
};

std::string repeated(const std::string& part, std::size_t times)
{
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += part;
    return text;
}

// 0 when the name opens, else the error.
int open_error(const std::string& name)
{
    platform::input_file input;
    return input.open(name.c_str()) ? 0 : input.system_error();
}

struct link_case {
    const char* label;
    std::string name;
    int error;  // 0: it opens
};

// Each name as typed, which the kernel resolves, and behind "./" runs that make it PATH_MAX bytes
// or more, which the kernel refuses whole and the platform walks one part at a time: the kernel
// follows at most 40 links for the whole name, and the walk must give its answers.
void expect_answers_of_the_kernel(const std::vector<link_case>& cases)
{
    const std::string padding = repeated("./", PATH_MAX / 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.name.size() < PATH_MAX) {
            EXPECT_EQ(open_error(c.name), c.error) << "as typed";
        }
        EXPECT_EQ(open_error(padding + c.name), c.error) << "walked";
    }
}

TEST_F(LinksOnTheWay, LongNamesFollowAsManyLinksAsTheKernelDoes)
{
    expect_answers_of_the_kernel({
        {"40 links", repeated("l/", 40) + "abc", 0},
        {"41 links", repeated("l/", 41) + "abc", ELOOP},
        {"2100 links", repeated("l/", 2100) + "abc", ELOOP},
        {"links that a link leads through count", repeated("l2/", 20) + "abc", 0},
        {"41 of them", repeated("l2/", 20) + "l/abc", ELOOP},
        {"a link as the last part counts", repeated("l/", 39) + "tofile", 0},
        {"41 with the last part", repeated("l/", 40) + "tofile", ELOOP},
        {"a link goes on from its own directory", "sub/up/sub/up/abc", 0},
        {"a link to a file used as a directory", "tofile/abc", ENOTDIR},
        {"a link to nowhere", "l/sub/up/nowhere", ENOENT},
    });
}

TEST_F(LinksOnTheWay, LinkToAFullPathStartsAgainAtTheRoot)
{
    struct stat scratch, through_root;
    const int root = ::open("/", O_RDONLY | O_DIRECTORY);
    const bool same_root = ::fstatat(root, dir.path().c_str() + 1, &through_root, 0) == 0 &&
                           ::stat(".", &scratch) == 0 && scratch.st_ino == through_root.st_ino;
    ::close(root);
    if (!same_root)
        GTEST_SKIP() << "'/' opened here is not the root that links start from, as under qemu-user with -L";
    expect_answers_of_the_kernel({
        {"a link to a full path", "home/sub/up/home/abc", 0},
        {"and it counts", repeated("l/", 38) + "home/sub/up/abc", 0},
        {"41 with it", repeated("l/", 39) + "home/sub/up/abc", ELOOP},
    });
}

}  // namespace
