// The options as the command reads them from its typed arguments.
#include "driver/command.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace driver {
namespace {

using words = std::vector<std::string>;

// The operands of a parse point into it, so it must outlive them.
args::typed_command typed_as(const words& typed)
{
    args::typed_command command{"crc24", {}};
    for (const std::string& word : typed)
        command.arguments.push_back({word, true});
    return command;
}

words operands_of(const parsed_command& command)
{
    words texts;
    for (const args::typed_argument& operand : command.operands)
        texts.push_back(operand.text);
    return texts;
}

struct read_case {
    words typed;
    command_mode mode;
    words operands = {};
    words directories = {};
    bool recursive = false, nul_lists = false, quiet = false, status_only = false, ignore_missing = false;
};

const read_case read_cases[] = {
    // Short options bundle, in any order.
    {{"-cq", "r.crc"}, command_mode::check, {"r.crc"}, {}, false, false, true},
    {{"-qc", "r.crc"}, command_mode::check, {"r.crc"}, {}, false, false, true},
    {{"-r0", "@l"}, command_mode::list, {"@l"}, {}, true, true},
    {{"-0r", "a"}, command_mode::names, {"a"}, {}, true, true},
    // A value: the rest of the bundle, else the next argument, whatever it looks like.
    {{"-Cdir", "a"}, command_mode::names, {"a"}, {"dir"}},
    {{"-rCdir", "a"}, command_mode::names, {"a"}, {"dir"}, true},
    {{"-rC", "dir", "a"}, command_mode::names, {"a"}, {"dir"}, true},
    {{"-C", "-r", "a"}, command_mode::names, {"a"}, {"-r"}},
    {{"-C", "--", "a"}, command_mode::names, {"a"}, {"--"}},
    {{"-Cv", "a"}, command_mode::names, {"a"}, {"v"}},
    {{"--directory=d", "a"}, command_mode::names, {"a"}, {"d"}},
    {{"--directory", "d", "a"}, command_mode::names, {"a"}, {"d"}},
    {{"--directory=", "a"}, command_mode::names, {"a"}, {""}},
    {{"--directory=a=b", "a"}, command_mode::names, {"a"}, {"a=b"}},
    {{"-C", "a", "--dir=b", "-Cc", "x"}, command_mode::names, {"x"}, {"a", "b", "c"}},
    {{"-C", "/b", "-c", "/a/p.crc"}, command_mode::check, {"/a/p.crc"}, {"/b"}},
    // Unambiguous prefixes; a whole name wins over a longer one it starts.
    {{"--rec", "--nu", "@l"}, command_mode::list, {"@l"}, {}, true, true},
    {{"--ch", "--st", "--ig", "--q", "r"}, command_mode::check, {"r"}, {}, false, false, true, true, true},
    {{"--ver"}, command_mode::version},
    {{"--h"}, command_mode::help},
    {{"--v"}, command_mode::version},
    // Options lead: the first other argument and everything after it are names.
    {{"-r", "a", "-c", "--null"}, command_mode::names, {"a", "-c", "--null"}, {}, true},
    {{"--", "-cq"}, command_mode::names, {"-cq"}},
    {{"-0", "--", "@-"}, command_mode::list, {"@-"}, {}, false, true},
    {{"-", "-r"}, command_mode::names, {"-", "-r"}},
    // The version switch keeps its rule: -v and anything after it, in a bundle too.
    {{"-vc", "a"}, command_mode::version_switch},
    {{"-cv", "r"}, command_mode::version_switch},
    {{"-C", "d", "-verbose"}, command_mode::version_switch},
    {{"--bogus", "-qv"}, command_mode::version_switch},
    {{"-x", "--he"}, command_mode::help},
};

TEST(ParseCommand, ReadsBundlesPrefixesAndValues)
{
    for (const auto& c : read_cases) {
        SCOPED_TRACE(testing::PrintToString(c.typed));
        const args::typed_command typed = typed_as(c.typed);
        const parsed_command command = parse_command(typed);
        EXPECT_EQ(command.mode, c.mode) << command.refusal;
        EXPECT_EQ(operands_of(command), c.operands);
        EXPECT_EQ(command.directories, c.directories);
        EXPECT_EQ(command.recursive, c.recursive);
        EXPECT_EQ(command.nul_lists, c.nul_lists);
        EXPECT_EQ(command.check.quiet, c.quiet);
        EXPECT_EQ(command.check.status_only, c.status_only);
        EXPECT_EQ(command.check.ignore_missing, c.ignore_missing);
    }
}

TEST(ParseCommand, RefusalsNameWhatIsWrong)
{
    const std::pair<words, std::string> cases[] = {
        {{"-cx", "r"}, "crc24: unknown option '-x' in '-cx'"},
        {{"-xc", "r"}, "crc24: unknown option '-xc'"},
        {{"-recursive", "a"}, "crc24: unknown option '-e' in '-recursive'"},
        {{"--recursively", "a"}, "crc24: unknown option '--recursively'"},
        {{"--=x", "a"}, "crc24: unknown option '--=x'"},
        {{"--check=r", "a"}, "crc24: '--check=r': --check takes no value"},
        {{"--chec=r"}, "crc24: '--chec=r': --check takes no value"},
        {{"-C"}, "crc24: '-C' needs a directory"},
        {{"-rC"}, "crc24: '-C' needs a directory"},
        {{"--dir"}, "crc24: '--dir' needs a directory"},
        {{"-cr", "r"}, "crc24: '-r' does not work with --check"},
        {{"--nu", "-c", "r"}, "crc24: '--nu' does not work with --check"},
        {{"-c0", "r"}, "crc24: '-0' does not work with --check"},
        {{"-rq", "a"}, "crc24: '-q' works only with --check"},
        {{"--stat", "a"}, "crc24: '--stat' works only with --check"},
        {{"--n", "x"}, "crc24: ambiguous option '--n': --new or --null"},
        {{"-c", "--ne"}, "crc24: '--ne' needs a directory"},
        {{"-c", "--new=", "r"}, "crc24: '--new' needs a directory"},
        {{"--new=d", "a"}, "crc24: '--new' works only with --check"},
        // The first wrong option is the one told.
        {{"-x", "--bogus", "a"}, "crc24: unknown option '-x'"},
    };
    for (const auto& [typed, why] : cases) {
        SCOPED_TRACE(testing::PrintToString(typed));
        const args::typed_command command_line = typed_as(typed);
        const parsed_command command = parse_command(command_line);
        EXPECT_EQ(command.mode, command_mode::refused);
        EXPECT_EQ(command.refusal, why);
    }
}

TEST(ParseCommand, NamesThatLookLikeOptions)
{
    for (const std::string name :
         {"--check", "-cq", "--ver", "-v", "-verbose", "-C", "-Cdir", "--directory=d", "--check=x", "-0"})
        EXPECT_TRUE(looks_like_option(name)) << name;
    for (const std::string name : {"-x", "-cx", "--bogus", "--", "-", "--=x", "check", "a/--check", ""})
        EXPECT_FALSE(looks_like_option(name)) << name;
}

}  // namespace
}  // namespace driver
