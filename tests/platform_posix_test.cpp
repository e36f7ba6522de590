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
