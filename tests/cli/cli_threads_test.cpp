// The command on many threads: the same bytes as on one, lines as soon as they can be.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "cli_expected.h"
#include "reader/read_file.h"
#include "reference.h"
#include "run_binary.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string reported(const std::string& bytes)
{
    std::vector<byte> data(bytes.begin(), bytes.end());
    data.push_back(0xFF);
    return std::to_string(reference(init, data));
}

// CRC24_THREADS for the commands that one test starts.
class thread_setting {
public:
    explicit thread_setting(const char* value)
    {
        if (value)
            setenv("CRC24_THREADS", value, 1);
        else
            unsetenv("CRC24_THREADS");
    }
    ~thread_setting() { unsetenv("CRC24_THREADS"); }
};

// Opens a FIFO for writing once a reader has it open, or gives -1 once give_up() says so
// first: a run that never opens the FIFO then fails instead of hanging the test.
template <typename Predicate>
int open_when_read(const fs::path& fifo, Predicate give_up)
{
    for (;;) {
        const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            fcntl(fd, F_SETFL, 0);  // the writes wait for the reader as usual
            return fd;
        }
        if (errno != ENXIO || give_up())
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void write_whole(int fd, const std::string& text)
{
    EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

// A large file first, so that the small files after it are done before it; then every
// kind of name that must wait for its turn.
TEST(Threads, MixedRunGivesTheSameBytesOnAnyNumberOfThreads)
{
    temp_dir dir;
    const auto big = random_bytes(reader::read_block + reader::split_threshold + 12345, 9);
    dir.write("big", std::string(big.begin(), big.end()));
    dir.write("a", "abc");
    dir.write("b", "");
    fs::create_directory(dir.path() / "sub");
    fs::permissions(dir.write("locked", "abc"), fs::perms::none);
    ASSERT_EQ(mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
    fs::permissions(dir.path() / "fifo", fs::perms::owner_all | fs::perms::others_all);
    const std::string ostype = "/proc/sys/kernel/ostype";
    std::ifstream proc_file(ostype);
    const std::string proc_bytes((std::istreambuf_iterator<char>(proc_file)),
                                 std::istreambuf_iterator<char>());

    run_options options;
    options.cwd = dir.path();
    if (geteuid() == 0) {  // root reads every file: run as nobody so that one stays unreadable
        if (access("/usr/bin/setpriv", X_OK) != 0)
            GTEST_SKIP() << "running as root without setpriv";
        fs::permissions(dir.path(), fs::perms::all, fs::perm_options::add);
        options.wrapper = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    }
    const std::vector<std::string> args = {"big", "a", "nope", "sub", "locked", "fifo", ostype, "b"};
    std::vector<byte> big_ff = big;
    big_ff.push_back(0xFF);
    const std::vector<std::string> lines = {
        value_line("big", std::to_string(reference(init, big_ff))),
        value_line("a", abc_value),
        error_line("nope", 23),
        error_line("sub", 24),
        error_line("locked", 24),
        value_line("fifo", reported("through the pipe")),
        value_line(ostype, reported(proc_bytes)),
        value_line("b", reported("")),
    };

    // The same names as arguments and from a list: the same bytes.
    std::string list;
    for (const std::string& name : args)
        list += name + "\n";
    dir.write("names.lst", list);
    const std::vector<std::string> list_args = {"@names.lst"};

    std::string first_out;
    for (const char* threads : {"1", static_cast<const char*>(nullptr), "8"}) {
        for (const auto* mode_args : {&args, &list_args}) {
            SCOPED_TRACE(std::string(threads ? threads : "default") + " threads, " + mode_args->front());
            const thread_setting setting(threads);
            std::atomic<bool> ended{false};
            std::thread writer([&] {
                const int fd = open_when_read(dir.path() / "fifo", [&ended] { return ended.load(); });
                if (fd < 0)
                    return;
                write_whole(fd, "through the pipe");
                close(fd);
            });
            const run_result r = run_crc24(*mode_args, options);
            ended = true;
            writer.join();
            if (first_out.empty()) {
                first_out = r.out;
                if (options.wrapper.empty())
                    EXPECT_EQ(r.out, report(lines));
                else
                    EXPECT_EQ(r.out.substr(r.out.find("\n\n") + 1), report(lines).substr(banner.size()));
            }
            EXPECT_EQ(r.out, first_out) << r.err;
            EXPECT_EQ(r.status, 1);
        }
    }
}

// Many entries, one large file among them, some changed or gone since the report: the
// verdicts come in report order whatever the number of threads.
TEST(Threads, CheckModeGivesVerdictsInReportOrder)
{
    temp_dir dir;
    const auto big = random_bytes(reader::split_threshold + reader::read_block * 3, 4);
    std::string stored, expected, reasons;
    for (int i = 0; i < 400; ++i) {
        const std::string name = std::string("f").append(std::to_string(i));
        const std::string bytes = i == 7 ? std::string(big.begin(), big.end()) : name;
        dir.write(name, bytes);
        stored += value_line(name, reported(bytes));
        if (i % 50 == 3) {
            dir.write(name, bytes + "!");
            expected += verdict_line(name, "FAILED");
        } else if (i % 50 == 4) {
            fs::remove(dir.path() / name);
            expected += verdict_line(name, "error 23");
            reasons += reason_line(name, ENOENT);
        } else {
            expected += verdict_line(name, "OK");
        }
    }
    dir.write("r.crc", banner + stored + "\n");
    run_options options;
    options.cwd = dir.path();
    for (const char* threads : {"1", static_cast<const char*>(nullptr), "8"}) {
        SCOPED_TRACE(threads ? threads : "default");
        const thread_setting setting(threads);
        const run_result r = run_crc24({"--check", "r.crc"}, options);
        EXPECT_EQ(r.out, expected);
        EXPECT_EQ(r.err, reasons + summary("r.crc", 384, 8, 8, 0, 0));
        EXPECT_EQ(r.status, 1);
    }
}

// Reads what the command has written so far, until text shows up or time runs out.
bool wait_for_output(int fd, std::string& seen, const std::string& text)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (seen.find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0)
            continue;
        char piece[4096];
        const ssize_t got = read(fd, piece, sizeof piece);
        if (got <= 0)
            return false;
        seen.append(piece, static_cast<std::size_t>(got));
    }
    return true;
}

// What the command reads through a FIFO, fed piece by piece: the line that each piece
// completes must have left whole before the next piece is written.
struct slow_case {
    const char* label;
    std::vector<std::string> args;
    std::string before_the_fifo;                              // whole lines out before the FIFO is opened
    std::vector<std::pair<std::string, std::string>> pieces;  // fed, then the line it gives
    std::string out;                                          // all of it, at the end
};

TEST(Threads, EachLineLeavesWholeAsSoonAsItIsKnown)
{
    temp_dir dir;
    dir.write("a", "abc");
    dir.write("b", "");
    dir.write("c", "c");
    const std::string a = whole_line("a", abc_value), b = whole_line("b", reported("")),
                      c = whole_line("c", reported("c"));
    const slow_case cases[] = {
        {"names before a FIFO",
         {"a", "b", "fifo", "c"},
         a + b,
         {{"xyz", ""}},
         report({value_line("a", abc_value), value_line("b", reported("")),
                 value_line("fifo", reported("xyz")), value_line("c", reported("c"))})},
        {"a list fed slowly",
         {"@fifo"},
         "",
         {{"a\n", a}, {"b\n", b}, {"c\n", c}},
         report({value_line("a", abc_value), value_line("b", reported("")), value_line("c", reported("c"))})},
        {"a report fed slowly",
         {"--check", "fifo"},
         "",
         {{whole_line("a", abc_value), verdict_line("a", "OK")},
          {whole_line("b", "5"), verdict_line("b", "FAILED")}},
         verdict_line("a", "OK") + verdict_line("b", "FAILED")},
    };
    const auto fifo = dir.path() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const auto& slow : cases) {
        for (const char* threads : {"1", "8"}) {
            SCOPED_TRACE(std::string(slow.label) + ", " + threads + " threads");
            const thread_setting setting(threads);
            int out[2];
            ASSERT_EQ(pipe(out), 0);
            const pid_t child = fork();
            if (child == 0) {
                dup2(out[1], 1);
                const int null = open("/dev/null", O_WRONLY);
                dup2(null, 2);
                close(out[0]);
                close(out[1]);
                if (chdir(dir.path().c_str()) != 0)
                    _exit(126);
                exec_crc24(slow.args);
            }
            close(out[1]);
            std::string seen;
            EXPECT_TRUE(wait_for_output(out[0], seen, slow.before_the_fifo)) << seen;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            const int fed =
                open_when_read(fifo, [deadline] { return std::chrono::steady_clock::now() > deadline; });
            EXPECT_GE(fed, 0) << "the FIFO was never opened: " << seen;
            for (const auto& [piece, line] : slow.pieces) {
                if (fed < 0)
                    break;
                write_whole(fed, piece);
                EXPECT_TRUE(wait_for_output(out[0], seen, line))
                    << "no whole line after '" << piece << "': " << seen;
            }
            if (fed >= 0)
                close(fed);
            wait_for_output(out[0], seen, "\x01");  // reads to the end
            close(out[0]);
            int status = 0;
            waitpid(child, &status, 0);
            EXPECT_EQ(seen, slow.out);
            EXPECT_TRUE(WIFEXITED(status));
        }
    }
}

}  // namespace

namespace {

TEST(Threads, RefusedSettingChecksNothing)
{
    temp_dir dir;
    dir.write("a", "abc");
    struct setting_case {
        const char* value;
        std::string out, err;
        int status;
    };
    const std::string refused = "crc24: CRC24_THREADS must be a whole number from 1 to 1024, not ";
    const setting_case cases[] = {
        {"0", "", refused + "'0'\n", 1},
        {"4x", "", refused + "'4x'\n", 1},
        {"\x1b[31mX\n", "", refused + "'\\\\x1b[31mX\\x0a'\n", 1},  // escaped, as names are
        {"", report({value_line("a", abc_value)}), progress, 0},    // empty counts as unset
        {"1024", report({value_line("a", abc_value)}), progress, 0},
    };
    run_options in_dir;
    in_dir.cwd = dir.path();
    for (const auto& c : cases) {
        const thread_setting setting(c.value);
        const run_result r = run_crc24({"a"}, in_dir);
        EXPECT_EQ(r.out, c.out) << "'" << c.value << "'";
        EXPECT_EQ(r.err, c.err) << "'" << c.value << "'";
        EXPECT_EQ(r.status, c.status) << "'" << c.value << "'";
    }
}

}  // namespace
