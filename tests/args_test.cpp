#include "args/args.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace {

using strings = std::vector<std::string>;

// The command keeps its vector until it exits; a test gives it back.
void free_arguments(const startup::arguments& args)
{
    for (int i = 0; i < args.argc; ++i)
        std::free(args.argv[i]);
    std::free(static_cast<void*>(args.argv));
}

// The strings of a prepared vector, which is then freed.
strings texts(const startup::arguments& args)
{
    EXPECT_EQ(args.argv[args.argc], nullptr);
    strings result(args.argv, args.argv + args.argc);
    free_arguments(args);
    return result;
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
    {"leading 0x01 counts as quoted", "p", "\x01*.txt", {"*.txt"}},
    {"program name copied byte for byte", "\"my prog\\\" *.txt", "x", {"x"}},
    {"empty program name", "", "a \"b c\"", {"a", "b c"}},
};

using SetupArg = in_scratch_directory;

TEST_F(SetupArg, SplitsByTheQuotingRules)
{
    for (const auto& c : split_cases) {
        SCOPED_TRACE(c.label);
        strings expected = c.expected;
        expected.insert(expected.begin(), c.program);
        EXPECT_EQ(texts(startup::_setuparg(c.program.c_str(), c.tail.c_str())), expected);
    }
}

// Inserts copies of the texts as one group and closes it.
void insert_group(startup::argument_list& list, const strings& group,
                  std::vector<const char*>* kept = nullptr)
{
    for (const auto& text : group) {
        char* const copy = startup::copy_of(text);
        if (kept)
            kept->push_back(copy);
        list._insertarg(copy);
    }
    list.close_group();
}

TEST(InsertArg, GroupsKeepTheirOrderAndEachIsSortedByUnsignedBytes)
{
    startup::argument_list list;
    insert_group(list, {"b.txt", "\xE9t\xE9", "a", "B.TXT", "", "a.txt", "ab"});
    insert_group(list, {"A"});
    insert_group(list, {"z", "x"});
    EXPECT_EQ(texts(list.release()),
              (strings{"", "B.TXT", "a", "a.txt", "ab", "b.txt", "\xE9t\xE9", "A", "x", "z"}));
}

TEST(InsertArg, OrderIsAStableByteSortForEveryGroupSize)
{
    std::mt19937 random(24);
    for (std::size_t size : {1, 2, 3, 4, 5, 7, 8, 9, 16, 31, 33, 100, 1000, 4097}) {
        strings group;
        // Short names repeat; long ones tie in their first bytes and differ late.
        for (std::size_t i = 0; i < size; ++i) {
            std::string name = "dir/";
            for (auto length = random() % 14; length > 0; --length)
                name += random() % 2 ? 'z' : '\xE9';
            group.push_back(name);
        }
        startup::argument_list list;
        std::vector<const char*> arrival;
        insert_group(list, group, &arrival);
        std::stable_sort(arrival.begin(), arrival.end(),
                         [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
        const startup::arguments sorted = list.release();
        ASSERT_EQ(static_cast<std::size_t>(sorted.argc), size);
        EXPECT_TRUE(std::equal(arrival.begin(), arrival.end(), sorted.argv)) << size << " strings";
        free_arguments(sorted);
    }
}

// Fails the allocation that comes after allocations_left more have succeeded.
int allocations_left;
void* countdown_allocation(std::size_t size)
{
    return allocations_left-- > 0 ? std::malloc(size) : nullptr;
}

using OutOfMemory = in_scratch_directory;

TEST_F(OutOfMemory, EveryAllocationIsChecked)
{
    const char* const tail = "\"a b\" *.txt *.zzz c";
    allocations_left = 1000;
    startup::allocation = countdown_allocation;
    EXPECT_EQ(texts(startup::_setuparg("p", tail)), (strings{"p", "a b", "a.txt", "b.txt", "*.zzz", "c"}));
    startup::allocation = std::malloc;
    const int needed = 1000 - allocations_left;

    for (int succeeding = 0; succeeding < needed; ++succeeding) {
        EXPECT_EXIT(
            {
                allocations_left = succeeding;
                startup::allocation = countdown_allocation;
                startup::_setuparg("p", tail);
            },
            ::testing::ExitedWithCode(8), "^crc24: out of memory\n$")
            << "allocation " << succeeding + 1 << " of " << needed << " fails";
    }
}

}  // namespace
