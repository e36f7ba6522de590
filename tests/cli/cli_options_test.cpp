// Options as the real command takes them, on POSIX and on Windows: -C, -0, bundles and
// prefixes of long options.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli_expected.h"
#include "platform/errors.h"
#include "reference.h"
#include "run_binary.h"
#include "temp_dir.h"
#include "text_mode.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

namespace {

#ifdef _WIN32
constexpr char separator[] = "\\";
constexpr int not_a_directory = ERROR_DIRECTORY;
#else
constexpr char separator[] = "/";
constexpr int not_a_directory = ENOTDIR;
#endif

struct run_case {
    const char* label;
    std::vector<std::string> args;
    std::string input;  // standard input, a file of the starting directory
    std::string out, err;
    int status = 0;
};

// The copy is b: its names are taken from there, while the list and the report stay
// in the directory where the command starts, which holds other files for a pattern to
// find, should it look there.
struct Directory : ::testing::Test {
    temp_dir dir;
    const std::string xyz = reference_value("xyz");
    void SetUp() override
    {
        std::filesystem::create_directories(dir.path() / "b" / "sub");
        dir.write("b/f", "abc");
        dir.write("b/sub/g", "xyz");
        dir.write("names.lst", "f\nsub/g\n");
        dir.write("r.crc", report({value_line("f", abc_value), value_line("sub/g", xyz)}));
    }
    std::string root() const { return utf8(dir.path()); }
    void expect(const run_case& c) const
    {
        SCOPED_TRACE(c.label);
        const auto r =
            run_in(dir.path(), c.args, c.input.empty() ? std::filesystem::path() : dir.path() / c.input);
        EXPECT_EQ(r.out, as_written(c.out));
        EXPECT_EQ(r.err, as_written(c.err));
        EXPECT_EQ(r.status, c.status);
    }
};

TEST_F(Directory, NamesComeFromItListsAndReportsFromTheStart)
{
    const std::string both = report({value_line("f", abc_value), value_line("sub/g", xyz)});
    const std::string both_ok = verdict_line("f", "OK") + verdict_line("sub/g", "OK");
    const std::string absolute_f = root() + separator + "b" + separator + "f";
    const run_case cases[] = {
        {"typed", {"-C", "b", "f", "sub/g"}, "", both, progress},
        {"a pattern matches there", {"-Cb", "*"}, "", report({value_line("f", abc_value)}), progress},
        {"an absolute name stays",
         {"-C", "b", absolute_f},
         "",
         report({value_line(absolute_f, abc_value)}),
         progress},
        {"one directory after another",
         {"-C", "b", "--dir", "sub", "g"},
         "",
         report({value_line("g", xyz)}),
         progress},
        {"listed", {"-C", "b", "@names.lst"}, "", both, progress},
        {"listed on standard input", {"--directory=b", "@-"}, "names.lst", both, progress},
        {"walked",
         {"-rC", "b", "sub"},
         "",
         report({value_line("sub" + std::string(separator) + "g", xyz)}),
         progress},
        {"in a report", {"-C", "b", "-c", "r.crc"}, "", both_ok, summary("r.crc", 2, 0, 0, 0, 0)},
        {"a report on standard input", {"-cC", "b", "-"}, "r.crc", both_ok, summary("-", 2, 0, 0, 0, 0)},
        {"an absolute directory",
         {"-C", root() + separator + "b", "-c", "r.crc"},
         "",
         both_ok,
         summary("r.crc", 2, 0, 0, 0, 0)},
        // Quiet, and all is well: nothing at all.
        {"bundled and shortened", {"-cqCb", "--ig", "r.crc"}, "", "", ""},
    };
    for (const auto& c : cases)
        expect(c);
}

// Refused before anything is read or written, in every mode.
TEST_F(Directory, OneThatCannotBeEnteredIsRefused)
{
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"-C", "nope", "f"}, "cannot enter directory 'nope': " + platform::describe(missing_error)},
        {{"-C", "b", "-C", "nope", "@names.lst"},
         "cannot enter directory 'nope': " + platform::describe(missing_error)},
        {{"-C", "b/f", "-c", "r.crc"},
         "cannot enter directory 'b/f': " + platform::describe(not_a_directory)},
    };
    for (const auto& [args, why] : cases) {
        SCOPED_TRACE(args.back());
        const auto r = run_in(dir.path(), args);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, as_written("crc24: " + why + "\n"));
        EXPECT_EQ(r.status, 1);
    }
}

#ifndef _WIN32  // a name there holds no LF
using NulLists = Directory;

// With -0 a list is a NUL list even where an LF comes first; without it the first
// separator decides, and the same bytes name other files.
TEST_F(NulLists, WhateverTheFirstSeparator)
{
    dir.write("b/f\nsub", "xyz");
    dir.write("mixed.lst", std::string("f\nsub\0sub/g\0", 12));
    const run_case cases[] = {
        {"-0",
         {"-0", "-C", "b", "@mixed.lst"},
         "",
         report({value_line("\\f\\x0asub", xyz), value_line("sub/g", xyz)}),
         progress},
        {"--null on standard input",
         {"--nul", "-Cb", "@-"},
         "mixed.lst",
         report({value_line("\\f\\x0asub", xyz), value_line("sub/g", xyz)}),
         progress},
        {"without",
         {"-Cb", "@mixed.lst"},
         "",
         report({value_line("f", abc_value), error_line("sub", 24), value_line("sub/g", xyz)}),
         progress + reason_line("sub", EISDIR, walk_hint),
         1},
    };
    for (const auto& c : cases)
        expect(c);
}

#endif

}  // namespace
