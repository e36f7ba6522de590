// The real binary, run in scratch directories: exact bytes on both streams and the exit status.
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "cli_expected.h"
#include "reference.h"
#include "row_names.h"
#include "run_binary.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// GoogleTest builds a new fixture object for each test, so every test gets a scratch directory of
// its own, and the files that one test writes cannot change what another one sees.
struct cli_fixture : ::testing::Test {
    temp_dir dir;
    run_result run(const std::vector<std::string>& args, stdout_target out = stdout_target::capture)
    {
        // The braces fill run_options by position: the working directory, what becomes of standard
        // output, and the wrapper command, which is empty here. A member moved within that struct
        // would silently change the meaning of these calls.
        return run_crc24(args, {dir.path(), out, {}});
    }
};

// Rows fill the members in this order, so standard output comes before standard error. Because
// program comes last and has a default, only the rows about the program name need to give it.
struct mode_case {
    std::vector<std::string> args;
    std::string out, err;
    int status;
    std::string program = "crc24";  // argv[0]
};

using Modes = cli_fixture;

// Each row runs the binary once and compares both streams and the status. The streams matter as
// much as the texts: --help and --version answer on standard output with status 0, while -v and a
// missing argument answer on standard error with status 1.
TEST_F(Modes, UsageAndVersionTexts)
{
    // A program name that needs escaping gets a backslash in front, and each offending byte
    // becomes \x and two hex digits. So x, LF, y is shown as a backslash, x, \x0a, y, and a
    // leading blank gives two backslashes and x20. The name a\b has nothing to escape and does not
    // start with a backslash, so it is printed unchanged.
    const mode_case cases[] = {
        {{}, "", usage + try_help, 1},
        {{"--help"}, help, "", 0},
        {{"--version"}, long_version, "", 0},
        {{"-v"}, "", version, 1},
        {{"-verbose"}, "", version, 1},
        {{"-version", "abc.txt"}, "", version, 1},
        // --help and --version win over every other option, and the version switch over the rest.
        {{"-x", "--help"}, help, "", 0},
        {{"-q", "--version", "abc.txt"}, long_version, "", 0},
        {{"-v", "--help"}, help, "", 0},
        {{"--version", "--help"}, long_version, "", 0},
        {{"-c", "-v", "r.crc"}, "", version, 1},
        {{"--bogus", "-vx"}, "", version, 1},
        {{"--"}, "", usage + try_help, 1},
        // The program name is written as names are: no line end, control or leading blank
        // gets through raw, and a plain name stays as it is.
        {{}, "", renamed(usage, "\\x\\x0ay") + try_help, 1, "x\ny"},
        {{"--help"}, renamed(help, "\\crc\\x1b[2J"), "", 0, "crc\x1b[2J"},
        {{"--version"}, long_version_of("\\\\x20crc24"), "", 0, " crc24"},
        {{"-v"}, "", renamed(version, "\\a\\x09b"), 1, "a\tb"},
        {{"-v"}, "", renamed(version, "\\crc\\xc2\\x9b"), 1, "crc\xc2\x9b"},
        {{"abc.txt"}, banner_of("\\x\\x0dy") + value_line("abc.txt", abc_value) + "\n", progress, 0, "x\ry"},
        {{"abc.txt"},
         banner_of("/opt/my tools/crc24 \xc3\xa9") + value_line("abc.txt", abc_value) + "\n",
         progress,
         0,
         "/opt/my tools/crc24 \xc3\xa9"},
        {{}, "", renamed(usage, "a\\b") + try_help, 1, "a\\b"},
    };
    // The file exists, so a row such as -version abc.txt proves that the switch stops the run: had
    // the name been checked, its value line would be on standard output.
    dir.write("abc.txt", "abc");
    for (const auto& c : cases) {
        // The test for an empty list must come first, because front() and back() on an empty
        // vector are undefined and two kinds of rows here pass no argument.
        SCOPED_TRACE((c.args.empty() ? "no argument" : c.args.front() + " " + c.args.back()) + " as " +
                     c.program);
        // The fixture's run() has no parameter for the program name, so the options are filled in
        // here, with the same working directory.
        run_options options;
        options.cwd = dir.path();
        options.program = c.program;
        const auto r = run_crc24(c.args, options);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, c.status);
    }
}

// Each argument is run alone, as the first one, where a switch would be recognised. Being taken as
// a file name shows as error 23 with the reason for ENOENT, since no such file exists yet. The
// empty string counts as a name too and gets its own error line.
TEST_F(Modes, FirstArgumentsThatAreFileNames)
{
    // Only '-' followed by 'v' is the switch; on POSIX '/' starts a path.
    for (const std::string arg : {"/v", "xv", "sv.dat", "v", ""}) {
        SCOPED_TRACE("argument '" + arg + "'");
        const auto r = run({arg});
        EXPECT_EQ(r.out, report({error_line(arg, 23)}));
        EXPECT_EQ(r.err, progress + reason_line(arg, ENOENT));
        EXPECT_EQ(r.status, 1);
    }
    // This has to stay after the loop, which expects sv.dat to be missing. With the file in place,
    // the same argument yields a value instead of error 23.
    dir.write("sv.dat", "abc");
    EXPECT_EQ(run({"sv.dat"}).out, report({value_line("sv.dat", abc_value)}));
}

using Options = cli_fixture;

// A refusal leaves standard output empty, without even the banner, and puts only the refusal text
// on standard error with status 1. The message names the option as it was typed, so '-r' and
// '--recursive' are told apart.
TEST_F(Options, RefusedCommandLinesCheckNothing)
{
    // The rows also fix which fault is told when there are several. In --check --recursive -r it
    // is the first option that does not fit, and in -cq0 it is 0, because c and q go together. A
    // shortened option is quoted as typed but explained by its full name, as --rec=x shows. No
    // r.crc exists, yet no row expects a message about it, so the refusal comes before a report is
    // opened.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"-x"}, "unknown option '-x'"},
        {{"-h"}, "unknown option '-h'"},
        {{"-V", "abc.txt"}, "unknown option '-V'"},
        {{"--bogus", "-c", "r.crc"}, "unknown option '--bogus'"},
        {{"-r", "-c", "r.crc"}, "'-r' does not work with --check"},
        {{"--check", "--recursive", "-r", "r.crc"}, "'--recursive' does not work with --check"},
        // Short options bundle, so the option in the bundle is the one told.
        {{"-rc", "r.crc"}, "'-r' does not work with --check"},
        {{"-cq0", "r.crc"}, "'-0' does not work with --check"},
        {{"--check=r.crc"}, "'--check=r.crc': --check takes no value"},
        {{"-\x1b[2J", "abc.txt"}, "unknown option '\\-\\x1b[2J'"},  // escaped, as names are
        {{"-c\x1b", "r.crc"}, "unknown option '\\-\\x1b' in '\\-c\\x1b'"},
        {{"--rec=x", "abc.txt"}, "'--rec=x': --recursive takes no value"},
        {{"-C"}, "'-C' needs a directory"},
        {{"--directory"}, "'--directory' needs a directory"},
        {{"-q", "abc.txt"}, "'-q' works only with --check"},
        {{"--quiet", "abc.txt"}, "'--quiet' works only with --check"},
        {{"--status", "--ignore-missing", "abc.txt"}, "'--status' works only with --check"},
        {{"--ignore-missing", "@x.lst"}, "'--ignore-missing' works only with --check"},
        {{"-c"}, "--check needs at least one report"},
        {{"-q", "--check", "--"}, "--check needs at least one report"},
        {{"@x.lst", "abc.txt"}, "'abc.txt' is not an @LIST argument; list mode takes no other"},
        {{"@x.lst", "@x.lst", "-"}, "'-' is not an @LIST argument; list mode takes no other"},
    };
    // Both files are there and readable, so a refusal can come only from the command line, and an
    // argument checked in spite of it would show up on standard output.
    dir.write("abc.txt", "abc");
    dir.write("x.lst", "abc.txt\n");
    for (const auto& [args, why] : cases) {
        SCOPED_TRACE(args.front() + " " + args.back());
        const auto r = run(args);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, refusal(why));
        EXPECT_EQ(r.status, 1);
    }
}

// The first element of a pair is the command line, the second the names that the report must list.
// An argument wrongly taken as an option would be missing from the report or change the run
// altogether.
TEST_F(Options, EndAtTheFirstOtherArgumentOrAtDoubleDash)
{
    using names = std::vector<std::string>;
    // Only one double dash is consumed: of the two in the second row, the second is a file name.
    // In the last row abc.txt has already ended the options, so the final double dash is a name as
    // well and nothing is consumed.
    const std::pair<names, names> cases[] = {
        {{"--", "-x"}, {"-x"}},
        {{"--", "--"}, {"--"}},
        {{"--", "--help", "-v"}, {"--help", "-v"}},
        {{"./-x"}, {"./-x"}},
        {{"abc.txt", "-x", "--help", "-v", "-c", "--"}, {"abc.txt", "-x", "--help", "-v", "-c", "--"}},
    };
    // Files with these awkward names really exist, so each row can expect status 0 and no reason
    // line. The name ./-x reaches the file -x by a path that does not start with a dash.
    dir.write_each({"abc.txt", "-x", "--", "--help", "-v", "-c"}, "abc");
    for (const auto& [args, expected] : cases) {
        SCOPED_TRACE(args.front() + " " + args.back());
        const auto r = run(args);
        EXPECT_EQ(checked_names(r.out), expected);
        EXPECT_EQ(r.err, progress);
        EXPECT_EQ(r.status, 0);
    }
}

using Names = cli_fixture;

TEST_F(Names, ValueAndErrorLines)
{
    // Only abc.txt is created, so one run shows a value line and an error line next to each other.
    dir.write("abc.txt", "abc");
    const auto r = run({"abc.txt", "nope1"});
    // The layout is spelled out here rather than taken from value_line and error_line, so a
    // mistake in those helpers cannot hide one in the command. The names end at the same column:
    // 35 blanks and the 7 bytes of abc.txt make 42, as do 37 blanks and the 5 bytes of nope1.
    EXPECT_EQ(r.out, banner + "\n" + std::string(35, ' ') + "abc.txt: 1077960" + "\n" + std::string(37, ' ') +
                         "nope1: error 23" + "\n");
    EXPECT_EQ(r.err, progress + reason_line("nope1", ENOENT));
    EXPECT_EQ(r.status, 1);
}

TEST_F(Names, NameFieldIs42BytesRightAligned)
{
    // Each pair is a name length and the blanks expected before it. Up to 42 bytes the two add up
    // to 42, as in 9 + 33 and 41 + 1. At 42 the fill is gone, and a name of 50 bytes is written
    // whole, pushing the value to the right instead of being cut.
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
    // The name bad is never created, so it stands for any file that fails. It is tried on both
    // sides of the good one: a later success must not clear the failure, and an earlier success
    // must not hide it.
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

// Once abc.txt has been taken as a name, an argument starting with @ no longer opens a list and -v
// no longer prints the version. Both are looked up as files and get error 23, and the run goes on
// to the end.
TEST_F(Names, LaterArgumentsAreAlwaysFileNames)
{
    dir.write("abc.txt", "abc");
    const auto r = run({"abc.txt", "@list", "-v"});
    EXPECT_EQ(r.out,
              report({value_line("abc.txt", abc_value), error_line("@list", 23), error_line("-v", 23)}));
    // Spelled as an option, it was most likely meant as one.
    EXPECT_EQ(r.err, progress + reason_line("@list", ENOENT) + reason_line("-v", ENOENT, option_hint));
}

// Both streams into one pipe, to show the order: each reason right after its error line.
run_result run_merged(const temp_dir& dir, const std::vector<std::string>& args)
{
    // With bash -c, the first word after the script becomes $0 and the others become $@, so the
    // script expects the path of the binary and then its arguments. The redirection joins standard
    // error to standard output before exec replaces the shell, so the command writes both streams
    // to one pipe.
    const std::vector<std::string> merged = {"/bin/bash", "-c",
                                             "QEMU_ARGV0=crc24 exec -a crc24 \"$0\" \"$@\" 2>&1"};
    // Because the streams are joined, r.out of the result holds both of them in the order they
    // were written. Capturing them separately could not show that order.
    return run_crc24(args, {dir.path(), stdout_target::capture, merged});
}

TEST_F(Names, EachErrorLineIsFollowedByItsReason)
{
    // The directory stays empty. Named without -r it gets error 24 and the hint about walking;
    // with -r it is walked and adds no line at all, which is why the row with -r expects only the
    // error for nope.
    fs::create_directory(dir.path() / "sub");
    dir.write("abc.txt", "abc");
    dir.write("names.lst", "sub\n-c\n");
    struct reason_case {
        std::vector<std::string> args;
        std::vector<std::string> lines;  // after the progress line and the banner, both streams
    };
    // Each entry of lines is either a result line, which starts with its line end, or a message
    // from reason_line, which ends with one. The loop below brings the two into one form before
    // they are compared.
    const reason_case cases[] = {
        {{"abc.txt", "nope", "abc.txt"},
         {value_line("abc.txt", abc_value), error_line("nope", 23), reason_line("nope", ENOENT),
          value_line("abc.txt", abc_value)}},
        {{"sub", "nodir/x"},
         {error_line("sub", 24), reason_line("sub", EISDIR, walk_hint), error_line("nodir/x", 23),
          reason_line("nodir/x", ENOENT)}},
        // Only a name that would read as options gets the hint: a bundle does, ./-q does not.
        {{"abc.txt", "-q", "--recursive", "./-q", "-cq"},
         {value_line("abc.txt", abc_value), error_line("-q", 23), reason_line("-q", ENOENT, option_hint),
          error_line("--recursive", 23), reason_line("--recursive", ENOENT, option_hint),
          error_line("./-q", 23), reason_line("./-q", ENOENT), error_line("-cq", 23),
          reason_line("-cq", ENOENT, option_hint)}},
        {{"-r", "nope", "sub"}, {error_line("nope", 23), reason_line("nope", ENOENT)}},
        // Read from a list, a name was never meant as an option.
        {{"@names.lst"},
         {error_line("sub", 24), reason_line("sub", EISDIR, walk_hint), error_line("-c", 23),
          reason_line("-c", ENOENT)}},
        {{"\x1b[2J"}, {error_line("\\\\x1b[2J", 23), reason_line("\\\\x1b[2J", ENOENT)}},  // escaped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        const auto r = run_merged(dir, c.args);
        std::string expected;
        for (const auto& line : c.lines) {
            // The prefix tells messages from result lines. A result line cannot match it, because
            // it starts with a line end and not with the program name.
            if (!line.starts_with("crc24: ")) {
                expected += line;
                continue;
            }
            expected += '\n';  // a message line as the result lines are written: line end first
            // The last byte, the message's own line end, is left out because one was already put
            // in front. A message "crc24: text" followed by LF becomes LF followed by "crc24:
            // text", so the next result line, which brings its own LF, follows without an empty
            // line.
            expected.append(line, 0, line.size() - 1);
        }
        // The progress line stands outside report() because it comes before the banner in the
        // joined output. The status is 1 for every row, since each one holds at least one name
        // that cannot be read.
        EXPECT_EQ(r.out, progress + report({expected}));
        EXPECT_EQ(r.status, 1);
    }
}

using ListFile = cli_fixture;

// The first separator found in the list decides how it is read. Each row writes a list, runs it,
// and compares the names found, by way of their report lines, and the reasons for those that
// failed.
TEST_F(ListFile, LineEndsBlankLinesAndBlanks)
{
    dir.write("abc.txt", "abc");
    // A single zero byte, whose value is the 2582776 in the rows below.
    dir.write("one.bin", std::string(1, '\0'));
    // This name contains a line end, so only a list separated by NULs can hold it in one piece. In
    // a list of lines it would fall apart into line and end.
    dir.write("line\nend", "abc");
    const std::string two = value_line("abc.txt", abc_value) + value_line("one.bin", "2582776");
    struct list_case {
        const char* label;
        std::string list;
        std::string out;
        std::string reasons = {};
    };
    // A blank line and a doubled NUL differ: the first gives an empty name and so error 23, the
    // second gives nothing. In a list of lines a NUL still ends a name, so abc.txt and one.bin are
    // found on one line. The s suffix on lists with a NUL is needed, because a plain literal would
    // be cut at its first NUL when made into a string.
    const list_case cases[] = {
        {"LF", "abc.txt\none.bin\n", report({two})},
        {"CR LF", "abc.txt\r\none.bin\r\n", report({two})},
        {"unterminated last line", "abc.txt\none.bin", report({two})},
        {"blank line", "abc.txt\n\none.bin\n",
         report({value_line("abc.txt", abc_value), error_line("", 23), value_line("one.bin", "2582776")}),
         reason_line("", ENOENT)},
        {"blanks belong to the name", " abc.txt\nabc.txt \n",
         report({error_line("\\\\x20abc.txt", 23), error_line("abc.txt ", 23)}),
         reason_line("\\\\x20abc.txt", ENOENT) + reason_line("abc.txt ", ENOENT)},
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
        EXPECT_EQ(r.err, progress + c.reasons);
        // The expected status is derived from the expected report, so a row need not give it. This
        // works as long as no file name in the table holds the word error; a new row with such a
        // name would wrongly expect 1.
        EXPECT_EQ(r.status, c.out.find("error") == std::string::npos ? 0 : 1);
    }
}

TEST_F(ListFile, FindPrint0ThroughAPipe)
{
    // One of the two names below holds a line end, which find -print0 passes on intact because it
    // separates names by NULs.
    fs::create_directory(dir.path() / "sub");
    dir.write("sub/two\nlines", "abc");
    dir.write("sub/one.bin", std::string(1, '\0'));
    // bash's exec -a keeps the program name that the banner shows; under a cross build's
    // emulator, qemu-user's QEMU_ARGV0 hands it on to the binary.
    const std::vector<std::string> pipe = {
        "/bin/bash", "-c",
        "find sub -type f -print0 | sort -z | QEMU_ARGV0=crc24 exec -a crc24 \"$0\" \"$@\""};
    // The list is opened by the path /dev/stdin, so it is read from a pipe, whose size is not
    // known and which cannot be rewound. find gives names in no fixed order; sort -z puts
    // sub/one.bin before sub/two, and the expected report relies on that.
    const auto r = run_crc24({"@/dev/stdin"}, {dir.path(), stdout_target::capture, pipe});
    // The name holding a line end comes out in the escaped form.
    EXPECT_EQ(r.out,
              report({value_line("sub/one.bin", "2582776"), value_line("\\sub/two\\x0alines", abc_value)}));
    EXPECT_EQ(r.err, progress);
    EXPECT_EQ(r.status, 0);
}

TEST_F(ListFile, LongLineIsOneName)
{
    // At 200 bytes the name is far wider than the 42-byte field of the report, yet it must come
    // through the list and into the report uncut.
    const std::string name(200, 'L');
    dir.write(name, "abc");
    dir.write("names.lst", name + "\n");
    EXPECT_EQ(run({"@names.lst"}).out, report({value_line(name, abc_value)}));
}

TEST_F(ListFile, TheListMayNameItself)
{
    dir.write("abc.txt", "abc");
    // The list is used twice, first as a list and then as a file to check. The expected value is
    // therefore computed from its own 17 bytes, which must match the text written here exactly.
    dir.write("self.lst", "abc.txt\nself.lst\n");
    const auto r = run({"@self.lst"});
    EXPECT_EQ(r.out, report({value_line("abc.txt", abc_value),
                             value_line("self.lst", reference_value("abc.txt\nself.lst\n"))}));
    EXPECT_EQ(r.status, 0);
}

// A name longer than any path is skipped with a message, in bounded memory; the
// names around it are checked.
TEST_F(ListFile, NamesLongerThan1MiBAreSkipped)
{
    dir.write("abc.txt", "abc");
    // This name has 1048576 bytes, the longest that is accepted, and too_long has one byte more.
    // The first three rows below use too_long; the last uses this one and goes over the limit by
    // other means.
    const std::string longest(std::size_t{1} << 20, 'n');
    const std::string too_long = longest + "n";
    struct long_case {
        const char* label;
        std::string list;
        int line;  // in the message
    };
    const long_case cases[] = {
        {"lines", "abc.txt\n" + too_long + "\nabc.txt\n", 2},
        {"NULs", "abc.txt\0"s + too_long + "\0abc.txt\0"s, 2},
        {"NULs that make no name are not counted", "\0\0abc.txt\0\0\0"s + too_long + "\0\0abc.txt"s, 2},
        {"the CRs of a first NUL name count", longest + "\r\r\0abc.txt\0abc.txt\0"s, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        dir.write("long.lst", c.list);
        const auto r = run({"@long.lst"});
        // abc.txt stands twice in each list, so both its lines prove that reading picks up again
        // at the right place after the long name and that nothing left of that name is taken for
        // another one.
        EXPECT_EQ(r.out, report({value_line("abc.txt", abc_value), value_line("abc.txt", abc_value)}));
        EXPECT_EQ(r.err, progress + "crc24: long.lst: line " + std::to_string(c.line) +
                             ": a name longer than 1048576 bytes, skipped\n");
        // A skipped name counts as a failure for the status, although the report itself holds no
        // error line for it.
        EXPECT_EQ(r.status, 1);
    }
}

TEST_F(ListFile, EachListInTurnPastOneThatCannotBeRead)
{
    dir.write("abc.txt", "abc");
    dir.write("a.lst", "abc.txt\n");
    dir.write("b.lst", "nope\nabc.txt\n");
    // The unreadable list stands between two good ones. It leaves no trace in the report, only a
    // message on standard error, and the names of b.lst still follow those of a.lst.
    const auto r = run({"@a.lst", "@missing.lst", "@b.lst"});
    EXPECT_EQ(r.out, report({value_line("abc.txt", abc_value), error_line("nope", 23),
                             value_line("abc.txt", abc_value)}));
    EXPECT_EQ(r.err, progress + "crc24: cannot read list file 'missing.lst': No such file or directory\n" +
                         reason_line("nope", ENOENT));
    EXPECT_EQ(r.status, 1);
}

TEST_F(ListFile, UnreadableListIsReported)
{
    fs::create_directory(dir.path() / "sub");
    // A lone @ is a list with an empty file name, and @v is the list v and not a version switch.
    // The directory sub can be named but not read as a file, which gives a different reason from a
    // missing one.
    const std::pair<std::string, std::string> cases[] = {
        {"@missing.lst", "crc24: cannot read list file 'missing.lst': No such file or directory\n"},
        {"@", "crc24: cannot read list file '': No such file or directory\n"},
        {"@v", "crc24: cannot read list file 'v': No such file or directory\n"},
        {"@sub", "crc24: cannot read list file 'sub': Is a directory\n"},
        // No name reaches the terminal raw, in a message either.
        {"@x\x1b[31my", "crc24: cannot read list file '\\x\\x1b[31my': No such file or directory\n"},
    };
    for (const auto& [arg, message] : cases) {
        SCOPED_TRACE(arg);
        const auto r = run({arg});
        // The banner is written even when no list could be read, so the output is a report without
        // result lines and not an empty stream.
        EXPECT_EQ(r.out, report({}));
        EXPECT_EQ(r.err, progress + message);
        EXPECT_EQ(r.status, 1);
    }
}

TEST_F(ListFile, EveryNameUnreadableGivesStatus1)
{
    // Neither a nor b exists. Unlike an unreadable list, this one is read without trouble, so the
    // status 1 comes from the names alone.
    dir.write("names.lst", "a\nb\n");
    const auto r = run({"@names.lst"});
    EXPECT_EQ(r.out, report({error_line("a", 23), error_line("b", 23)}));
    EXPECT_EQ(r.status, 1);
}

// The tree that the check cases read back, and the verdicts its report gives.
const std::string long_name = std::string(45, 'L') + ".txt";
// The order counts: the report is made from the names in this order, and the verdicts come back in
// it. The set covers a plain name, one in a subdirectory, and one of 49 bytes, which is wider than
// the 42-byte name field.
const std::vector<std::string> tree_names = {"a.txt", "sub/b.bin", long_name};

std::string ok(const std::string& name)
{
    return verdict_line(name, "OK");
}
std::string all_ok()
{
    std::string out;
    for (const auto& name : tree_names)
        out += ok(name);
    return out;
}
std::string none_found(const std::string& report)
{
    // This text follows the summary of a report whose entries were looked for and none found. It
    // is expected for a report with only missing files, also with --ignore-missing, but not for
    // one that holds just error lines.
    return "crc24: " + report +
           ": no entry was found; its names are taken relative to the current directory, and -C DIR takes "
           "them relative to DIR\n";
}
std::string repeated(const std::string& line, int count)
{
    std::string lines;
    for (int i = 0; i < count; ++i)
        lines += line;
    return lines;
}
// The messages of count malformed lines in a row from line first on.
std::string first_malformed(const std::string& report, int first, int count)
{
    std::string told;
    for (int line = first; line < first + count; ++line)
        told += "crc24: " + report + ": line " + std::to_string(line) + ": not a result line\n";
    return told;
}
// Every verdict but the first file's.
const std::string tail = ok("sub/b.bin") + ok(long_name);

// A small tree and the report of it, made by the command itself.
struct Check : cli_fixture {
    // Every test on this fixture starts from three files, with 3 bytes, 3000 bytes and none at
    // all, and from r.crc, which holds their values as they are now. Tests then change the tree,
    // never the order: the report has to be made first, or a change would already be in it.
    void SetUp() override
    {
        fs::create_directory(dir.path() / "sub");
        dir.write("a.txt", "abc");
        dir.write("sub/b.bin", std::string(3000, 'b'));
        dir.write(long_name, "");
        const auto made = run(tree_names);
        // A failed ASSERT leaves SetUp at once, and GoogleTest then skips the test body, so no
        // test goes on with a missing or faulty r.crc.
        ASSERT_EQ(made.status, 0);
        dir.write("r.crc", made.out);
    }
};

// The check mode run over the tree after a change to it.
struct check_case {
    // The label is also what PrintTo writes for a row, so it should tell the case apart from the
    // others on its own.
    const char* label = "";
    // Called with the scratch directory after r.crc has been made and before the check runs. Left
    // out, it is an empty function and the tree stays as SetUp built it.
    std::function<void(const temp_dir&)> change = {};
    std::vector<std::string> args = {};
    std::string input = {};  // the file that is standard input; none is /dev/null
    // Left out, either of these means that the stream must be empty, not that it goes unchecked.
    std::string out = {}, err = {};
    int status = -1;  // every row gives its own
};
// GoogleTest finds this overload through the type of its argument and uses it to show the
// parameter. Without it a failure would print the bytes of the structure.
void PrintTo(const check_case& c, std::ostream* os)
{
    *os << c.label;
}

// The five numbers given to summary() are, in order, the entries that are OK, those that FAILED,
// those that could not be read, those not checked, and the malformed lines. A changed a.txt thus
// gives 2, 1, 0, 0, 0 and a deleted one 2, 0, 1, 0, 0.
const check_case check_cases[] = {
    {.label = "round trip",
     .args = {"--check", "r.crc"},
     .out = all_ok(),
     .err = summary("r.crc", 3, 0, 0, 0, 0),
     .status = 0},
    {.label = "changed file",
     .change = [](const temp_dir& d) { d.write("a.txt", "abd"); },
     .args = {"--check", "r.crc"},
     .out = verdict_line("a.txt", "FAILED") + tail,
     .err = summary("r.crc", 2, 1, 0, 0, 0),
     .status = 1},
    {.label = "deleted file",
     .change = [](const temp_dir& d) { fs::remove(d.path() / "a.txt"); },
     .args = {"--check", "r.crc"},
     .out = verdict_line("a.txt", "error 23") + tail,
     .err = reason_line("a.txt", ENOENT) + summary("r.crc", 2, 0, 1, 0, 0),
     .status = 1},
    {.label = "no entry found: one hint that names are taken from the current directory",
     .change =
         [](const temp_dir& d) { d.write("g.crc", value_line("gone", "5") + value_line("sub/x", "6")); },
     .args = {"--check", "g.crc"},
     .out = verdict_line("gone", "error 23") + verdict_line("sub/x", "error 23"),
     .err = reason_line("gone", ENOENT) + reason_line("sub/x", ENOENT) + summary("g.crc", 0, 0, 2, 0, 0) +
            none_found("g.crc"),
     .status = 1},
    {.label = "report on standard input",
     .args = {"--check", "-"},
     .input = "r.crc",
     .out = all_ok(),
     .err = summary("-", 3, 0, 0, 0, 0),
     .status = 0},
    {.label = "standard input twice: the second time it holds no result line",
     .args = {"--check", "-", "-"},
     .input = "r.crc",
     .out = all_ok(),
     .err = summary("-", 3, 0, 0, 0, 0) + "crc24: -: no result line\n",
     .status = 1},
    {.label = "two reports, one missing",
     .args = {"--check", "missing.crc", "r.crc"},
     .out = all_ok(),
     .err = "crc24: cannot read report 'missing.crc': No such file or directory\n" +
            summary("r.crc", 3, 0, 0, 0, 0),
     .status = 1},
    {.label = "reports from a pattern",
     .args = {"--check", "*.crc"},
     .out = all_ok(),
     .err = summary("r.crc", 3, 0, 0, 0, 0),
     .status = 0},
    {.label = "CR LF line ends and a final 0x1A",
     .change =
         [](const temp_dir& d) {
             // The CR before each LF must not become part of a value, and the final 0x1A must not
             // count as a line: the summary expects one OK entry and no malformed line.
             d.write("w.crc", banner + "\r\n" + value_line("a.txt", abc_value) + "\r\n\x1A");
         },
     .args = {"--check", "w.crc"},
     .out = ok("a.txt"),
     .err = summary("w.crc", 1, 0, 0, 0, 0),
     .status = 0},
    {.label = "both streams in one file: the progress line is skipped, also with a CR",
     .change =
         [](const temp_dir& d) {
             // The progress line appears twice, once with its plain LF and once with that LF cut
             // off and CR LF put in its place. Neither may count as malformed, so the last number
             // of the summary stays 0.
             d.write("both.crc", progress + banner + value_line("a.txt", abc_value) + "\n" +
                                     progress.substr(0, progress.size() - 1) + "\r\n");
         },
     .args = {"--check", "both.crc"},
     .out = ok("a.txt"),
     .err = summary("both.crc", 1, 0, 0, 0, 0),
     .status = 0},
    {.label = "error lines are not checked",
     .change =
         [](const temp_dir& d) { d.write("e.crc", error_line("gone", 23) + value_line("a.txt", abc_value)); },
     .args = {"--check", "e.crc"},
     .out = ok("a.txt"),
     .err = summary("e.crc", 1, 0, 0, 1, 0),
     .status = 0},
    {.label = "only error lines: nothing checked",
     .change = [](const temp_dir& d) { d.write("e.crc", error_line("gone", 24)); },
     .args = {"--check", "e.crc"},
     .err = summary("e.crc", 0, 0, 0, 1, 0),
     .status = 1},
    {.label = "malformed lines are counted and checking goes on",
     .change =
         [](const temp_dir& d) {
             d.write("m.crc", value_line("a.txt", "16777216") + value_line("a.txt", abc_value) + "\nstray\n");
         },
     .args = {"--check", "m.crc"},
     .out = ok("a.txt"),
     .err = "crc24: m.crc: line 2: not a result line\n"  // the empty first line is skipped
            "crc24: m.crc: line 4: not a result line\n" +
            summary("m.crc", 1, 0, 0, 0, 2),
     .status = 1},
    {.label = "only the first 10 malformed lines are told, all are counted",
     .change =
         [](const temp_dir& d) {
             d.write("m.crc", value_line("a.txt", abc_value) + "\n" + repeated("?\n", 12));
         },
     .args = {"--check", "m.crc"},
     .out = ok("a.txt"),
     .err = first_malformed("m.crc", 3, 10) +
            "crc24: m.crc: line 13 and on: more malformed lines, counted in the summary only\n" +
            summary("m.crc", 1, 0, 0, 0, 12),
     .status = 1},
    {.label = "malformed lines before the first result line are told once it comes",
     .change =
         [](const temp_dir& d) { d.write("m.crc", repeated("?\n", 11) + value_line("a.txt", abc_value)); },
     .args = {"--check", "m.crc"},
     .out = ok("a.txt"),
     .err = first_malformed("m.crc", 1, 10) +
            "crc24: m.crc: line 11 and on: more malformed lines, counted in the summary only\n" +
            summary("m.crc", 1, 0, 0, 0, 11),
     .status = 1},
    {.label = "another tool's file: one message instead of one a line",
     .change =
         [](const temp_dir& d) {
             // Builds three lines in the layout of sha256sum: 64 hex digits, two blanks and a
             // name. Since no result line follows, the three messages and the summary give way to
             // a single message with the count.
             std::string sums;
             for (const auto& name : tree_names)
                 sums += std::string(64, '0') + "  " + name + "\n";
             d.write("t.sha256", sums);
         },
     .args = {"--check", "t.sha256"},
     .err =
         "crc24: t.sha256: no result line, only 3 malformed lines; it may be another tool's file, such as a "
         "sha256sum list\n",
     .status = 1},
    {.label = "a name holding a NUL is malformed, not the file before it",
     .change =
         [](const temp_dir& d) {
             // This file is a trap. It holds abc, so the value on the line below would fit it: if
             // the name were cut at its NUL, the check would read a and print an OK line that the
             // row does not expect.
             d.write("a", "abc");
             d.write("n.crc",
                     value_line("\\a\\x00anything\\x0a", abc_value) + value_line("a.txt", abc_value));
         },
     .args = {"--check", "n.crc"},
     .out = ok("a.txt"),
     .err = "crc24: n.crc: line 2: not a result line\n" + summary("n.crc", 1, 0, 0, 0, 1),
     .status = 1},
    {.label = "a line longer than 1 MiB is malformed, in bounded memory",
     .change =
         [](const temp_dir& d) {
             // The name alone takes up 1048576 bytes, so with the separator and the value the line
             // exceeds the limit. It gets a message of its own but is counted among the malformed
             // lines, and the good line after it is still checked.
             d.write("l.crc", value_line(std::string(std::size_t{1} << 20, 'x'), abc_value) +
                                  value_line("a.txt", abc_value));
         },
     .args = {"--check", "l.crc"},
     .out = ok("a.txt"),
     .err = "crc24: l.crc: line 2: longer than 1048576 bytes\n" + summary("l.crc", 1, 0, 0, 0, 1),
     .status = 1},
    {.label = "a program name that holds a result line adds none to the banner",
     .change =
         [](const temp_dir& d) {
             // The file exists and the value in the program name below is the right one for it, so
             // an injected line would pass as OK. Only the count shows the difference: the summary
             // must say 1 entry, not 2.
             d.write("abc", "abc");
             run_options injecting;
             injecting.cwd = d.path();
             // Printed raw, this name would end the banner line early, add a complete result line
             // and start a second banner. Escaped, it stays on one line.
             injecting.program = "x\n                     abc: 1077960\n24 bit crc values calculated by y";
             d.write("b.crc", run_crc24({"abc"}, injecting).out);
         },
     .args = {"--check", "b.crc"},
     .out = ok("abc"),
     .err = summary("b.crc", 1, 0, 0, 0, 0),
     .status = 0},
    {.label = "report without a result line",
     .change = [](const temp_dir& d) { d.write("b.crc", banner + "\n"); },
     .args = {"--check", "b.crc"},
     .err = "crc24: b.crc: no result line\n",
     .status = 1},
    {.label = "a report without a result line beside a good one",
     .change = [](const temp_dir& d) { d.write("b.crc", banner + "\n"); },
     .args = {"--check", "r.crc", "b.crc"},
     .out = all_ok(),
     .err = summary("r.crc", 3, 0, 0, 0, 0) + "crc24: b.crc: no result line\n",
     .status = 1},
    {.label = "-c for --check",
     .args = {"-c", "r.crc"},
     .out = all_ok(),
     .err = summary("r.crc", 3, 0, 0, 0, 0),
     .status = 0},
    {.label = "a report named after --",
     .change = [](const temp_dir& d) { fs::copy_file(d.path() / "r.crc", d.path() / "-r.crc"); },
     .args = {"-c", "--", "-r.crc"},
     .out = all_ok(),
     .err = summary("-r.crc", 3, 0, 0, 0, 0),
     .status = 0},
    {.label = "quiet: no OK lines",
     .change =
         [](const temp_dir& d) {
             // One file is changed, one is removed and the third is left alone. The third is OK
             // and gets no line in quiet mode, yet the summary still counts it, as 1 OK, 1 FAILED
             // and 1 that could not be read.
             d.write("a.txt", "abd");
             fs::remove(d.path() / "sub/b.bin");
         },
     .args = {"-q", "-c", "r.crc"},
     .out = verdict_line("a.txt", "FAILED") + verdict_line("sub/b.bin", "error 23"),
     .err = reason_line("sub/b.bin", ENOENT) + summary("r.crc", 1, 1, 1, 0, 0),
     .status = 1},
    {.label = "quiet, all OK: nothing at all", .args = {"--check", "--quiet", "r.crc"}, .status = 0},
    {.label = "quiet: of two reports, only the one with something to tell is summed up",
     .change = [](const temp_dir& d) { d.write("m.crc", value_line("a.txt", abc_value) + "\nstray\n"); },
     .args = {"-q", "-c", "r.crc", "m.crc"},
     .err = "crc24: m.crc: line 3: not a result line\n" + summary("m.crc", 1, 0, 0, 0, 1),
     .status = 1},
    {.label = "quiet: a report without a result line is told",
     .change = [](const temp_dir& d) { d.write("b.crc", banner + "\n"); },
     .args = {"-q", "-c", "b.crc"},
     .err = "crc24: b.crc: no result line\n",
     .status = 1},
    {.label = "status: only the status tells",
     .change = [](const temp_dir& d) { d.write("a.txt", "abd"); },
     .args = {"-c", "--status", "r.crc"},
     .status = 1},
    {.label = "status, all OK", .args = {"-c", "--status", "r.crc"}, .status = 0},
    {.label = "status: no reason for an error, and no hint",
     .change = [](const temp_dir& d) { d.write("g.crc", value_line("gone", "5")); },
     .args = {"-c", "--status", "r.crc", "g.crc"},
     .status = 1},
    {.label = "status: malformed lines are not told",
     .change = [](const temp_dir& d) { d.write("m.crc", value_line("a.txt", abc_value) + "\nstray\n"); },
     .args = {"-c", "--status", "m.crc"},
     .status = 1},
    {.label = "status: a report that cannot be read is told",
     .args = {"-c", "--status", "missing.crc", "r.crc"},
     .err = "crc24: cannot read report 'missing.crc': No such file or directory\n",
     .status = 1},
    {.label = "ignore-missing: a missing file gets no line and counts as not checked",
     .change = [](const temp_dir& d) { fs::remove(d.path() / "a.txt"); },
     .args = {"-c", "--ignore-missing", "r.crc"},
     .out = tail,
     .err = summary("r.crc", 2, 0, 0, 1, 0),
     .status = 0},
    {.label = "ignore-missing: any other error stays",
     .change =
         [](const temp_dir& d) {
             fs::remove(d.path() / "a.txt");
             // A directory takes the place of the file, so the name exists but cannot be read as a
             // file. That gives error 24, which --ignore-missing does not excuse; only a missing
             // file, error 23, is passed over.
             fs::create_directory(d.path() / "a.txt");
         },
     .args = {"-c", "--ignore-missing", "r.crc"},
     .out = verdict_line("a.txt", "error 24") + tail,
     .err = reason_line("a.txt", EISDIR) + summary("r.crc", 2, 0, 1, 0, 0),  // no -r in check mode
     .status = 1},
    {.label = "ignore-missing: nothing left to check",
     .change =
         [](const temp_dir& d) {
             // All three entries of the report are now missing. Each counts as not checked, and
             // because nothing was checked at all, the status is 1 even though --ignore-missing
             // excuses each file by itself.
             fs::remove_all(d.path() / "sub");
             fs::remove(d.path() / "a.txt");
             fs::remove(d.path() / long_name);
         },
     .args = {"-c", "--ignore-missing", "r.crc"},
     .err = summary("r.crc", 0, 0, 0, 3, 0) + none_found("r.crc") + "crc24: no entry was checked\n",
     .status = 1},
    {.label = "a later --check is a file name",
     .args = {"a.txt", "--check"},
     .out = report({value_line("a.txt", abc_value), error_line("--check", 23)}),
     .err = progress + reason_line("--check", ENOENT, option_hint),
     .status = 1},
    {.label = "a file called --check",
     .change = [](const temp_dir& d) { d.write("--check", "abc"); },
     .args = {"./--check"},
     .out = report({value_line("./--check", abc_value)}),
     .err = progress,
     .status = 0},
};

// Each case on a tree of its own, so that no change one makes reaches the next.
struct CheckRow : Check, ::testing::WithParamInterface<check_case> {};

// SetUp has already made r.crc from the untouched tree when this body starts, so whatever change
// does is what the check must discover. Both streams and the status are compared exactly.
TEST_P(CheckRow, VerdictsSummariesAndStatuses)
{
    const check_case& c = GetParam();
    // Calling an empty std::function throws std::bad_function_call, and many rows have no change
    // to make.
    if (c.change)
        c.change(dir);
    run_options options{dir.path(), stdout_target::capture, {}};
    // The input is named relative to the scratch directory and must be set after change has run
    // only in the sense that the file has to exist when the binary starts.
    if (!c.input.empty())
        options.input = dir.path() / c.input;
    const auto r = run_crc24(c.args, options);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(Check, CheckRow, ::testing::ValuesIn(check_cases), named_by_label{});

// Names that would break a line or reach the terminal raw, and how they are written.
const std::pair<std::string, std::string> control_names[] = {
    {"line\nfeed", "\\line\\x0afeed"},
    {"car\rriage", "\\car\\x0driage"},
    {"\x1B[2Jesc", "\\\\x1b[2Jesc"},
    {"a\tb", "\\a\\x09b"},
    {"del\x7F", "\\del\\x7f"},
    {"back\\slash\n", "\\back\\\\slash\\x0a"},
    {"csi\xC2\x9Bm", "\\csi\\xc2\\x9bm"},
    {"\xC2\x85nel", "\\\\xc2\\x85nel"},
};

// A C0 control but the line feed, DEL, or a C1 control in UTF-8.
bool holds_control_byte_but_lf(const std::string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Where char is signed, bytes from 0x80 up are negative and would count as less than 0x20,
        // so ordinary UTF-8 text would be taken for control bytes without this cast.
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte < 0x20 && byte != '\n') || byte == 0x7F)
            return true;
        // In UTF-8 the C1 controls are 0xC2 followed by 0x80 to 0x9F. The mask keeps the top three
        // bits, so 0x9B gives 0x80 and matches, while 0xA0, a no-break space, gives 0xA0 and does
        // not. The length is tested first so that a final 0xC2 is not followed past the end.
        if (byte == 0xC2 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0x80)
            return true;
    }
    return false;
}

TEST_F(Check, NamesWithControlBytesAreEscapedAndReadBack)
{
    for (const auto& [name, written] : control_names) {
        SCOPED_TRACE(written);
        // A fresh directory for each name keeps the file and the r.crc of one round away from the
        // next.
        temp_dir tree;
        tree.write(name, "abc");
        // The second name does not exist, so the same run shows the escaped form in an error line
        // as well. Reading the report back then counts that line as the one entry not checked, and
        // the check can still end with status 0.
        const auto made = run_crc24({name, name + "x"}, {tree.path(), stdout_target::capture, {}});
        EXPECT_EQ(made.out, report({value_line(written, abc_value), error_line(written + "x", 23)}));
        EXPECT_FALSE(holds_control_byte_but_lf(made.out));
        tree.write("r.crc", made.out);
        const auto checked = run_crc24({"--check", "r.crc"}, {tree.path(), stdout_target::capture, {}});
        // The name is decoded to find the file but printed in its escaped form again, so a verdict
        // is as harmless to a terminal as the report was.
        EXPECT_EQ(checked.out, verdict_line(written, "OK"));
        EXPECT_EQ(checked.err, summary("r.crc", 1, 0, 0, 1, 0));
        EXPECT_EQ(checked.status, 0);
    }
}

// Blanks that start a name would read as fill, and the check would take another file.
TEST_F(Check, LeadingBlanksAreEscapedAndReadBack)
{
    // With one blank in front, name41 has 42 bytes and exactly fills the name field, while name50
    // goes beyond it. In both cases no fill is left that could be confused with the blank. Only
    // blanks at the start are escaped, so the one inside "a b" stays.
    const std::string name41(41, 'n'), name50(50, 'n');
    const std::pair<std::string, std::string> cases[] = {
        {" lead", "\\\\x20lead"},
        {"  a b", "\\\\x20\\x20a b"},
        {" " + name41, "\\\\x20" + name41},
        {" " + name50, "\\\\x20" + name50},
    };
    for (const auto& [name, written] : cases) {
        SCOPED_TRACE(written);
        temp_dir tree;
        tree.write(name, "abc");
        // This second file bears the name without its leading blanks and holds other bytes. If the
        // check lost the blanks, it would read this file and say FAILED instead of failing to find
        // anything.
        tree.write(name.substr(name.find_first_not_of(' ')), "not abc");
        const auto made = run_crc24({name}, {tree.path(), stdout_target::capture, {}});
        EXPECT_EQ(made.out, report({value_line(written, abc_value)}));
        tree.write("r.crc", made.out);
        const auto checked = run_crc24({"--check", "r.crc"}, {tree.path(), stdout_target::capture, {}});
        EXPECT_EQ(checked.out, verdict_line(written, "OK"));
        EXPECT_EQ(checked.status, 0);
    }
}

// Plain names that would read as escaped, and names near them that read as themselves:
// each is written so that its line checks that same file, and no two lines look alike.
TEST_F(Check, NamesThatLookEscapedCheckTheirOwnFiles)
{
    // The plain name \a\x0ab looks just like the escaped form of a, LF, b, so it cannot be written
    // as it stands. Its line has the marking backslash, \x5c for its first backslash, then a, then
    // a doubled backslash and x0ab. The name C:\dir\x0a.txt does not start with a backslash, so it
    // reads as itself and stays unchanged.
    const std::pair<std::string, std::string> cases[] = {
        {R"(\a\x0ab)", R"(\\x5ca\\x0ab)"},
        {R"(\\x20x)", R"(\\x5c\\x20x)"},
        {R"(\x\x1b[2J)", R"(\\x5cx\\x1b[2J)"},
        {R"(\  a\x0a)", R"(\\x5c  a\\x0a)"},
        {"a\nb", R"(\a\x0ab)"},
        {R"(\)", R"(\)"},
        {R"(\\)", R"(\\)"},
        {R"(\x0a)", R"(\x0a)"},
        {R"(\x20)", R"(\x20)"},
        {R"(\xc2\x9b)", R"(\xc2\x9b)"},
        {"\n", R"(\\x0a)"},
        {" a", R"(\\x20a)"},
        {R"(C:\dir\x0a.txt)", R"(C:\dir\x0a.txt)"},
    };
    std::vector<std::string> args = {"--"}, written;
    for (const auto& [name, shown] : cases) {
        // Each file holds its own name, so no two have the same bytes. A line that led to another
        // file of the set would therefore be FAILED and not pass by chance.
        dir.write(name, name);
        args.push_back(name);
        written.push_back(shown);
    }
    const auto made = run(args);
    EXPECT_EQ(checked_names(made.out), written);
    dir.write("r.crc", made.out);
    auto checked = run({"--check", "r.crc"});
    std::string all_ok;
    for (const auto& shown : written)
        all_ok += verdict_line(shown, "OK");
    EXPECT_EQ(checked.out, all_ok);
    EXPECT_EQ(checked.status, 0);

    // The file that a look-alike line once checked holds the bytes; the named one does not.
    dir.write("a\nb", R"(\a\x0ab)");
    // The two files now hold misleading bytes: a, LF, b has what this one held when the report was
    // made, and this one has something new. A line decoded to the wrong one of the two would find
    // matching bytes and stay silent under -q.
    dir.write(R"(\a\x0ab)", "changed");
    checked = run({"--check", "-q", "r.crc"});
    // The other files are unchanged and quiet mode drops their OK lines, so just these two
    // verdicts remain, in the order of the report.
    EXPECT_EQ(checked.out, verdict_line(R"(\\x5ca\\x0ab)", "FAILED") + verdict_line(R"(\a\x0ab)", "FAILED"));
    EXPECT_EQ(checked.status, 1);
}

TEST_F(Check, EscapedNamesFromAListAndInVerdicts)
{
    // The second name is a lone escape byte without a line end after it. Neither file exists, so
    // both names show up escaped in error lines.
    dir.write("gone.lst", "a\tb\n\x1B");
    auto r = run({"@gone.lst"});
    EXPECT_EQ(r.out, report({error_line("\\a\\x09b", 23), error_line("\\\\x1b", 23)}));
    // The value 5 is arbitrary: the file does not exist, so the check never gets as far as
    // comparing it.
    dir.write("gone.crc", value_line("\\a\\x09b", "5"));
    r = run({"--check", "gone.crc"});
    EXPECT_EQ(r.out, verdict_line("\\a\\x09b", "error 23"));
}

// Runs the binary with its data segment limited, as far too little memory.
run_result run_short_of_memory(const temp_dir& dir, const std::vector<std::string>& args)
{
    // prlimit sets the limit and then starts the binary under it, so only the child is short of
    // memory and the test program is not. The limit is 1 MiB of data.
    return run_crc24(args, {dir.path(), stdout_target::capture, {"/usr/bin/prlimit", "--data=1048576"}});
}

// Why a child under a tight memory limit cannot show anything here, or null.
const char* memory_limit_unusable()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // GCC announces these sanitizers by macros, while Clang is asked through __has_feature below.
    // That question stands in an #if of its own, since a compiler without __has_feature could not
    // even parse it on the same line as the defined() test.
    return "the sanitizer reserves far more memory than the limit allows";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    return "the sanitizer reserves far more memory than the limit allows";
#endif
#endif
#ifdef CRC24_EMULATOR
    return "the limit would hold the emulator, which needs far more memory than the command";
#endif
    // The other obstacles are known when the test is compiled; whether the tool is installed can
    // only be found out when it runs.
    if (access("/usr/bin/prlimit", X_OK) != 0)
        return "prlimit is missing";
    return nullptr;
}

// Runs the binary on that many threads with its address space limited to bytes.
run_result run_in_address_space(const temp_dir& dir, const std::vector<std::string>& args, std::size_t bytes,
                                unsigned threads)
{
    // A limit on the address space counts memory that is reserved but never touched, so the stack
    // of each thread weighs in at its full size. That is what makes threads fail to start under
    // it.
    run_options options{
        dir.path(), stdout_target::capture, {"/usr/bin/prlimit", "--as=" + std::to_string(bytes)}};
    options.environment = {"CRC24_THREADS=" + std::to_string(threads)};
    return run_crc24(args, options);
}

using MemoryLimit = cli_fixture;

TEST_F(MemoryLimit, DuringArgumentPreparationNothingRuns)
{
    if (const char* reason = memory_limit_unusable())
        GTEST_SKIP() << reason;
    // Copies of these need more than the limit allows; the kernel takes them as they are.
    const std::vector<std::string> args(15, std::string(100 * 1024, 'x'));
    // Fifteen arguments of 100 KiB come to 1500 KiB, more than the limit of 1 MiB, while each one
    // stays below the 128 KiB that Linux allows for a single argument on 4 KiB pages.
    const auto r = run_short_of_memory(dir, args);
    // Not even the banner may appear, because memory runs out before the first output. The status
    // 8 sets this failure apart from the 1 of an unreadable file.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "crc24: out of memory\n");
    EXPECT_EQ(r.status, 8);
    // The same arguments without the limit give status 1, since no such files exist. This shows
    // that the 8 above comes from the limit and not from the arguments.
    EXPECT_EQ(run(args).status, 1) << "without the limit the names are checked";
}

TEST_F(MemoryLimit, LaterFailuresEndTheSameWay)
{
    if (const char* reason = memory_limit_unusable())
        GTEST_SKIP() << reason;
    // The list is 8 MiB without a single separator, so it is one enormous name. The command line
    // is short this time, which lets the run get past its preparation and fail while it is
    // working.
    dir.write("huge.lst", std::string(8 * 1024 * 1024, 'n'));
    const auto r = run_short_of_memory(dir, {"@huge.lst"});
    // The banner goes out with the empty line after it.
    EXPECT_EQ(r.out, "24 bit crc values calculated by " CRC24_BINARY " $Revision: 1.4 $\n\n");
    // The progress line is already out when memory runs out, so the message follows it. Message
    // and status are the same as for the early failure.
    EXPECT_EQ(r.err, progress + "crc24: out of memory\n");
    EXPECT_EQ(r.status, 8);
}

// Under a limit on the address space, each worker needs a stack, a read buffer and perhaps a
// ring, and the window of many threads holds more names than one thread's: those that the
// limit leaves no room for are done without, down to the calling thread alone. From the
// least that one thread completes the run with upwards, through the limits where a first
// worker's stack fits and where several do, more threads give one thread's output and status.
TEST_F(MemoryLimit, ThreadsThatFindNoMemoryAreDoneWithout)
{
    if (const char* reason = memory_limit_unusable())
        GTEST_SKIP() << reason;
    // Enough names for a window of many threads to outgrow one thread's, and one file that
    // is split across threads among them.
    std::string list;
    // Every small file holds its own name, so the values differ and lines in the wrong order would
    // show. The large file is listed right after f10, which puts many names behind it that other
    // threads could finish first.
    for (int i = 0; i < 1000; ++i) {
        std::string name = "f";
        name += std::to_string(i);
        dir.write(name, name + "\n");
        list += name + "\n";
        if (i == 10)
            list += "big\n";
    }
    const auto big = random_bytes(std::size_t{20} << 20, 5);
    dir.write("big", std::string(big.begin(), big.end()));
    dir.write("all.lst", list);
    const std::vector<std::string> args = {"@all.lst"};
    // Runs the list on a single thread under the given limit. The search below uses only its
    // status; the comparison further down takes its whole result as the standard.
    const auto one_thread = [&](std::size_t bytes) { return run_in_address_space(dir, args, bytes, 1); };

    // The least, to a page, that one thread completes with.
    std::size_t fails = std::size_t{1} << 20, completes = std::size_t{256} << 20;
    // The search needs one end that works and one that does not. If 256 MiB were too little or 1
    // MiB enough, the loop would still close in on some number, but it would mean nothing.
    ASSERT_EQ(one_thread(completes).status, 0);
    ASSERT_NE(one_thread(fails).status, 0);
    // Throughout the loop, one thread fails with fails bytes and completes with completes bytes.
    // Both are multiples of 4096, so while they are more than a page apart, middle lies strictly
    // between them and the loop must end. From 255 MiB down to one page takes about 16 runs.
    while (completes - fails > 4096) {
        // Dividing and multiplying by 4096 rounds down to a whole page. The first value is 128.5
        // MiB, halfway between 1 and 256 MiB, and then one of the two ends moves there.
        const std::size_t middle = (fails + completes) / 2 / 4096 * 4096;
        (one_thread(middle).status == 0 ? completes : fails) = middle;
    }

    const std::size_t kib = 1024, mib = 1024 * kib;
    // The steps start at nothing to spare and grow until several workers fit. With the usual
    // thread stack of 8 MiB, 9 MiB leaves room for one and 20 MiB for two, while the small steps
    // leave room for some buffers but for no stack.
    const std::size_t above_least[] = {0, 64 * kib, 256 * kib, mib, 9 * mib, 20 * mib, 100 * mib};
    for (const std::size_t above : above_least) {
        const std::size_t limit = completes + above;
        // The standard is made anew under the same limit, so the number of threads is the only
        // thing that differs between the two runs.
        const run_result expected = one_thread(limit);
        for (const unsigned threads : {2u, 15u, 1024u}) {
            SCOPED_TRACE(std::to_string(threads) + " threads, " + std::to_string(above / kib) +
                         " KiB above the least for one thread (" + std::to_string(limit / kib) + " KiB)");
            const run_result r = run_in_address_space(dir, args, limit, threads);
            EXPECT_EQ(r.status, expected.status);
            EXPECT_EQ(r.out, expected.out);
            // Standard error must match too, so a thread that could not be started may not be
            // mentioned there.
            EXPECT_EQ(r.err, expected.err);
        }
    }
}

}  // namespace
