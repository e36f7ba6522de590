#include "platform/platform.h"

#include <cerrno>

#include <gtest/gtest.h>

namespace {

TEST(Platform, ErrorNumbersSortIntoTheCommandCodes)
{
    const std::pair<int, int> cases[] = {
        {ENOENT, 23}, {ENOTDIR, 23}, {ENAMETOOLONG, 23}, {ELOOP, 23},
        {EACCES, 24}, {EPERM, 24},   {EISDIR, 24},       {EIO, 60},
        {EMFILE, 60}, {ENOMEM, 60},  {EBUSY, 60},
    };
    for (auto [system_error, code] : cases)
        EXPECT_EQ(platform::command_code(system_error), code) << platform::describe(system_error);
}

}  // namespace
