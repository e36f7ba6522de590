#include "driver/records.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;
using names = std::vector<std::string>;

names split(std::string_view bytes, std::size_t piece,
            record_splitter::kind of_file = record_splitter::kind::list)
{
    record_splitter splitter(of_file);
    names out;
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        splitter.feed(bytes.substr(at, piece), out);
    splitter.finish(out);
    return out;
}

// Two pieces, the first of them `cut` bytes long.
names split_at(std::string_view bytes, std::size_t cut)
{
    record_splitter splitter(record_splitter::kind::list);
    names out;
    splitter.feed(bytes.substr(0, cut), out);
    splitter.feed(bytes.substr(cut), out);
    splitter.finish(out);
    return out;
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

}  // namespace
