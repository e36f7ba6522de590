// Standard input as the real command reads it, on POSIX and on Windows: a dash typed
// as a name, and a list read from it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli_expected.h"
#include "reader/read_file.h"
#include "reference.h"
#include "run_binary.h"
#include "temp_dir.h"
#include "text_mode.h"

namespace {

struct StandardInput : ::testing::Test {
    temp_dir dir;
};

TEST_F(StandardInput, ATypedDashOnlyAndAtDash)
{
    dir.write("abc.txt", "abc");
    dir.write("-", "xyz");
    dir.write("in", "abc\n");
    dir.write("names.lst", "-\nabc.txt\n");
    dir.write("crlf.lst", "abc.txt\r\n-\r\n");
    const std::string xyz = reference_value("xyz");
    const std::string abc_lf = reference_value("abc\n");
    const std::string empty = "12381419";
    struct stdin_case {
        const char* label;
        std::vector<std::string> args;
        std::string input;
        std::vector<std::string> lines;
    };
    const stdin_case cases[] = {
        {"a typed dash", {"-"}, "in", {value_line("-", abc_lf)}},
        {"each dash reads what is left",
         {"abc.txt", "-", "-", "abc.txt"},
         "in",
         {value_line("abc.txt", abc_value), value_line("-", abc_lf), value_line("-", empty),
          value_line("abc.txt", abc_value)}},
        {"after --", {"--", "-"}, "in", {value_line("-", abc_lf)}},
        {"a dash from a pattern is the file", {"?"}, "in", {value_line("-", xyz)}},
        {"a dash from a list is the file",
         {"@names.lst"},
         "in",
         {value_line("-", xyz), value_line("abc.txt", abc_value)}},
        {"the list from standard input",
         {"@-"},
         "names.lst",
         {value_line("-", xyz), value_line("abc.txt", abc_value)}},
        {"the list from standard input, CR LF line ends",
         {"@-"},
         "crlf.lst",
         {value_line("abc.txt", abc_value), value_line("-", xyz)}},
        {"a second list from standard input is empty",
         {"@-", "@-", "@names.lst"},
         "names.lst",
         {value_line("-", xyz), value_line("abc.txt", abc_value), value_line("-", xyz),
          value_line("abc.txt", abc_value)}},
#ifdef _WIN32
        // The quotes are the command line's, gone before the command sees the dash.
        {"a quoted dash",
         {"\"-\"", "abc.txt"},
         "in",
         {value_line("-", abc_lf), value_line("abc.txt", abc_value)}},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto r = run_in(dir.path(), c.args, dir.path() / c.input);
        EXPECT_EQ(r.out, as_written(report(c.lines)));
        EXPECT_EQ(r.err, as_written(progress));
        EXPECT_EQ(r.status, 0);
    }
}

#ifndef _WIN32  // the part read before comes from a shell
// Standard input may be a file that something before has read part of: only what is
// left is read, in as many reads as it takes.
TEST_F(StandardInput, WhatIsLeftOfAFileReadInPart)
{
    const std::string big(reader::read_block + 12345, 'x');
    std::string report_text = "\n";  // the byte read before: the rest is whole lines
    int entries = 0;
    for (; report_text.size() < 3 * reader::read_block; ++entries)
        report_text += value_line("abc.txt", abc_value);
    dir.write("abc.txt", "abc");
    dir.write("big", big);
    dir.write("r.crc", report_text);
    // bash's exec -a keeps the program name; QEMU_ARGV0 hands it on under an emulator.
    const auto after_one_byte = [this](const std::string& input, const std::vector<std::string>& args) {
        const std::vector<std::string> wrapper = {
            "/bin/bash", "-c",
            "dd bs=1 count=1 of=/dev/null 2>/dev/null; QEMU_ARGV0=crc24 exec -a crc24 \"$0\" \"$@\""};
        return run_crc24(args, {dir.path(), stdout_target::capture, wrapper, {}, 120, dir.path() / input});
    };
    auto r = after_one_byte("big", {"-"});
    EXPECT_EQ(r.out, report({value_line("-", reference_value(big.substr(1)))}));
    EXPECT_EQ(r.status, 0);
    r = after_one_byte("r.crc", {"-c", "-"});
    EXPECT_EQ(r.out.size(), entries * verdict_line("abc.txt", "OK").size());
    EXPECT_EQ(r.err, summary("-", entries, 0, 0, 0, 0));
    EXPECT_EQ(r.status, 0);
}
#endif

}  // namespace
