#include "args/args.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace {

using strings = std::vector<std::string>;

// What the command checks for a one-string command line.
strings names_for(const std::string& program, const std::string& tail)
{
    const args::typed_command command = args::_setuparg(program.c_str(), tail.c_str());
    EXPECT_EQ(command.program, program);
    strings names;
    for (const args::typed_argument& argument : command.arguments) {
        if (auto pattern = args::_wildcard(argument))
            names.insert(names.end(), pattern->names.begin(), pattern->names.end());
        else
            names.push_back(argument.text);
    }
    return names;
}

// Runs in a scratch directory that holds a.txt and b.txt.
struct in_scratch_directory : ::testing::Test {
    temp_dir dir;
    std::filesystem::path before = std::filesystem::current_path();

    void SetUp() override
    {
        dir.write("b.txt", "");
        dir.write("a.txt", "");
        std::filesystem::current_path(dir.path());
    }
    void TearDown() override { std::filesystem::current_path(before); }
};

struct split_case {
    const char* label;
    std::string program, tail;
    strings expected;  // after the program name
};

const split_case split_cases[] = {
    {"empty argument string", "p", "", {}},
    {"blanks and tabs only", "p", " \t  \t", {}},
    {"blanks and tabs separate, however many", "p", "  a  b\tc\t ", {"a", "b", "c"}},
    {"other control bytes are ordinary", "p", "a\nb\vc\x1b", {"a\nb\vc\x1b"}},
    {"quotes keep blanks", "p", "\"a b\" c", {"a b", "c"}},
    {"empty quotes are an empty argument", "p", "\"\" x \"\"", {"", "x", ""}},
    {"quotes inside an argument", "p", "a\"b c\"d", {"ab cd"}},
    {"quotes in a row", "p", "\"a\"\"b\"", {"ab"}},
    {"unterminated quote runs to the end", "p", "\"abc", {"abc"}},
    {"unterminated quote keeps trailing blanks", "p", "x \"a b\t ", {"x", "a b\t "}},
    {"one backslash makes a quote literal", "p", "\\\"a", {"\"a"}},
    {"two backslashes give one and quote", "p", "\\\\\"a b\"", {"\\a b"}},
    {"three backslashes give one and a literal quote", "p", "\\\\\\\"a", {"\\\"a"}},
    {"four backslashes give two and quote", "p", "\\\\\\\\\" x\"", {"\\\\ x"}},
    {"backslashes before no quote stay", "p", "a\\b\\\\c dir\\ \\\\x\\y", {"a\\b\\\\c", "dir\\", "\\\\x\\y"}},
    {"quoted pattern stays", "p", "\"*.txt\"", {"*.txt"}},
    {"pattern after empty quotes stays", "p", "\"\"*.txt", {"*.txt"}},
    {"quote later in a pattern protects nothing", "p", "a\"*\".txt", {"a.txt"}},
    {"quote after a backslash protects nothing", "p", "\\\\\"?\".txt", {"\\?.txt"}},
    {"unquoted pattern expands in place", "p", "x *.txt y", {"x", "a.txt", "b.txt", "y"}},
    {"a leading 0x01 is an ordinary byte", "p", "\x01*.txt \x01x", {"\x01*.txt", "\x01x"}},
    {"program name copied byte for byte", "\"my prog\\\" *.txt", "x", {"x"}},
    {"empty program name", "", "a \"b c\"", {"a", "b c"}},
};

using SetupArg = in_scratch_directory;

TEST_F(SetupArg, SplitsByTheQuotingRules)
{
    for (const auto& c : split_cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(names_for(c.program, c.tail), c.expected);
    }
}

TEST(FromShell, EveryByteIsTakenAsItIs)
{
    const char* const argv[] = {"prog", "\x01*.txt", "\"*\"", "", nullptr};
    const args::typed_command command = args::from_shell(4, argv);
    EXPECT_EQ(command.program, "prog");
    ASSERT_EQ(command.arguments.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(command.arguments[i].text, argv[i + 1]);
        EXPECT_TRUE(command.arguments[i].expandable) << i;
    }
    EXPECT_EQ(args::from_shell(0, argv + 4).program, "crc24");
}

using Wildcard = in_scratch_directory;

// Only a pattern stands for other names than its own; every other argument is no
// expansion at all, so that the command need not copy it.
TEST_F(Wildcard, OnlyAPatternIsExpanded)
{
    struct wildcard_case {
        const char* text;
        bool expandable;
        strings names;  // none when it stands for itself
    };
    const wildcard_case cases[] = {
        {"a.txt", true, {}},
        {"*.txt", false, {}},
        {"*.txt", true, {"a.txt", "b.txt"}},
        {"?.txt", true, {"a.txt", "b.txt"}},
        {"*.zzz", true, {"*.zzz"}},    // matches nothing
        {"none/*", true, {"none/*"}},  // in a directory that does not exist
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.expandable ? "" : " quoted"));
        const auto expanded = args::_wildcard({c.text, c.expandable});
        ASSERT_EQ(expanded.has_value(), !c.names.empty());
        if (!expanded)
            continue;
        EXPECT_EQ(expanded->names, c.names);
        EXPECT_FALSE(expanded->unlisted);  // a directory that does not exist is no failure to list
    }
}

TEST(OrderNames, SortsByUnsignedBytes)
{
    strings names{"b.txt", "\xE9t\xE9", "a", "B.TXT", "", "a.txt", "ab"};
    args::order_names(names);
    EXPECT_EQ(names, (strings{"", "B.TXT", "a", "a.txt", "ab", "b.txt", "\xE9t\xE9"}));
}

TEST(OrderNames, IsAByteSortForEverySize)
{
    std::mt19937 random(24);
    for (std::size_t size : {1, 2, 3, 4, 5, 7, 8, 9, 16, 31, 33, 100, 1000, 4097}) {
        strings names;
        // Short names repeat; long ones tie in their first bytes and differ late.
        for (std::size_t i = 0; i < size; ++i) {
            std::string name = "dir/";
            for (auto length = random() % 14; length > 0; --length)
                name += random() % 2 ? 'z' : '\xE9';
            names.push_back(name);
        }
        strings ordered = names;
        args::order_names(ordered);
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            return std::strcmp(a.c_str(), b.c_str()) < 0;
        });
        EXPECT_EQ(ordered, names) << size << " strings";
    }
}

}  // namespace
