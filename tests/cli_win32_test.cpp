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

// The output with text mode undone, for the tests that look only at the names.
std::string without_cr(std::string text)
{
    std::erase(text, '\r');
    return text;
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
    for (const std::string arg : {"/videos/a.mp4", "/v1", "/v.txt", "/V"}) {
        SCOPED_TRACE(arg);
        const auto r = run("crc24 " + arg);
        EXPECT_EQ(checked_names(without_cr(r.out)), std::vector<std::string>{arg});
        EXPECT_EQ(r.err, crlf(progress));
        EXPECT_EQ(r.status, 1);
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
    EXPECT_EQ(r.err,
              crlf(progress + "crc24: write error: " + platform::describe(ERROR_INVALID_HANDLE) + "\n"));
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

TEST_F(Names, NonAsciiNamesShowTheirUtf8Bytes)
{
    const std::string name = "caf\xC3\xA9-\xE6\xBC\xA2.txt";
    std::ofstream(dir.path() / fs::path(std::u8string(name.begin(), name.end())), std::ios::binary) << "abc";
    dir.write("names.lst", name + "\r\n");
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

using StandardInput = cli_fixture;

TEST_F(StandardInput, ATypedDashAndAtDash)
{
    dir.write("abc.txt", "abc");
    dir.write("in", "abc");
    dir.write("names.lst", "abc.txt\r\n-\r\n");
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"crc24 - -", {value_line("-", abc_value), value_line("-", "12381419")}},
        {"crc24 \"-\" abc.txt", {value_line("-", abc_value), value_line("abc.txt", abc_value)}},
        {"crc24 @-", {value_line("abc.txt", abc_value), error_line("-", 23)}},  // a listed - is a file
    };
    for (const auto& [command_line, lines] : cases) {
        SCOPED_TRACE(command_line);
        const bool list_on_input = command_line.ends_with("@-");
        const auto r = run_command_line(command_line, dir.path(), true,
                                        dir.path() / (list_on_input ? "names.lst" : "in"));
        EXPECT_EQ(r.out, crlf(report(lines)));
        EXPECT_EQ(r.err, crlf(progress));
        EXPECT_EQ(r.status, list_on_input ? 1 : 0);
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
    r = run_command_line("crc24 --check -", dir.path(), true, dir.path() / "r.crc");
    EXPECT_EQ(r.out, crlf(all_ok));
    EXPECT_EQ(r.err, crlf(summary("-", 2, 0, 0, 0, 0)));
    dir.write("b.txt", "xyZ");
    r = run("crc24 --check *.crc missing.crc");
    EXPECT_EQ(r.out, crlf(verdict_line("a.txt", "OK") + verdict_line("b.txt", "FAILED")));
    EXPECT_EQ(r.err, crlf(summary("r.crc", 1, 1, 0, 0, 0) + "crc24: cannot read report 'missing.crc': " +
                          platform::describe(ERROR_FILE_NOT_FOUND) + "\n"));
    EXPECT_EQ(r.status, 1);
}

// No Windows file name holds a control byte, but a typed or listed name may.
TEST_F(Check, ControlBytesInNamesAreEscaped)
{
    dir.write("names.lst", "a\tb\r\n\x1B[2J\r\n");
    const auto r = run("crc24 @names.lst");
    EXPECT_EQ(r.out, crlf(report({error_line("\\a\\x09b", 23), error_line("\\\\x1b[2J", 23)})));
    dir.write("gone.crc", r.out);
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
    dir.write("a1.txt", "abc");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto r = run("crc24 " + c.arguments);
        EXPECT_EQ(checked_names(without_cr(r.out)), c.names);
        EXPECT_EQ(r.err, crlf(progress));
    }
}

TEST_F(CommandLine, ProgramNameIsSplitOffByThePlatformRule)
{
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

// Files that patterns meet, each made in an order that no sorted listing has.
struct Wildcards : cli_fixture {
    void SetUp() override
    {
        for (const char* name : {"b.txt", "a.txt", "C.txt", "2.dat", "1.dat", "page.html", "README", "a"})
            dir.write(name, "abc");
        for (const char* sub : {"sub", "attr", "attr\\dir.txt"})
            fs::create_directory(dir.path() / sub);
        for (const char* name : {"sub\\s2.txt", "sub\\s1.txt"})
            dir.write(name, "abc");
        const std::pair<const char*, DWORD> attributes[] = {
            {"attr\\shown.txt", FILE_ATTRIBUTE_NORMAL},
            {"attr\\read-only.txt", FILE_ATTRIBUTE_READONLY},
            {"attr\\hidden.txt", FILE_ATTRIBUTE_HIDDEN},
            {"attr\\system.txt", FILE_ATTRIBUTE_SYSTEM},
            {"attr\\both.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
        };
        for (const auto& [name, attribute] : attributes)
            ASSERT_TRUE(SetFileAttributesW(dir.write(name, "abc").c_str(), attribute)) << name;
    }
};

TEST_F(Wildcards, PatternsAreReplacedInPlaceBySortedNames)
{
    using names = std::vector<std::string>;
    const std::string drive = utf8(dir.path().root_name());  // the scratch folder's drive, such as C:
    const std::pair<std::string, names> cases[] = {
        {"*.txt", {"C.txt", "a.txt", "b.txt"}},
        {"x.txt *.dat a.txt", {"x.txt", "1.dat", "2.dat", "a.txt"}},
        {"*.TXT", {"C.txt", "a.txt", "b.txt"}},
        {"*.zzz", {"*.zzz"}},
        {"*.*", {"1.dat", "2.dat", "C.txt", "README", "a", "a.txt", "b.txt", "page.html"}},
        {"a.*", {"a", "a.txt"}},
        {"*.txt.*", {"C.txt", "a.txt", "b.txt"}},
        {"*.htm", {"*.htm"}},
        {"?.txt", {"C.txt", "a.txt", "b.txt"}},
        {"??.txt", {"??.txt"}},
        {"sub\\*.txt", {"sub\\s1.txt", "sub\\s2.txt"}},
        {"sub/s?.*", {"sub/s1.txt", "sub/s2.txt"}},
        {".\\sub\\*", {".\\sub\\s1.txt", ".\\sub\\s2.txt"}},
        {drive + "*.dat", {drive + "1.dat", drive + "2.dat"}},
        {"ab:*.txt", {"ab:*.txt"}},
        {"attr\\*", {"attr\\read-only.txt", "attr\\shown.txt"}},
        {"attr\\h*", {"attr\\h*"}},
        {"nodir\\*.txt", {"nodir\\*.txt"}},
        {"s*\\s1.txt", {"s*\\s1.txt"}},
    };
    for (const auto& [arguments, expected] : cases) {
        SCOPED_TRACE(arguments);
        const auto r = run("crc24 " + arguments);
        EXPECT_EQ(checked_names(without_cr(r.out)), expected);
        EXPECT_EQ(r.err, crlf(progress));
    }
}

TEST_F(Wildcards, LettersFoldAsTheFileSystemFoldsThem)
{
    using names = std::vector<std::string>;
    const std::string upper = "\xC3\x89t\xC3\xA9.txt";  // Été.txt
    const std::string lower =
        "\xC3\xA9"
        "cole.txt";                                      // école.txt
    const std::string astral = "\xF0\x9F\x98\x80x.txt";  // two UTF-16 units before the x
    for (const std::string& name : {upper, lower, astral})
        std::ofstream(dir.path() / fs::path(std::u8string(name.begin(), name.end())), std::ios::binary)
            << "abc";
    const std::pair<std::string, names> cases[] = {
        {"\xC3\xA9*", {upper, lower}},
        {"\xC3\x89*", {upper, lower}},
        {"*\xC3\x89.TXT", {upper}},
        {"?t\xC3\xA9*", {upper}},  // ? takes one character, not one byte
        {"??t\xC3\xA9*", {"??t\xC3\xA9*"}},
        {"?x.txt", {astral}},
        {"\xC3\xA9T\xC3\x89.txt", {"\xC3\xA9T\xC3\x89.txt"}},  // no wildcard: not searched
    };
    for (const auto& [arguments, expected] : cases) {
        SCOPED_TRACE(arguments);
        EXPECT_EQ(checked_names(without_cr(run("crc24 " + arguments).out)), expected);
    }
}

TEST_F(Wildcards, NamesThatAPatternYieldsAreNeverSwitches)
{
    for (const auto& files : switch_like_names) {
        SCOPED_TRACE(files.front());
        temp_dir only;
        only.write_each(files, "abc");
        const auto r = run_command_line("crc24 *", only.path());
        EXPECT_EQ(checked_names(without_cr(r.out)), files);
        EXPECT_EQ(r.err, crlf(progress));
        EXPECT_EQ(r.status, 0);
    }
}

TEST_F(Wildcards, ListFileArgumentIsNeverExpanded)
{
    dir.write("@x.lst", "a.txt\r\n");
    dir.write("x.lst", "b.txt\r\n");
    const auto r = run("crc24 @*.lst");
    EXPECT_EQ(r.out, crlf(report({})));
    EXPECT_EQ(r.err, crlf(progress + "crc24: cannot read list file '*.lst': " +
                          platform::describe(ERROR_INVALID_NAME) + "\n"));
    EXPECT_EQ(r.status, 1);
}

TEST_F(Wildcards, ExpandedNamesAreChecked)
{
    const std::string drive = utf8(dir.path().root_name());
    const auto r = run("crc24 " + drive + "*.dat");
    EXPECT_EQ(r.out,
              crlf(report({value_line(drive + "1.dat", abc_value), value_line(drive + "2.dat", abc_value)})));
    EXPECT_EQ(r.status, 0);
}

using Recursion = cli_fixture;

// Names below a directory get backslashes, after the argument as typed; hidden and
// system files are walked too, and a pattern matches directories.
TEST_F(Recursion, DirectoriesAreWalkedWithTheirNamesJoinedByBackslashes)
{
    for (const char* sub : {"t", "t\\sub", "t\\.d"})
        fs::create_directory(dir.path() / sub);
    dir.write_each({"t\\sub\\a", "t\\b", "t\\.d\\e", "t\\hidden", "x.txt"}, "abc");
    ASSERT_TRUE(SetFileAttributesW((dir.path() / "t\\hidden").c_str(),
                                   FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    using names = std::vector<std::string>;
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
    const auto made = run("crc24 -r t");
    ASSERT_EQ(made.status, 0);
    dir.write("t.crc", made.out);
    const auto r = run("crc24 --check t.crc");
    EXPECT_EQ(without_cr(r.out), verdict_line("t\\b", "OK") + verdict_line("t\\sub\\a", "OK"));
    EXPECT_EQ(r.status, 0);
}

}  // namespace
