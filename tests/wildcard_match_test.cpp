#include "platform/wildcard_match.h"

#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using platform::wildcard_match;

struct match_case {
    std::string pattern, name;
    bool matches;
};

TEST(WildcardMatch, StarQuestionMarkAndLiteralBytes)
{
    const match_case cases[] = {
        {"", "", true},
        {"", "a", false},
        {"*", "", true},
        {"**", "", true},
        {"*", "any name", true},
        {"?", "", false},
        {"?", "a", true},
        {"?", "ab", false},
        {"*?", "", false},
        {"*.txt", "a.txt", true},
        {"*.txt", ".txt", true},
        {"*.txt", "a.txt.bak", false},
        {"*.txt", "a.txt.txt", true},
        {"a*b", "ab", true},
        {"a*b", "axxbxb", true},
        {"a*b", "axxbc", false},
        {"*ab", "aab", true},
        {"a*a*a", "aaa", true},
        {"a*a*a", "aa", false},
        {"*a*b*c*", "xaybzc", true},
        {"*a*b*c*", "xcybza", false},
        {"?.txt", "ab.txt", false},
        {"[a]", "[a]", true},
        {"[a]", "a", false},
        {"[a-z]*", "b.txt", false},
        {"\\*", "\\x", true},
        {"\\?", "?", false},
        {"\\?", "\\?", true},
        {"a.txt", "A.TXT", false},
        {"\xE9*", "\xE9t\xE9", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wildcard_match(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
}

// Every string over alphabet up to max_length bytes.
std::vector<std::string> all_strings(const std::string& alphabet, std::size_t max_length)
{
    std::vector<std::string> all{""};
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].size() < max_length)
            for (char c : alphabet)
                all.push_back(all[i] + c);
    return all;
}

TEST(WildcardMatch, AgreesWithARegularExpressionOnAllShortCases)
{
    const auto names = all_strings("ab", 5);
    for (const auto& pattern : all_strings("ab*?", 4)) {
        std::string expression;
        for (char c : pattern)
            expression += c == '*' ? ".*" : c == '?' ? "." : std::string(1, c);
        const std::regex reference(expression);
        for (const auto& name : names)
            ASSERT_EQ(wildcard_match(pattern, name), std::regex_match(name, reference))
                << pattern << " / " << name;
    }
}

}  // namespace
