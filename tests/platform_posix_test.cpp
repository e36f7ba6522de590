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
