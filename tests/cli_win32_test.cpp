// The real crc24.exe, started with exact command lines: both streams byte for byte, and the status.
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli_expected.h"
#include "platform/platform.h"
#include "run_command_line.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

// What text mode makes of the program's LF line ends.
std::string crlf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

struct cli_fixture : ::testing::Test {
    temp_dir dir;
    run_result run(const std::string& command_line, bool with_stdout = true)
    {
        return run_command_line(command_line, dir.path(), with_stdout);
    }
};

using Modes = cli_fixture;

TEST_F(Modes, UsageAndVersionTexts)
{
    struct mode_case {
        std::string command_line, out, err;
        int status;
    };
    const mode_case cases[] = {
        {"crc24", "", usage, 1},
        {"crc24 --help", usage, "", 0},
        {"crc24 --version", version, "", 0},
        {"crc24 -v", "", version, 1},
        {"crc24 /v", "", version, 1},
        {"crc24 /verbose abc.txt", "", version, 1},
    };
    dir.write("abc.txt", "abc");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command_line);
        const auto r = run(c.command_line);
        EXPECT_EQ(r.out, crlf(c.out));
        EXPECT_EQ(r.err, crlf(c.err));
        EXPECT_EQ(r.status, c.status);
    }
}

using Output = cli_fixture;

TEST_F(Output, EveryLineEndIsCrLf)
{
    dir.write("abc.txt", "abc");
    const auto r = run("crc24 abc.txt");
    EXPECT_EQ(r.out, "24 bit crc values calculated by crc24 $Revision: 1.4 $\r\n\r\n" + std::string(35, ' ') +
                         "abc.txt: 1077960\r\n");
    EXPECT_EQ(r.err, "please wait (larger files take longer)...\r\n");
    EXPECT_EQ(r.status, 0);
}

TEST_F(Output, MissingStandardOutputIsReported)
{
    dir.write("abc.txt", "abc");
    const auto r = run("crc24 abc.txt", false);
    EXPECT_EQ(r.err, crlf(progress + "crc24: write error: " + platform::describe(ERROR_INVALID_HANDLE) + "\n"));
    EXPECT_EQ(r.status, 1);
}

using Names = cli_fixture;

TEST_F(Names, MissingFileAndDirectory)
{
    fs::create_directory(dir.path() / "sub");
    const auto r = run("crc24 missing sub");
    EXPECT_EQ(r.out, crlf(report({error_line("missing", 23), error_line("sub", 24)})));
    EXPECT_EQ(r.status, 1);
}

TEST_F(Names, FileHeldWithoutSharingIsRefused)
{
    const fs::path locked = dir.write("locked.txt", "abc");
    const HANDLE holder = CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    const auto r = run("crc24 locked.txt");
    CloseHandle(holder);
    EXPECT_EQ(r.out, crlf(report({error_line("locked.txt", 24)})));
    EXPECT_EQ(r.status, 1);
}

TEST_F(Names, PathLongerThanMaxPath)
{
    std::wstring folder = L"\\\\?\\" + dir.path().wstring();
    for (wchar_t letter : {L'p', L'q', L'r'}) {
        folder += L'\\' + std::wstring(100, letter);
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr)) << GetLastError();
    }
    std::ofstream(fs::path(folder + L"\\abc.txt"), std::ios::binary) << "abc";
    const std::string name = utf8(fs::path(folder.substr(4))) + "\\abc.txt";
    ASSERT_GT(name.size(), 300u);
    const auto r = run("crc24 " + name);
    EXPECT_EQ(r.out, crlf(report({value_line(name, abc_value)})));
    EXPECT_EQ(r.status, 0);
}

TEST_F(Names, NonAsciiNameFromListShowsItsUtf8Bytes)
{
    const std::string name = "caf\xC3\xA9-\xE6\xBC\xA2.txt";
    std::ofstream(dir.path() / fs::path(std::u8string(name.begin(), name.end())), std::ios::binary) << "abc";
    dir.write("names.lst", name + "\r\n");
    const auto r = run("crc24 @names.lst");
    EXPECT_EQ(r.out, crlf(report({value_line(name, abc_value)})));
    EXPECT_EQ(r.status, 0);
}

}  // namespace
