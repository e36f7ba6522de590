#include "driver/listfile.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using names = std::vector<std::string>;

names split(std::string_view bytes, std::size_t piece)
{
    list_splitter splitter;
    names out;
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        splitter.feed(bytes.substr(at, piece), out);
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
    {"NUL ends the name", std::string("ab\0cd\nef\n", 9), {"ab", "ef"}},
    {"NUL alone is an empty name", std::string("\0", 1), {""}},
    {"a long line is one name", long_line + "\n" + long_line, {long_line, long_line}},
};

TEST(ListSplitter, NamesWhateverThePieceSize)
{
    for (const auto& c : split_cases)
        for (std::size_t piece : {1u, 2u, 3u, 4096u}) {
            SCOPED_TRACE(std::string(c.label) + ", pieces of " + std::to_string(piece));
            EXPECT_EQ(split(c.bytes, piece), c.expected);
        }
}

}  // namespace
