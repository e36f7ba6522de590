// The real binary, run in scratch directories: exact bytes on both streams and the exit status.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "cli_expected.h"
#include "reader/crc24.h"
#include "run_binary.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

struct cli_fixture : ::testing::Test {
    temp_dir dir;
    run_result run(const std::vector<std::string>& args, stdout_target out = stdout_target::capture)
    {
        return run_crc24(args, {dir.path(), out, {}});
    }
};

struct mode_case {
    std::vector<std::string> args;
    std::string out, err;
    int status;
};

using Modes = cli_fixture;

TEST_F(Modes, UsageAndVersionTexts)
{
    const mode_case cases[] = {
        {{}, "", usage, 1},       {{"--help"}, help, "", 0},      {{"--version"}, long_version, "", 0},
        {{"-v"}, "", version, 1}, {{"-verbose"}, "", version, 1}, {{"-version", "abc.txt"}, "", version, 1},
    };
    dir.write("abc.txt", "abc");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "no argument" : c.args.front());
        const auto r = run(c.args);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, c.status);
    }
}

TEST_F(Modes, FirstArgumentsThatAreFileNames)
{
    // Only '-' followed by 'v' is the switch; on POSIX '/' starts a path.
    for (const std::string arg : {"/v", "xv", "sv.dat", "-V", "v", ""}) {
        SCOPED_TRACE("argument '" + arg + "'");
        const auto r = run({arg});
        EXPECT_EQ(r.out, report({error_line(arg, 23)}));
        EXPECT_EQ(r.err, progress);
        EXPECT_EQ(r.status, 1);
    }
    dir.write("sv.dat", "abc");
    EXPECT_EQ(run({"sv.dat"}).out, report({value_line("sv.dat", abc_value)}));
}

using Names = cli_fixture;

TEST_F(Names, ValueAndErrorLines)
{
    dir.write("abc.txt", "abc");
    const auto r = run({"abc.txt", "nope1"});
    EXPECT_EQ(r.out, banner + "\n" + std::string(35, ' ') + "abc.txt: 1077960" + "\n" + std::string(37, ' ') +
                         "nope1: error 23" + "\n");
    EXPECT_EQ(r.err, progress);
    EXPECT_EQ(r.status, 1);
}

TEST_F(Names, NameFieldIs42BytesRightAligned)
{
    const std::pair<std::size_t, std::size_t> widths[] = {{9, 33}, {41, 1}, {42, 0}, {50, 0}};
    for (auto [length, fill] : widths) {
        const std::string name(length, 'n');
        dir.write(name, "abc");
        const auto r = run({name});
        EXPECT_EQ(r.out, banner + "\n" + std::string(fill, ' ') + name + ": " + abc_value + "\n")
            << "name of " << length << " bytes";
    }
}

TEST_F(Names, StatusIsZeroOnlyWhenEveryFileWasRead)
{
    dir.write("good", "abc");
    const std::pair<std::vector<std::string>, int> cases[] = {
        {{"good"}, 0},
        {{"good", "good"}, 0},
        {{"bad", "good"}, 1},
        {{"good", "bad"}, 1},
    };
    for (const auto& [args, status] : cases)
        EXPECT_EQ(run(args).status, status) << args.front() << " " << args.back();
}

TEST_F(Names, LaterArgumentsAreAlwaysFileNames)
{
    dir.write("abc.txt", "abc");
    const auto r = run({"abc.txt", "@list", "-v"});
    EXPECT_EQ(r.out,
              report({value_line("abc.txt", abc_value), error_line("@list", 23), error_line("-v", 23)}));
}

using ListFile = cli_fixture;

TEST_F(ListFile, LineEndsBlankLinesAndBlanks)
{
    dir.write("abc.txt", "abc");
    dir.write("one.bin", std::string(1, '\0'));
    dir.write("line\nend", "abc");
    const std::string two = value_line("abc.txt", abc_value) + value_line("one.bin", "2582776");
    struct list_case {
        const char* label;
        std::string list;
        std::string out;
    };
    const list_case cases[] = {
        {"LF", "abc.txt\none.bin\n", report({two})},
        {"CR LF", "abc.txt\r\none.bin\r\n", report({two})},
        {"unterminated last line", "abc.txt\none.bin", report({two})},
        {"blank line", "abc.txt\n\none.bin\n",
         report({value_line("abc.txt", abc_value), error_line("", 23), value_line("one.bin", "2582776")})},
        {"blanks belong to the name", " abc.txt\nabc.txt \n",
         report({error_line(" abc.txt", 23), error_line("abc.txt ", 23)})},
        {"empty list", "", report({})},
        {"only an end-of-file mark", "\x1A", report({})},
        {"NUL-separated, a name holding a line end", "abc.txt\0line\nend\0"s,
         report({value_line("abc.txt", abc_value), value_line("\\line\\x0aend", abc_value)})},  // escaped
        {"NUL inside a line", "one.bin\nabc.txt\0one.bin\n"s,
         report({value_line("one.bin", "2582776"), two})},
        {"NULs make no empty name", "abc.txt\0\0one.bin\0"s, report({two})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        dir.write("names.lst", c.list);
        const auto r = run({"@names.lst"});
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, progress);
        EXPECT_EQ(r.status, c.out.find("error") == std::string::npos ? 0 : 1);
    }
}

TEST_F(ListFile, FindPrint0ThroughAPipe)
{
    fs::create_directory(dir.path() / "sub");
    dir.write("sub/two\nlines", "abc");
    dir.write("sub/one.bin", std::string(1, '\0'));
    // bash's exec -a keeps the program name that the banner shows; under a cross build's
    // emulator, qemu-user's QEMU_ARGV0 hands it on to the binary.
    const std::vector<std::string> pipe = {
        "/bin/bash", "-c",
        "find sub -type f -print0 | sort -z | QEMU_ARGV0=crc24 exec -a crc24 \"$0\" \"$@\""};
    const auto r = run_crc24({"@/dev/stdin"}, {dir.path(), stdout_target::capture, pipe});
    // The name holding a line end comes out in the escaped form.
    EXPECT_EQ(r.out,
              report({value_line("sub/one.bin", "2582776"), value_line("\\sub/two\\x0alines", abc_value)}));
    EXPECT_EQ(r.err, progress);
    EXPECT_EQ(r.status, 0);
}

TEST_F(ListFile, LongLineIsOneName)
{
    const std::string name(200, 'L');
    dir.write(name, "abc");
    dir.write("names.lst", name + "\n");
    EXPECT_EQ(run({"@names.lst"}).out, report({value_line(name, abc_value)}));
}

TEST_F(ListFile, FurtherArgumentsAreIgnoredAndTheListMayNameItself)
{
    dir.write("abc.txt", "abc");
    dir.write("self.lst", "abc.txt\nself.lst\n");
    const auto r = run({"@self.lst", "missing", "-v"});
    const crc24 self((dir.path() / "self.lst").c_str());
    EXPECT_EQ(r.out, report({value_line("abc.txt", abc_value),
                             value_line("self.lst", std::to_string(self.value()))}));
    EXPECT_EQ(r.status, 0);
}

TEST_F(ListFile, UnreadableListIsReported)
{
    fs::create_directory(dir.path() / "sub");
    const std::pair<std::string, std::string> cases[] = {
        {"@missing.lst", "crc24: cannot read list file 'missing.lst': No such file or directory\n"},
        {"@", "crc24: cannot read list file '': No such file or directory\n"},
        {"@v", "crc24: cannot read list file 'v': No such file or directory\n"},
        {"@sub", "crc24: cannot read list file 'sub': Is a directory\n"},
    };
    for (const auto& [arg, message] : cases) {
        SCOPED_TRACE(arg);
        const auto r = run({arg});
        EXPECT_EQ(r.out, report({}));
        EXPECT_EQ(r.err, progress + message);
        EXPECT_EQ(r.status, 1);
    }
}

TEST_F(ListFile, EveryNameUnreadableGivesStatus1)
{
    dir.write("names.lst", "a\nb\n");
    const auto r = run({"@names.lst"});
    EXPECT_EQ(r.out, report({error_line("a", 23), error_line("b", 23)}));
    EXPECT_EQ(r.status, 1);
}

// A small tree and the report of it, made by the command itself.
struct Check : cli_fixture {
    const std::string long_name = std::string(45, 'L') + ".txt";
    const std::vector<std::string> names = {"a.txt", "sub/b.bin", long_name};

    void SetUp() override
    {
        fs::create_directory(dir.path() / "sub");
        dir.write("a.txt", "abc");
        dir.write("sub/b.bin", std::string(3000, 'b'));
        dir.write(long_name, "");
        std::vector<std::string> args = names;
        const auto made = run(args);
        ASSERT_EQ(made.status, 0);
        dir.write("r.crc", made.out);
    }
    std::string all_ok() const
    {
        std::string out;
        for (const auto& name : names)
            out += verdict_line(name, "OK");
        return out;
    }
};

TEST_F(Check, VerdictsSummariesAndStatuses)
{
    struct check_case {
        const char* label;
        std::function<void(const temp_dir&)> change;
        std::vector<std::string> args;
        std::string input, out, err;
        int status;
    };
    const auto ok = [this](const std::string& name) { return verdict_line(name, "OK"); };
    const std::string tail = ok("sub/b.bin") + ok(long_name);
    const check_case cases[] = {
        {"round trip", {}, {"--check", "r.crc"}, "", all_ok(), summary("r.crc", 3, 0, 0, 0, 0), 0},
        {"changed file",
         [](const temp_dir& d) { d.write("a.txt", "abd"); },
         {"--check", "r.crc"},
         "",
         verdict_line("a.txt", "FAILED") + tail,
         summary("r.crc", 2, 1, 0, 0, 0),
         1},
        {"deleted file",
         [](const temp_dir& d) { fs::remove(d.path() / "a.txt"); },
         {"--check", "r.crc"},
         "",
         verdict_line("a.txt", "error 23") + tail,
         summary("r.crc", 2, 0, 1, 0, 0),
         1},
        {"report on standard input", {}, {"--check", "-"}, "r.crc", all_ok(), summary("-", 3, 0, 0, 0, 0), 0},
        {"standard input twice",
         {},
         {"--check", "-", "-"},
         "r.crc",
         all_ok(),
         summary("-", 3, 0, 0, 0, 0) + "crc24: -: no result line\n",
         0},
        {"two reports, one missing",
         {},
         {"--check", "missing.crc", "r.crc"},
         "",
         all_ok(),
         "crc24: cannot read report 'missing.crc': No such file or directory\n" +
             summary("r.crc", 3, 0, 0, 0, 0),
         1},
        {"reports from a pattern",
         {},
         {"--check", "*.crc"},
         "",
         all_ok(),
         summary("r.crc", 3, 0, 0, 0, 0),
         0},
        {"CR LF line ends and a final 0x1A",
         [](const temp_dir& d) {
             d.write("w.crc", banner + "\r\n" + value_line("a.txt", abc_value) + "\r\n\x1A");
         },
         {"--check", "w.crc"},
         "",
         ok("a.txt"),
         summary("w.crc", 1, 0, 0, 0, 0),
         0},
        {"error lines are not checked",
         [](const temp_dir& d) { d.write("e.crc", error_line("gone", 23) + value_line("a.txt", abc_value)); },
         {"--check", "e.crc"},
         "",
         ok("a.txt"),
         summary("e.crc", 1, 0, 0, 1, 0),
         0},
        {"only error lines: nothing checked",
         [](const temp_dir& d) { d.write("e.crc", error_line("gone", 24)); },
         {"--check", "e.crc"},
         "",
         "",
         summary("e.crc", 0, 0, 0, 1, 0),
         1},
        {"malformed lines are counted and checking goes on",
         [](const temp_dir& d) {
             d.write("m.crc", value_line("a.txt", "16777216") + value_line("a.txt", abc_value) + "\nstray\n");
         },
         {"--check", "m.crc"},
         "",
         ok("a.txt"),
         "crc24: m.crc: line 2: not a result line\n"  // the empty first line is skipped
         "crc24: m.crc: line 4: not a result line\n" +
             summary("m.crc", 1, 0, 0, 0, 2),
         1},
        {"report without a result line",
         [](const temp_dir& d) { d.write("b.crc", banner + "\n"); },
         {"--check", "b.crc"},
         "",
         "",
         "crc24: b.crc: no result line\n",
         1},
        {"no report",
         {},
         {"--check"},
         "",
         "",
         "crc24: --check needs at least one report\nTry 'crc24 --help' for more information.\n",
         1},
        {"a later --check is a file name",
         {},
         {"a.txt", "--check"},
         "",
         report({value_line("a.txt", abc_value), error_line("--check", 23)}),
         progress,
         1},
        {"a file called --check",
         [](const temp_dir& d) { d.write("--check", "abc"); },
         {"./--check"},
         "",
         report({value_line("./--check", abc_value)}),
         progress,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SetUp();
        if (c.change)
            c.change(dir);
        run_options options{dir.path(), stdout_target::capture, {}};
        if (!c.input.empty())
            options.input = dir.path() / c.input;
        const auto r = run_crc24(c.args, options);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, c.status);
    }
}

// Names that would break a line or reach the terminal raw, and how they are written.
const std::pair<std::string, std::string> control_names[] = {
    {"line\nfeed", "\\line\\x0afeed"}, {"car\rriage", "\\car\\x0driage"},
    {"\x1B[2Jesc", "\\\\x1b[2Jesc"},   {"a\tb", "\\a\\x09b"},
    {"del\x7F", "\\del\\x7f"},         {"back\\slash\n", "\\back\\\\slash\\x0a"},
};

bool holds_control_byte_but_lf(const std::string& text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\n') || byte == 0x7F;
    });
}

TEST_F(Check, NamesWithControlBytesAreEscapedAndReadBack)
{
    for (const auto& [name, written] : control_names) {
        SCOPED_TRACE(written);
        temp_dir tree;
        tree.write(name, "abc");
        const auto made = run_crc24({name, name + "x"}, {tree.path(), stdout_target::capture, {}});
        EXPECT_EQ(made.out, report({value_line(written, abc_value), error_line(written + "x", 23)}));
        EXPECT_FALSE(holds_control_byte_but_lf(made.out));
        tree.write("r.crc", made.out);
        const auto checked = run_crc24({"--check", "r.crc"}, {tree.path(), stdout_target::capture, {}});
        EXPECT_EQ(checked.out, verdict_line(written, "OK"));
        EXPECT_EQ(checked.err, summary("r.crc", 1, 0, 0, 1, 0));
        EXPECT_EQ(checked.status, 0);
    }
}

TEST_F(Check, EscapedNamesFromAListAndInVerdicts)
{
    dir.write("gone.lst", "a\tb\n\x1B");
    auto r = run({"@gone.lst"});
    EXPECT_EQ(r.out, report({error_line("\\a\\x09b", 23), error_line("\\\\x1b", 23)}));
    dir.write("gone.crc", value_line("\\a\\x09b", "5"));
    r = run({"--check", "gone.crc"});
    EXPECT_EQ(r.out, verdict_line("\\a\\x09b", "error 23"));
}

const std::string ete_name =
    "utf8/\xC3\x89t\xC3\xA9_\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt";  // Été_日本語.txt

// Files, directories and links that patterns meet, each made in an order that no
// sorted listing has.
struct Wildcards : cli_fixture {
    void SetUp() override
    {
        for (const char* name : {"b.txt", "a.txt", "C.txt", "2.dat", "1.dat", "@x.lst"})
            dir.write(name, "abc");
        dir.write("x.lst", "a.txt\n");
        for (const char* sub : {"sub", "odd", "odd/dir", "lit", "exists", "exists/d*", "utf8"})
            fs::create_directory(dir.path() / sub);
        for (const char* name :
             {"sub/s2.txt", "sub/s1.txt", "sub/.h.txt", "odd/file", "odd/.hidden", "lit/b", "lit/[a]",
              "lit/ab", "lit/a", "lit/a\\b", "lit/a:1", "exists/abc", "exists/a?c", "exists/dz", "exists/lx"})
            dir.write(name, "abc");
        dir.write(ete_name, "abc");
        fs::create_symlink("file", dir.path() / "odd/tofile");
        fs::create_symlink("dir", dir.path() / "odd/todir");
        fs::create_symlink("nowhere", dir.path() / "odd/dangling");
        fs::create_symlink("/dev/null", dir.path() / "odd/device");
        fs::create_symlink("nowhere", dir.path() / "exists/l?");
    }
};

TEST_F(Wildcards, PatternsAreReplacedInPlaceBySortedNames)
{
    using names = std::vector<std::string>;
    const std::pair<names, names> cases[] = {
        {{"*.txt"}, {"C.txt", "a.txt", "b.txt"}},
        {{"x.txt", "*.dat", "a.txt"}, {"x.txt", "1.dat", "2.dat", "a.txt"}},
        {{"*.txt", "a.txt"}, {"C.txt", "a.txt", "b.txt", "a.txt"}},
        {{"*.zzz"}, {"*.zzz"}},
        {{"*.TXT"}, {"*.TXT"}},
        {{"sub/*.txt"}, {"sub/s1.txt", "sub/s2.txt"}},
        {{"./sub/s?.*"}, {"./sub/s1.txt", "./sub/s2.txt"}},
        {{"odd/*"}, {"odd/file", "odd/tofile"}},
        {{"odd/.*"}, {"odd/.hidden"}},
        {{"sub/.*"}, {"sub/.h.txt"}},
        {{"sub/?h.txt"}, {"sub/?h.txt"}},
        {{"lit/[a]*"}, {"lit/[a]"}},
        {{"lit/?"}, {"lit/a", "lit/b"}},
        {{"lit/a?"}, {"lit/ab"}},
        {{"lit/a\\?"}, {"lit/a\\b"}},
        {{"lit/a:*"}, {"lit/a:1"}},
        {{"utf8/?t\xC3\xA9*"}, {ete_name}},  // ? takes one character, É's two bytes
        {{"utf8/??t\xC3\xA9*"}, {"utf8/??t\xC3\xA9*"}},
        {{"nodir/*.txt"}, {"nodir/*.txt"}},
        {{"*/s1.txt"}, {"*/s1.txt"}},
        {{"s?b/s1.txt"}, {"s?b/s1.txt"}},
        {{"\x01*.txt"}, {"\\\\x01*.txt"}},  // as the escaped form writes it
        // A name that exists as it stands is that name: the shell may have expanded it already.
        {{"exists/a?c", "exists/abc"}, {"exists/a?c", "exists/abc"}},
        {{"exists/d*"}, {"exists/d*"}},
        {{"exists/l?"}, {"exists/l?"}},
        {{"exists/?bc"}, {"exists/abc"}},
    };
    for (const auto& [args, expected] : cases) {
        SCOPED_TRACE(args.front());
        const auto r = run(args);
        EXPECT_EQ(checked_names(r.out), expected);
        EXPECT_EQ(r.err, progress);
    }
}

TEST_F(Wildcards, ListFileArgumentIsNeverExpanded)
{
    auto r = run({"@*.lst"});
    EXPECT_EQ(r.out, report({}));
    EXPECT_EQ(r.err, progress + "crc24: cannot read list file '*.lst': No such file or directory\n");
    EXPECT_EQ(r.status, 1);
    dir.write("*.lst", "b.txt\n");
    r = run({"@*.lst"});
    EXPECT_EQ(r.out, report({value_line("b.txt", abc_value)}));
    EXPECT_EQ(r.status, 0);
}

TEST_F(Wildcards, NamesThatAPatternYieldsAreNeverSwitches)
{
    for (const auto& files : switch_like_names) {
        SCOPED_TRACE(files.front());
        temp_dir only;
        only.write_each(files, "abc");
        const auto r = run_crc24({"*"}, {only.path(), stdout_target::capture, {}});
        EXPECT_EQ(checked_names(r.out), files);
        EXPECT_EQ(r.err, progress);
        EXPECT_EQ(r.status, 0);
    }
}

// Runs the binary with its data segment limited, as far too little memory.
run_result run_short_of_memory(const temp_dir& dir, const std::vector<std::string>& args)
{
    return run_crc24(args, {dir.path(), stdout_target::capture, {"/usr/bin/prlimit", "--data=1048576"}});
}

// Why a child under a tight memory limit cannot show anything here, or null.
const char* memory_limit_unusable()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return "the sanitizer reserves far more memory than the limit allows";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    return "the sanitizer reserves far more memory than the limit allows";
#endif
#endif
#ifdef CRC24_EMULATOR
    return "the limit would hold the emulator, which needs far more memory than the command";
#endif
    if (access("/usr/bin/prlimit", X_OK) != 0)
        return "prlimit is missing";
    return nullptr;
}

using MemoryLimit = cli_fixture;

TEST_F(MemoryLimit, DuringArgumentPreparationNothingRuns)
{
    if (const char* reason = memory_limit_unusable())
        GTEST_SKIP() << reason;
    // Copies of these need more than the limit allows; the kernel takes them as they are.
    const std::vector<std::string> args(15, std::string(100 * 1024, 'x'));
    const auto r = run_short_of_memory(dir, args);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "crc24: out of memory\n");
    EXPECT_EQ(r.status, 8);
    EXPECT_EQ(run(args).status, 1) << "without the limit the names are checked";
}

TEST_F(MemoryLimit, LaterFailuresEndTheSameWay)
{
    if (const char* reason = memory_limit_unusable())
        GTEST_SKIP() << reason;
    dir.write("huge.lst", std::string(8 * 1024 * 1024, 'n'));
    const auto r = run_short_of_memory(dir, {"@huge.lst"});
    EXPECT_EQ(r.out, "24 bit crc values calculated by " CRC24_BINARY " $Revision: 1.4 $\n");
    EXPECT_EQ(r.err, progress + "crc24: out of memory\n");
    EXPECT_EQ(r.status, 8);
}

}  // namespace
