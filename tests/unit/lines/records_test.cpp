#include "lines/records.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "records_by_rule.h"

namespace lines {
namespace {

using namespace std::string_literals;
using names = std::vector<std::string>;

std::vector<record> records_of(std::string_view bytes, std::size_t piece, record_splitter::kind of_file)
{
    record_splitter splitter(of_file);
    std::vector<record> out;
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        splitter.feed(bytes.substr(at, piece), out);
    splitter.finish(out);
    return out;
}

names texts(const std::vector<record>& records)
{
    names out;
    for (const record& r : records)
        out.push_back(r.text);
    return out;
}

names split(std::string_view bytes, std::size_t piece,
            record_splitter::kind of_file = record_splitter::kind::list)
{
    return texts(records_of(bytes, piece, of_file));
}

// Two pieces, the first of them `cut` bytes long.
names split_at(std::string_view bytes, std::size_t cut)
{
    record_splitter splitter(record_splitter::kind::list);
    std::vector<record> out;
    splitter.feed(bytes.substr(0, cut), out);
    splitter.feed(bytes.substr(cut), out);
    splitter.finish(out);
    return texts(out);
}

struct split_case {
    const char* label;
    std::string bytes;
    names expected;
};

const std::string long_line(300, 'x');

const split_case split_cases[] = {
    {"empty file", "", {}},
    {"LF ends", "a\nbb\n", {"a", "bb"}},
    {"CR LF ends", "a\r\nbb\r\n", {"a", "bb"}},
    {"last line unterminated", "a\nbb", {"a", "bb"}},
    {"blank lines are empty names", "a\n\n\nb\n", {"a", "", "", "b"}},
    {"only a line end", "\n", {""}},
    {"blanks and tabs belong to the name", " a \t\n", {" a \t"}},
    {"CR inside a line is withheld", "a\rb\n\r", {"ab"}},
    {"CR in a list without a separator is withheld", "a\rb", {"ab"}},
    {"final 0x1A dropped", "a\n\x1A", {"a"}},
    {"only 0x1A", "\x1A", {}},
    {"final 0x1A on an unterminated line", "ab\x1A", {"ab"}},
    {"0x1A inside a name kept",
     "a\x1A"
     "b\n",
     {"a\x1A"
      "b"}},
    {"0x1A before a final CR kept", "a\x1A\r", {"a\x1A"}},
    {"two 0x1A at the end keep the first", "a\x1A\x1A", {"a\x1A"}},
    {"a long line is one name", long_line + "\n" + long_line, {long_line, long_line}},

    // NUL bytes: a NUL before the first LF makes every NUL the separator.
    {"a NUL before the first LF makes a NUL list", "ab\0cd\nef\n"s, {"ab", "cd\nef\n"}},
    {"find -print0 with line ends in names", "./a\0./c\r\n\0./b\nc\0"s, {"./a", "./c\r\n", "./b\nc"}},
    {"an LF in the first name makes a line list", "a\nb\0c\0"s, {"a", "b", "c"}},
    {"a leading NUL makes a NUL list", "\0a\nb\0c\0"s, {"a\nb", "c"}},
    {"NUL list with an unterminated last name", "a\0b\n"s, {"a", "b\n"}},
    {"NUL list keeps a final 0x1A", "a\0\x1A"s, {"a", "\x1A"}},
    {"NUL list keeps a 0x1A ending a name", "a\x1A\0"s, {"a\x1A"}},
    {"NUL list keeps a name of one CR", "\r\0a\0"s, {"\r", "a"}},
    {"NUL never makes an empty name", "a\0\0b\0"s, {"a", "b"}},
    {"leading NULs make no name", "\0\0a\0b\nc"s, {"a", "b\nc"}},
    {"an LF after a leading NUL", "\0\na\0"s, {"\na"}},
    {"a NUL alone is no name", "\0"s, {}},
    {"NUL inside a line keeps the rest", "x\na\0b\n"s, {"x", "a", "b"}},
    {"CRs in a line list after a NUL", "x\r\na\0b\r\n"s, {"x", "a", "b"}},
    {"NUL ending a line makes no name", "x\na\0\nb\n"s, {"x", "a", "b"}},
    {"a line of NULs makes no name", "x\n\0\0\n\0"s, {"x"}},
    {"blank line in a line list with NULs", "x\n\na\0\0b\n"s, {"x", "", "a", "b"}},
    {"blank first line decides a line list", "\na\0b"s, {"", "a", "b"}},
    {"line list drops a final 0x1A after a NUL", "x\na\0\x1A"s, {"x", "a"}},
};

TEST(RecordSplitter, ListNamesWhateverThePieceSize)
{
    for (const auto& c : split_cases) {
        for (std::size_t piece : {1u, 2u, 3u, 4096u}) {
            SCOPED_TRACE(std::string(c.label) + ", pieces of " + std::to_string(piece));
            EXPECT_EQ(split(c.bytes, piece), c.expected);
        }
        for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
            SCOPED_TRACE(std::string(c.label) + ", cut after byte " + std::to_string(cut));
            EXPECT_EQ(split_at(c.bytes, cut), c.expected);
        }
    }
}

// A list read as a NUL list from its first byte: LFs, CRs and 0x1A belong to the names.
TEST(RecordSplitter, NulListWhateverItsFirstSeparator)
{
    const std::pair<std::string, names> cases[] = {
        {"nl/a\nb\0nl/c\0"s, {"nl/a\nb", "nl/c"}},
        {"a\nb\n"s, {"a\nb\n"}},
        {"a\r\n\0\0b\x1A"s, {"a\r\n", "b\x1A"}},
        {"\n\0"s, {"\n"}},
        {""s, {}},
    };
    for (const auto& [bytes, expected] : cases) {
        for (std::size_t piece : {1u, 4096u}) {
            SCOPED_TRACE(testing::PrintToString(bytes) + ", pieces of " + std::to_string(piece));
            EXPECT_EQ(split(bytes, piece, record_splitter::kind::nul_list), expected);
        }
    }
    // The second list read through the same splitter is a NUL list too.
    record_splitter splitter(record_splitter::kind::nul_list);
    std::vector<record> out;
    for (int list = 0; list < 2; ++list) {
        splitter.feed("a\nb\0"s, out);
        splitter.finish(out);
    }
    EXPECT_EQ(texts(out), (names{"a\nb", "a\nb"}));
}

// A report is lines whatever bytes they hold: a NUL is part of its line.
TEST(RecordSplitter, ReportLinesAtLineEnds)
{
    const std::pair<std::string, names> cases[] = {
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"\n\na\n", {"", "", "a"}},
        {"a\rb\n", {"ab"}},
        {"a\n\x1A", {"a"}},
        {"a\x1A\x1A", {"a\x1A"}},
        {"a\x1A"
         "b\n",
         {"a\x1A"
          "b"}},
        {"", {}},
        {"a\0b\n\0\n"s, {"a\0b"s, "\0"s}},
        {"\0a\nb"s, {"\0a"s, "b"}},
    };
    for (const auto& [bytes, expected] : cases)
        for (std::size_t piece : {1u, 2u, 64u})
            EXPECT_EQ(split(bytes, piece, record_splitter::kind::report), expected)
                << testing::PrintToString(bytes) << " in pieces of " << piece;
}

// Each record tells the line it ends on, and one longer than the limit comes as a
// place alone, its neighbours whole.
TEST(RecordSplitter, LinesOfRecordsAndRecordsTooLong)
{
    using kind = record_splitter::kind;
    struct told {
        std::string text;
        std::size_t line;
        bool too_long;
        bool operator==(const told&) const = default;
    };
    const std::string longest(longest_record, 'x');
    const std::string over = longest + "y";
    std::string crs_at_the_ends = longest;
    crs_at_the_ends.front() = crs_at_the_ends.back() = '\r';
    struct case_row {
        const char* label;
        kind of_file;
        std::string bytes;
        std::vector<told> expected;
    };
    const case_row cases[] = {
        {"line list",
         kind::list,
         "a\n\nb\0c\nd"s,
         {{"a", 1, false}, {"", 2, false}, {"b", 3, false}, {"c", 3, false}, {"d", 4, false}}},
        {"NUL list counts names",
         kind::list,
         "a\0b\nc\0\0d"s,
         {{"a", 1, false}, {"b\nc", 2, false}, {"d", 3, false}}},
        {"NULs that make no name count for nothing",
         kind::list,
         "\0\0a\0\0\0b\0\0"s,
         {{"a", 1, false}, {"b", 2, false}}},
        {"report", kind::report, "a\n\nb\0c\n"s, {{"a", 1, false}, {"", 2, false}, {"b\0c"s, 3, false}}},
        {"list line at the limit", kind::list, longest + "\nb\n", {{longest, 1, false}, {"b", 2, false}}},
        {"list line over it",
         kind::list,
         "a\n" + over + "\nb\n",
         {{"a", 1, false}, {"", 2, true}, {"b", 3, false}}},
        {"first line over it", kind::list, over + "\nb", {{"", 1, true}, {"b", 2, false}}},
        {"CRs of a line do not count",
         kind::list,
         longest + "\r\r\nb\n",
         {{longest, 1, false}, {"b", 2, false}}},
        {"CRs before a line's other bytes do not count",
         kind::list,
         "\r\r" + longest + "\nb",
         {{longest, 1, false}, {"b", 2, false}}},
        {"CRs of a first NUL name count",
         kind::list,
         longest + std::string(10, '\r') + "\0b"s,
         {{"", 1, true}, {"b", 2, false}}},
        {"first NUL name at the limit with its CRs",
         kind::list,
         crs_at_the_ends + "\0b"s,
         {{crs_at_the_ends, 1, false}, {"b", 2, false}}},
        {"NUL list name over it",
         kind::list,
         "a\0"s + over + "\0b"s,
         {{"a", 1, false}, {"", 2, true}, {"b", 3, false}}},
        {"report line over it", kind::report, over + "\nb\n", {{"", 1, true}, {"b", 2, false}}},
        {"unterminated last line over it", kind::report, "a\n" + over, {{"a", 1, false}, {"", 2, true}}},
        {"CRs of a first line over the limit with them, unterminated, do not count",
         kind::list,
         "\r" + longest.substr(1) + "\rx",
         {{longest, 1, false}}},
    };
    for (const auto& c : cases)
        for (std::size_t piece : {std::size_t{7}, std::size_t{65536}}) {
            SCOPED_TRACE(std::string(c.label) + ", pieces of " + std::to_string(piece));
            std::vector<told> got;
            for (const record& r : records_of(c.bytes, piece, c.of_file))
                got.push_back({r.text, r.line, r.too_long});
            ASSERT_EQ(got.size(), c.expected.size());
            for (std::size_t i = 0; i < got.size(); ++i) {
                EXPECT_EQ(got[i].line, c.expected[i].line) << "record " << i;
                EXPECT_EQ(got[i].too_long, c.expected[i].too_long) << "record " << i;
                EXPECT_TRUE(got[i].text == c.expected[i].text) << "record " << i;
            }
        }
}

testing::AssertionResult same_records(const std::vector<record>& got, const std::vector<record>& expected)
{
    for (std::size_t i = 0; i < std::max(got.size(), expected.size()); ++i) {
        if (i == got.size() || i == expected.size())
            return testing::AssertionFailure() << got.size() << " records, not " << expected.size();
        const record &a = got[i], &b = expected[i];
        if (a.text != b.text || a.line != b.line || a.too_long != b.too_long)
            return testing::AssertionFailure()
                   << "record " << i << ": " << testing::PrintToString(a.text.substr(0, 40)) << " on line "
                   << a.line << (a.too_long ? ", too long" : "") << ", not "
                   << testing::PrintToString(b.text.substr(0, 40)) << " on line " << b.line
                   << (b.too_long ? ", too long" : "");
    }
    return testing::AssertionSuccess();
}

// As the rules say for random files cut anywhere: mixes of the bytes with rules of their
// own, and records about as long as the limit, cut where they reach it. One splitter
// reads all of a kind's files in turn, as one reads a command's lists.
TEST(RecordSplitter, AsTheRulesSayForRandomFilesInRandomPieces)
{
    std::mt19937 random(24);
    for (const auto of_file :
         {record_splitter::kind::list, record_splitter::kind::nul_list, record_splitter::kind::report}) {
        record_splitter splitter(of_file);
        for (int i = 0; i < 20000; ++i) {
            const by_rule::file_in_pieces file =
                i % 500 == 499 ? by_rule::long_file(random) : by_rule::short_file(random, 40);
            std::vector<record> got;
            std::size_t at = 0;
            for (const std::size_t cut : file.cuts) {
                splitter.feed(std::string_view(file.bytes).substr(at, cut - at), got);
                at = cut;
            }
            splitter.feed(std::string_view(file.bytes).substr(at), got);
            splitter.finish(got);
            ASSERT_TRUE(same_records(got, by_rule::records(file.bytes, of_file)))
                << "kind " << static_cast<int>(of_file) << ", file " << i << " of " << file.bytes.size()
                << " bytes: " << testing::PrintToString(file.bytes.substr(0, 80)) << ", cut at "
                << testing::PrintToString(file.cuts);
        }
    }
}

}  // namespace
}  // namespace lines
