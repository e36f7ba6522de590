#include "args/wildcard_match.h"

#include <cstdio>
#include <regex>
#include <string_view>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using args::wildcard_match;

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
        {"\xE9*", "\xE9t\xE9", true},  // Latin-1 bytes, each a character of its own
    };
    for (const auto& c : cases)
        EXPECT_EQ(wildcard_match(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
}

TEST(WildcardMatch, QuestionMarkTakesOneUtf8Character)
{
    const match_case cases[] = {
        {"?t\xC3\xA9*", "\xC3\x89t\xC3\xA9_\xE6\x97\xA5\xE6\x9C\xAC.txt", true},  // ?té* finds Été_日本.txt
        {"??t\xC3\xA9*", "\xC3\x89t\xC3\xA9_\xE6\x97\xA5\xE6\x9C\xAC.txt", false},
        {"?", "\xE6\x97\xA5", true},  // 日, three bytes
        {"??", "\xE6\x97\xA5", false},
        {"?", "\xF0\x9F\x98\x80", true},     // four bytes
        {"?", "\xF4\x8F\xBF\xBF", true},     // U+10FFFF, the last there is
        {"????", "\xF4\x90\x80\x80", true},  // past U+10FFFF: four bytes
        {"??", "\xE6\x97", true},            // cut short: two bytes
        {"??", "\xC0\x80", true},            // an overlong form: two bytes
        {"???", "\xE0\x9F\xBF", true},       // overlong in three bytes
        {"???", "\xED\xA0\x80", true},       // a surrogate
        {"??", "\xC3\xA9\x80", true},        // a stray continuation byte after é
        {"*?*?", "\xE6\x97\xA5", false},     // a star takes whole characters too
        {"*\xA5", "\xE6\x97\xA5", false},
        {"\xE6*", "\xE6\x97\xA5", true},  // after a lone byte, each continuation byte is one
    };
    for (const auto& c : cases)
        EXPECT_EQ(wildcard_match(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
}

TEST(WildcardMatch, CommandPromptPatternEndingInDotStarNeedsNoDot)
{
    const match_case cases[] = {
        {"*.*", "a.txt", true},
        {"*.*", "README", true},
        {"*.*", "", true},
        {"a.*", "a", true},
        {"a.*", "a.", true},
        {"a.*", "ab", false},
        {"*.txt.*", "x.txt", true},
        {"*.txt.*", "x.txt.bak", true},
        {"*.txt.*", "x.dat", false},
        {"*.txt", "x", false},  // only a final ".*"
        {"*.", "x", false},
        {".*", "", true},
        {"?.*", "\xE6\x97\xA5", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(args::command_prompt_match(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
}

// A second reading of a pattern, built apart from the matcher: the regular expression
// that says the same.
// One character of a name: a well-formed UTF-8 sequence where one starts, or else
// one byte. The lookahead takes the first alternative that fits and the
// backreference (the group that `group` numbers) consumes it, so that no
// backtracking later splits a character into bytes.
std::string character_expression(int group)
{
    const std::string tail = "[\\x80-\\xBF]";
    const std::string utf8 = "[\\xC2-\\xDF]" + tail + "|\\xE0[\\xA0-\\xBF]" + tail +
                             "|[\\xE1-\\xEC\\xEE\\xEF]" + tail + "{2}|\\xED[\\x80-\\x9F]" + tail +
                             "|\\xF0[\\x90-\\xBF]" + tail + "{2}|[\\xF1-\\xF3]" + tail +
                             "{3}|\\xF4[\\x80-\\x8F]" + tail + "{2}";
    // [\s\S] and not '.', which would miss line ends.
    return "(?=(" + utf8 + "|[\\s\\S]))\\" + std::to_string(group);
}

// '*' as any run of characters, '?' as one, every other byte as itself.
std::string expression_for(std::string_view pattern)
{
    std::string expression;
    int groups = 0;
    for (unsigned char c : pattern) {
        if (c == '*') {
            expression += "(?:" + character_expression(++groups) + ")*";
        } else if (c == '?') {
            expression += character_expression(++groups);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            expression += escaped;
        }
    }
    return expression;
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

// Over a, é's two bytes and each of them alone, every way of splitting or joining a
// character shows.
TEST(WildcardMatch, AgreesWithARegularExpressionOnAllShortCases)
{
    const std::string bytes = "a\xC3\xA9";
    const auto names = all_strings(bytes, 4);
    for (const auto& pattern : all_strings(bytes + "*?", 4)) {
        const std::regex reference(expression_for(pattern));
        for (const auto& name : names)
            ASSERT_EQ(wildcard_match(pattern, name), std::regex_match(name, reference))
                << pattern << " / " << name;
    }
}

}  // namespace
