// The real crc24.exe, started with exact command lines: both streams byte for byte, and the status.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli_expected.h"
#include "platform/errors.h"
#include "run_command_line.h"
#include "temp_dir.h"
#include "text_mode.h"

namespace {

namespace fs = std::filesystem;

// One fixture type serves all the suites below: Modes, Output, Names, Check, CommandLine and
// Recursion are aliases of it, and gtest takes the alias as the suite's name. gtest builds a new
// fixture for each test, so files that one test writes into dir are not there for the next.
struct cli_fixture : ::testing::Test {
    temp_dir dir;
    // Takes the command line as one string rather than a list of arguments, so that quotes, tabs
    // and backslashes reach the program as written. It runs with dir as its folder, which is why
    // the tests can use bare names such as abc.txt.
    run_result run(const std::string& command_line, bool with_stdout = true)
    {
        return run_command_line(command_line, dir.path(), with_stdout);
    }
};

using Modes = cli_fixture;

// Expected texts are written with plain line feeds, and crlf() converts them before the
// comparison. The output is compared unchanged, so a line end that lacks its CR fails the test.
TEST_F(Modes, UsageAndVersionTexts)
{
    struct mode_case {
        std::string command_line, out, err;
        int status;
    };
    // The long switches --help and --version write to standard output with status 0. The short -v
    // and the /v forms write the version to standard error with status 1, even when other
    // arguments follow.
    const mode_case cases[] = {
        {"crc24", "", usage + try_help, 1},
        {"crc24 --help", help, "", 0},
        {"crc24 --version", long_version, "", 0},
        {"crc24 -v", "", version, 1},
        {"crc24 /v", "", version, 1},
        {"crc24 /verbose abc.txt", "", version, 1},
        {"crc24 \"/v\"", "", version, 1},
        {"crc24 /version", "", version, 1},
        {"crc24 -c /vERSION r.crc", "", version, 1},  // then letters of either case
        {"crc24 \t  ", "", usage + try_help, 1},
        {"crc24 -x a.txt", "", refusal("unknown option '-x'"), 1},
        {"crc24 @x.lst abc.txt", "", refusal("'abc.txt' is not an @LIST argument; list mode takes no other"),
         1},
        // The program name is written as names are, where it needs it.
        {"\"crc\x1b[2J\"", "", renamed(usage, "\\crc\\x1b[2J") + try_help, 1},
        {"\"a\tb\" -v", "", renamed(version, "\\a\\x09b"), 1},
        {"\" crc24.exe\" --help", renamed(help, "\\\\x20crc24.exe"), "", 0},
        {"\"C:\\my tools\\crc24.exe\" --version", long_version_of("C:\\my tools\\crc24.exe"), "", 0},
    };
    // This file exists so that a row such as "/verbose abc.txt" would show a value line if the
    // command went on to check the name instead of stopping at the switch.
    dir.write("abc.txt", "abc");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command_line);
        const auto r = run(c.command_line);
        EXPECT_EQ(r.out, crlf(c.out));
        EXPECT_EQ(r.err, crlf(c.err));
        EXPECT_EQ(r.status, c.status);
    }
}

// /v takes only letters after it: /videos/a.mp4 is a path from the root of the drive.
TEST_F(Modes, SlashVWithMoreThanLettersIsAName)
{
    // "/V" is here because the v itself must be lower case, although the letters after it may be
    // of either case, as in /vERSION above. Each name must be absent from the root of the drive,
    // since a reason is expected for every one.
    for (const std::string arg : {"/videos/a.mp4", "/v1", "/v.txt", "/V"}) {
        SCOPED_TRACE(arg);
        const auto r = run("crc24 " + arg);
        EXPECT_EQ(checked_names(without_cr(r.out)), std::vector<std::string>{arg});
        EXPECT_TRUE(r.err.starts_with(crlf(progress))) << r.err;
        EXPECT_EQ(reasoned_names(without_cr(r.err)), std::vector<std::string>{arg});
        EXPECT_EQ(r.status, 1);
    }
}

using Output = cli_fixture;

TEST_F(Output, EveryLineEndIsCrLf)
{
    dir.write("abc.txt", "abc");
    const auto r = run("crc24 abc.txt");
    // Spelled out byte by byte instead of being built with report() and crlf(), so that a mistake
    // in those helpers cannot hide a wrong line end here. The 35 blanks and the seven characters
    // of the name end at column 42.
    EXPECT_EQ(r.out, "24 bit crc values calculated by crc24 $Revision: 1.4 $\r\n\r\n" + std::string(35, ' ') +
                         "abc.txt: 1077960\r\n");
    EXPECT_EQ(r.err, "please wait (larger files take longer)...\r\n");
    EXPECT_EQ(r.status, 0);
}

TEST_F(Output, MissingStandardOutputIsReported)
{
    dir.write("abc.txt", "abc");
    // Passing false starts the command without a standard output. The progress line is still
    // expected on standard error, followed by the system's text for an invalid handle.
    const auto r = run("crc24 abc.txt", false);
    EXPECT_EQ(r.err,
              crlf(progress + "crc24: write error: " + platform::describe(ERROR_INVALID_HANDLE) + "\n"));
    EXPECT_EQ(r.status, 1);
}

using Names = cli_fixture;

TEST_F(Names, MissingFileAndDirectory)
{
    fs::create_directory(dir.path() / "sub");
    // A switch that comes after names is taken as a name: --check gets error 23 like any missing
    // file, and its reason carries a hint about options.
    const auto r = run("crc24 missing sub --check");
    EXPECT_EQ(r.out,
              crlf(report({error_line("missing", 23), error_line("sub", 24), error_line("--check", 23)})));
    // The system's own texts, with the hints: a period that ends one gives way to its hint.
    const std::string denied = platform::describe(ERROR_ACCESS_DENIED);
    const std::string not_found = platform::describe(ERROR_FILE_NOT_FOUND);
    // find_last_not_of('.') + 1 is the length without closing periods: in "Access is denied." the
    // last other character has index 15, so 16 characters stay and the hint follows them. A text
    // without a closing period is kept whole.
    EXPECT_EQ(r.err, crlf(progress + reason_line("missing", ERROR_FILE_NOT_FOUND) + "crc24: sub: " +
                          denied.substr(0, denied.find_last_not_of('.') + 1) + walk_hint + "\n" +
                          "crc24: --check: " + not_found.substr(0, not_found.find_last_not_of('.') + 1) +
                          option_hint + "\n"));
    EXPECT_EQ(r.status, 1);
}

TEST_F(Names, FileHeldWithoutSharingIsRefused)
{
    const fs::path locked = dir.write("locked.txt", "abc");
    // A share mode of 0 makes every other open of the file fail while this handle is open, so the
    // handle has to outlive the run. The file exists but cannot be read, which gives error 24, not
    // the 23 of a missing name.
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
        // CreateDirectoryW makes just the last folder of a path, so each level is created before
        // the next is added. Three levels of a backslash and 100 letters add 303 characters to the
        // scratch path.
        folder += L'\\' + std::wstring(100, letter);
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr)) << GetLastError();
    }
    std::ofstream(fs::path(folder + L"\\abc.txt"), std::ios::binary) << "abc";
    // substr(4) drops the four characters of \\?\, so the command is given the ordinary long path
    // and has to cope with its length itself.
    const std::string name = utf8(fs::path(folder.substr(4))) + "\\abc.txt";
    ASSERT_GT(name.size(), 300u);
    const auto r = run("crc24 " + name);
    EXPECT_EQ(r.out, crlf(report({value_line(name, abc_value)})));
    EXPECT_EQ(r.status, 0);
}

TEST_F(Names, NonAsciiNamesShowTheirUtf8Bytes)
{
    const std::string name = "caf\xC3\xA9-\xE6\xBC\xA2.txt";
    // The u8string makes fs::path read the bytes as UTF-8 instead of the active code page. The
    // stream is a temporary, so the file is flushed and closed by the end of this statement,
    // before any run.
    std::ofstream(dir.path() / fs::path(std::u8string(name.begin(), name.end())), std::ios::binary) << "abc";
    dir.write("names.lst", name + "\r\n");
    // The number is how many times the same value line is expected. The last case names the file
    // directly and through a pattern, and both lines stay: duplicates are not merged.
    const std::pair<std::string, std::size_t> cases[] = {
        {"crc24 " + name, 1},
        {"crc24 caf*", 1},
        {"crc24 @names.lst", 1},
        {"crc24 " + name + " caf*", 2},
    };
    for (const auto& [command_line, times] : cases) {
        SCOPED_TRACE(command_line);
        const auto r = run(command_line);
        EXPECT_EQ(r.out, crlf(report(std::vector(times, value_line(name, abc_value)))));
        EXPECT_EQ(r.status, 0);
    }
}

using Check = cli_fixture;

// A report written under Windows, CR LF and all, read back from a file and from standard input.
TEST_F(Check, ReportRoundTripAndStandardInput)
{
    dir.write("a.txt", "abc");
    dir.write("b.txt", "xyz");
    const auto made = run("crc24 a.txt b.txt");
    ASSERT_EQ(made.status, 0);
    dir.write("r.crc", made.out);
    const std::string all_ok = verdict_line("a.txt", "OK") + verdict_line("b.txt", "OK");
    auto r = run("crc24 --check r.crc");
    EXPECT_EQ(r.out, crlf(all_ok));
    EXPECT_EQ(r.err, crlf(summary("r.crc", 2, 0, 0, 0, 0)));
    EXPECT_EQ(r.status, 0);
    // The last argument is the file that feeds standard input. The verdicts match those of the run
    // before, while the summary calls the report "-".
    r = run_command_line("crc24 --check -", dir.path(), true, dir.path() / "r.crc");
    EXPECT_EQ(r.out, crlf(all_ok));
    EXPECT_EQ(r.err, crlf(summary("-", 2, 0, 0, 0, 0)));
    // The new content has the same length as the old, so the change shows in the checksum alone.
    dir.write("b.txt", "xyZ");
    // The pattern finds r.crc, whose verdicts and summary still come out in full although the
    // second report is missing. Either the failed entry or the missing report is reason for status
    // 1.
    r = run("crc24 --check *.crc missing.crc");
    EXPECT_EQ(r.out, crlf(verdict_line("a.txt", "OK") + verdict_line("b.txt", "FAILED")));
    EXPECT_EQ(r.err, crlf(summary("r.crc", 1, 1, 0, 0, 0) + "crc24: cannot read report 'missing.crc': " +
                          platform::describe(ERROR_FILE_NOT_FOUND) + "\n"));
    EXPECT_EQ(r.status, 1);
}

// No Windows file name holds a control byte, but a typed or listed name may.
TEST_F(Check, ControlBytesInNamesAreEscaped)
{
    // An escaped name starts with a marking backslash, and each control byte becomes \x and two
    // hex digits: a, TAB, b is written \a\x09b. A name that begins with ESC therefore starts with
    // two backslashes, the mark and then \x1b.
    dir.write("names.lst", "a\tb\r\n\x1B[2J\r\n");
    const auto r = run("crc24 @names.lst");
    EXPECT_EQ(r.out, crlf(report({error_line("\\a\\x09b", 23), error_line("\\\\x1b[2J", 23)})));
    dir.write("gone.crc", r.out);
    // The report holds two error lines and no value to compare, so no verdict is printed. Both
    // entries are counted in the summary's fourth number, and the status is 1.
    const auto checked = run("crc24 --check gone.crc");
    EXPECT_EQ(checked.out, "");
    EXPECT_EQ(checked.err, crlf(summary("gone.crc", 0, 0, 0, 2, 0)));
    EXPECT_EQ(checked.status, 1);
}

// Windows names may start with a blank or hold a C1 control: both are escaped, and
// the check reads them back to the same files.
TEST_F(Check, LeadingBlanksAndC1ControlsInNamesAreEscaped)
{
    const std::pair<std::string, std::string> names[] = {{" lead.txt", "\\\\x20lead.txt"},
                                                         {"csi\xC2\x9Bm.txt", "\\csi\\xc2\\x9bm.txt"}};
    // A decoy: if the leading blank were lost on the way, the command would read this file instead
    // of " lead.txt", and its different content would give another value.
    dir.write("lead.txt", "not abc");
    std::string list, verdicts;
    std::vector<std::string> lines;
    for (const auto& [name, written] : names) {
        std::ofstream(dir.path() / fs::path(std::u8string(name.begin(), name.end())), std::ios::binary)
            << "abc";
        list += name + "\r\n";
        lines.push_back(value_line(written, abc_value));
        verdicts += verdict_line(written, "OK");
    }
    dir.write("names.lst", list);
    const auto made = run("crc24 @names.lst");
    EXPECT_EQ(made.out, crlf(report(lines)));
    dir.write("r.crc", made.out);
    const auto checked = run("crc24 --check r.crc");
    EXPECT_EQ(checked.out, crlf(verdicts));
    EXPECT_EQ(checked.status, 0);
}

using CommandLine = cli_fixture;

TEST_F(CommandLine, SplitByTheQuotingRules)
{
    struct split_case {
        const char* label;
        std::string arguments;
        std::vector<std::string> names;
    };
    // Before a quote, each pair of backslashes gives one. An odd one left over makes the quote
    // literal: three and a quote give \" while four and a quote give two backslashes and open a
    // quoted part. An argument that starts with a quote is not expanded as a pattern, but a"*".txt
    // starts with a letter and is.
    const split_case cases[] = {
        {"blanks and tabs separate", " a  b\tc\t", {"a", "b", "c"}},
        {"quotes keep blanks", "\"a b\" c", {"a b", "c"}},
        {"empty quotes are an empty name", "\"\"", {""}},
        {"quotes inside a name", "a\"b c\"d", {"ab cd"}},
        {"quotes in a row", "\"a\"\"b\"", {"ab"}},
        {"unterminated quote", "\"abc", {"abc"}},
        {"one backslash makes a quote literal", "\\\"a", {"\"a"}},
        {"two backslashes give one and quote", "\\\\\"a b\"", {"\\a b"}},
        {"three backslashes give one and a literal quote", "\\\\\\\"a", {"\\\"a"}},
        {"four backslashes give two and quote", "\\\\\\\\\" x\"", {"\\\\ x"}},
        {"backslashes before no quote stay", "a\\b\\\\c dir\\", {"a\\b\\\\c", "dir\\"}},
        {"quoted patterns stay", "\"*.txt\" \"\"*.txt", {"*.txt", "*.txt"}},
        {"a quote after the first byte protects nothing", "a\"*\".txt", {"a1.txt"}},
    };
    // Matches *.txt, so the quoted patterns in the table stay as typed because of their quotes and
    // not for want of a file.
    dir.write("a1.txt", "abc");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto r = run("crc24 " + c.arguments);
        EXPECT_EQ(checked_names(without_cr(r.out)), c.names);
        EXPECT_TRUE(r.err.starts_with(crlf(progress))) << r.err;
        EXPECT_EQ(reasoned_names(without_cr(r.err)), checked_names(without_cr(r.out), true));
    }
}

TEST_F(CommandLine, ProgramNameIsSplitOffByThePlatformRule)
{
    // A quoted program name ends at its closing quote, so in "crc24"x the x is already the first
    // argument with no blank between. Written raw, the line break in the last name would leave "y:
    // 1" on a line of its own, much like a value line.
    const std::pair<std::string, std::string> cases[] = {
        {"crc24 x", "crc24"},
        {"crc24.exe\tx", "crc24.exe"},
        {"\"C:\\odd dir\\crc24.exe\" x", "C:\\odd dir\\crc24.exe"},
        {"\"crc24\"x", "crc24"},
        {"\"x\n  y: 1\" x", "\\x\\x0a  y: 1"},  // escaped, as names are
    };
    for (const auto& [command_line, program] : cases) {
        SCOPED_TRACE(command_line);
        const auto r = run(command_line);
        EXPECT_EQ(without_cr(r.out), "24 bit crc values calculated by " + program + " $Revision: 1.4 $\n" +
                                         error_line("x", 23) + "\n");
    }
}

using Recursion = cli_fixture;

// Names below a directory get backslashes, after the argument as typed; hidden and
// system files are walked too, and a pattern matches directories.
TEST_F(Recursion, DirectoriesAreWalkedWithTheirNamesJoinedByBackslashes)
{
    // Parents come first, since create_directory does not make missing ones.
    for (const char* sub : {"t", "t\\sub", "t\\.d"})
        fs::create_directory(dir.path() / sub);
    dir.write_each({"t\\sub\\a", "t\\b", "t\\.d\\e", "t\\hidden", "x.txt"}, "abc");
    ASSERT_TRUE(SetFileAttributesW((dir.path() / "t\\hidden").c_str(),
                                   FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    using names = std::vector<std::string>;
    // Expected names are in sorted order, with files and folders mixed: .d, b, hidden, sub. A
    // separator typed at the end is kept and not doubled, so "t/" gives t/b, while deeper levels
    // are joined with a backslash, as in t/sub\a.
    const std::pair<std::string, names> cases[] = {
        {"t", {"t\\.d\\e", "t\\b", "t\\hidden", "t\\sub\\a"}},
        {"t\\", {"t\\.d\\e", "t\\b", "t\\hidden", "t\\sub\\a"}},
        {"t/", {"t/.d\\e", "t/b", "t/hidden", "t/sub\\a"}},
        {"*", {"t\\.d\\e", "t\\b", "t\\hidden", "t\\sub\\a", "x.txt"}},
        {"x.txt", {"x.txt"}},
    };
    for (const auto& [argument, expected] : cases) {
        SCOPED_TRACE(argument);
        const auto r = run("crc24 -r " + argument);
        EXPECT_EQ(checked_names(without_cr(r.out)), expected);
        EXPECT_EQ(r.err, crlf(progress));
        EXPECT_EQ(r.status, 0);
    }
}

TEST_F(Recursion, ReportChecksBack)
{
    fs::create_directories(dir.path() / "t\\sub");
    dir.write_each({"t\\sub\\a", "t\\b"}, "abc");
    // The report holds names relative to the scratch folder, such as t\sub\a. The check finds them
    // again because it runs in that same folder.
    const auto made = run("crc24 -r t");
    ASSERT_EQ(made.status, 0);
    dir.write("t.crc", made.out);
    const auto r = run("crc24 --check t.crc");
    EXPECT_EQ(without_cr(r.out), verdict_line("t\\b", "OK") + verdict_line("t\\sub\\a", "OK"));
    EXPECT_EQ(r.status, 0);
}

}  // namespace
