#include "lines/result_line.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace lines {
namespace {

using kind = report_line::kind;

std::string field(const std::string& name)
{
    return std::string(name.size() < 42 ? 42 - name.size() : 0, ' ') + name;
}

struct parse_case {
    const char* label;
    std::string line;
    kind what;
    std::string name;
    std::uint32_t number;
};

const std::string name41(41, 'n'), name42(42, 'n'), name50(50, 'n');

const parse_case parse_cases[] = {
    {"short name", field("a.txt") + ": 1077960", kind::value, "a.txt", 1077960},
    {"41 bytes", " " + name41 + ": 5", kind::value, name41, 5},
    {"42 bytes", name42 + ": 5", kind::value, name42, 5},
    {"longer than the field", name50 + ": 5", kind::value, name50, 5},
    {"short field without fill", "a.txt: 7", kind::value, "a.txt", 7},
    {"empty name", std::string(42, ' ') + ": error 23", kind::error, "", 23},
    {"error line", field("missing") + ": error 23", kind::error, "missing", 23},
    {"name holding ': '", field("a: b") + ": 12", kind::value, "a: b", 12},
    {"name holding ': error 5'", field("x: error 5") + ": 12", kind::value, "x: error 5", 12},
    {"name ending ': error 5' in an error line", field("x: error 5") + ": error 24", kind::error,
     "x: error 5", 24},
    {"name ending in digits", field("v2: 3") + ": 4", kind::value, "v2: 3", 4},
    {"leading blanks of a long field are fill", "   " + name42 + ": 9", kind::value, name42, 9},
    {"blanks of a 42-byte field are fill", std::string(40, ' ') + " a: 9", kind::value, "a", 9},
    {"trailing blank belongs to the name", field("a ") + ": 9", kind::value, "a ", 9},
    {"value 0", field("z") + ": 0", kind::value, "z", 0},
    {"value 16777215", field("z") + ": 16777215", kind::value, "z", 16777215},
    {"escaped name", field("\\a\\x0ab") + ": 1", kind::value, "a\nb", 1},
    {"escaped name with a backslash", field("\\c:\\\\d\\x09") + ": 1", kind::value, "c:\\d\t", 1},
    {"Windows path stays", field("C:\\dir\\x0a.txt") + ": 1", kind::value, "C:\\dir\\x0a.txt", 1},
    {"UNC path stays", field("\\\\srv\\x0a") + ": 1", kind::value, "\\\\srv\\x0a", 1},
    {"escape of a byte that is no control byte", field("\\a\\x41") + ": 1", kind::value, "\\a\\x41", 1},
    {"upper-case escape", field("\\a\\x0A") + ": 1", kind::value, "\\a\\x0A", 1},
    {"lone backslash in a marked name", field("\\a\\b\\x0a") + ": 1", kind::value, "\\a\\b\\x0a", 1},
    {"marked name without an escape", field("\\a\\\\b") + ": 1", kind::value, "\\a\\\\b", 1},
    {"cut-off escape", field("\\a\\x0") + ": 1", kind::value, "\\a\\x0", 1},
    {"escaped leading blank", field("\\\\x20lead") + ": 1", kind::value, " lead", 1},
    {"escaped leading blanks, a later blank raw", field("\\\\x20\\x20a b") + ": 1", kind::value, "  a b", 1},
    {"raw leading blanks of an escaped name, as once written", field("\\  a\\x0a") + ": 1", kind::value,
     "  a\n", 1},
    {"\\x20 after the leading blanks stays", field("\\a\\x20b\\x0a") + ": 1", kind::value, "\\a\\x20b\\x0a",
     1},
    {"raw blank after an escaped one stays", field("\\\\x20 a") + ": 1", kind::value, "\\\\x20 a", 1},
    {"\\x20 after a raw blank stays", field("\\ \\x20a") + ": 1", kind::value, "\\ \\x20a", 1},
    {"escaped C1 control", field("\\a\\xc2\\x9b") + ": 1", kind::value, "a\xC2\x9B", 1},
    {"first and last C1 control", field("\\\\xc2\\x80\\xc2\\x9f") + ": 1", kind::value, "\xC2\x80\xC2\x9F",
     1},
    {"raw C1 control of an escaped name, as once written", field("\\a\\x0a\xC2\x9B") + ": 1", kind::value,
     "a\n\xC2\x9B", 1},
    {"lone \\xc2 stays", field("\\a\\xc2") + ": 1", kind::value, "\\a\\xc2", 1},
    {"\\xc2 before no C1 byte stays", field("\\a\\xc2\\xa0") + ": 1", kind::value, "\\a\\xc2\\xa0", 1},
    {"lone C1 byte escape stays", field("\\a\\x9b") + ": 1", kind::value, "\\a\\x9b", 1},
    {"upper-case C1 escape stays", field("\\a\\xc2\\x9B") + ": 1", kind::value, "\\a\\xc2\\x9B", 1},
    {"\\x5c starting a field that no name is written as stays", field("\\\\x5c") + ": 1", kind::value,
     "\\\\x5c", 1},
    {"\\x5c before a name that needs no escape stays", field("\\\\x5cab") + ": 1", kind::value, "\\\\x5cab",
     1},
    {"\\x5c later in an escaped name stays", field("\\a\\x0a\\x5c") + ": 1", kind::value, "\\a\\x0a\\x5c", 1},
    {"a name that would read as escaped, written with \\x5c", field("\\\\x5ca\\\\x0ab") + ": 1", kind::value,
     "\\a\\x0ab", 1},
    {"empty line", "", kind::skipped, "", 0},
    {"banner", "24 bit crc values calculated by crc24 $Revision: 1.4 $", kind::skipped, "", 0},
    {"banner of another program name", "24 bit crc values calculated by a: 5 $Revision: 1.4 $", kind::skipped,
     "", 0},
    {"long name that starts like the banner", "24 bit crc values calculated by me, really: 5", kind::value,
     "24 bit crc values calculated by me, really", 5},
    {"progress line", "please wait (larger files take longer)...", kind::skipped, "", 0},
    {"progress line with more after it", "please wait (larger files take longer)... ", kind::malformed, "",
     0},
    {"value 16777216", field("z") + ": 16777216", kind::malformed, "", 0},
    {"nine digits", field("z") + ": 100000000", kind::malformed, "", 0},
    {"leading zero", field("z") + ": 05", kind::malformed, "", 0},
    {"sign", field("z") + ": -5", kind::malformed, "", 0},
    {"error code with a sign", field("z") + ": error -5", kind::malformed, "", 0},
    {"no separator", field("z") + " 5", kind::malformed, "", 0},
    {"no number", field("z") + ": ", kind::malformed, "", 0},
    {"only digits", "12345", kind::malformed, "", 0},
    {"stray text", "hello world", kind::malformed, "", 0},
    {"trailing blank after the value", field("z") + ": 5 ", kind::malformed, "", 0},
    {"verdict line of the check mode", field("z") + ": OK", kind::malformed, "", 0},
    {"a blank line is no empty line", " ", kind::malformed, "", 0},
    // Opening a name stops at its NUL, which would check another file.
    {"escaped NUL", field("\\a\\x00anything\\x0a") + ": 13407153", kind::malformed, "", 0},
    {"escaped NUL in an error line", field("\\a\\x00") + ": error 23", kind::malformed, "", 0},
    {"raw NUL", field(std::string("a\0b", 3)) + ": 5", kind::malformed, "", 0},
};

TEST(ReportLine, ParsedFromTheRightEnd)
{
    for (const auto& c : parse_cases) {
        SCOPED_TRACE(c.label);
        const report_line got = parse_report_line(c.line);
        EXPECT_EQ(got.what, c.what);
        if (c.what == kind::value || c.what == kind::error) {
            EXPECT_EQ(got.name, c.name);
            EXPECT_EQ(got.number, c.number);
        }
    }
}

struct escape_case {
    const char* label;
    std::string name;
    std::string written;
};

const escape_case escape_cases[] = {
    {"plain name", "a.txt", "a.txt"},
    {"backslashes of a plain name stay", "C:\\dir\\x0a", "C:\\dir\\x0a"},
    {"bytes from 0x80 stay", "caf\xC3\xA9", "caf\xC3\xA9"},
    {"line feed", "a\nb", "\\a\\x0ab"},
    {"carriage return", "a\rb", "\\a\\x0db"},
    {"escape", "\x1B[31mred", "\\\\x1b[31mred"},
    {"tab", "a\tb", "\\a\\x09b"},
    {"delete", "a\x7F", "\\a\\x7f"},
    {"0x1A", "a\x1A", "\\a\\x1a"},
    {"backslash beside a control byte", "d\\e\n", "\\d\\\\e\\x0a"},
    {"only a control byte", "\x01", "\\\\x01"},
    {"leading blank", " lead", "\\\\x20lead"},
    {"only the leading blanks", "  a b ", "\\\\x20\\x20a b "},
    {"leading blanks beside a control byte", "  a\n", "\\\\x20\\x20a\\x0a"},
    {"one blank", " ", "\\\\x20"},
    {"42 bytes with a leading blank", " " + name41, "\\\\x20" + name41},
    {"long name with a leading blank", " " + name50, "\\\\x20" + name50},
    {"trailing blank", "a ", "a "},
    {"C1 control", "a\xC2\x9B[2J", "\\a\\xc2\\x9b[2J"},
    {"first and last C1 control", "\xC2\x80\xC2\x9F", "\\\\xc2\\x80\\xc2\\x9f"},
    {"U+00A0 stays", "\xC2\xA0", "\xC2\xA0"},
    {"lone C1 byte stays", "a\x9B", "a\x9B"},
    {"overlong C1 stays", "\xE0\x82\x9B", "\xE0\x82\x9B"},
    {"0xC2 before a C1 control stays", "\xC2\xC2\x9B", "\\\xC2\\xc2\\x9b"},
    // Plain names that would read as escaped, and names near them that read as themselves.
    {"looks like an escaped line feed", "\\a\\x0ab", "\\\\x5ca\\\\x0ab"},
    {"looks like an escaped leading blank", "\\\\x20x", "\\\\x5c\\\\x20x"},
    {"looks like an escaped ESC", "\\x\\x1b[2J", "\\\\x5cx\\\\x1b[2J"},
    {"looks like raw blanks of an old escaped name", "\\  a\\x0a", "\\\\x5c  a\\\\x0a"},
    {"root-relative Windows path that looks escaped", "\\dir\\x0a.txt", "\\\\x5cdir\\\\x0a.txt"},
    {"looks like its own written form", "\\\\x5ca\\\\x0ab", "\\\\x5c\\\\x5ca\\\\\\\\x0ab"},
    {"looks like an escaped NUL", "\\a\\x00b", "\\\\x5ca\\\\x00b"},
    {"lone backslash", "\\", "\\"},
    {"two backslashes", "\\\\", "\\\\"},
    {"\\x0a as four bytes", "\\x0a", "\\x0a"},
    {"\\x20 as four bytes", "\\x20", "\\x20"},
    {"\\xc2\\x9b as eight bytes", "\\xc2\\x9b", "\\xc2\\x9b"},
    {"\\x5c as four bytes", "\\x5c", "\\x5c"},
    {"\\\\x5c as five bytes", "\\\\x5c", "\\\\x5c"},
    {"Windows path", "C:\\dir\\x0a.txt", "C:\\dir\\x0a.txt"},
    {"lone line feed", "\n", "\\\\x0a"},
};

TEST(EscapedName, WrittenAndReadBack)
{
    for (const auto& c : escape_cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(escaped_name(c.name), c.written);
        const report_line back = parse_report_line(result_text(c.name, "77"));
        EXPECT_EQ(back.what, kind::value);
        EXPECT_EQ(back.name, c.name);
        EXPECT_EQ(back.number, 77u);
    }
}

// Every name made of these pieces, up to five of them, reads back as itself: so no two
// names are written alike. Among them are the pieces of every escape and of its look-alikes.
TEST(EscapedName, EveryShortNameOfEscapePiecesReadsBack)
{
    const std::string pieces[] = {"\\", "x", "0a", "5c", "20", "c2", "9b", " ", "\n", "\xC2", "\x9B", "a"};
    std::vector<std::string> names = {""};
    for (std::size_t length = 1, start = 0; length <= 5; ++length) {
        const std::size_t end = names.size();
        for (std::size_t i = start; i < end; ++i)
            for (const auto& piece : pieces)
                names.push_back(names[i] + piece);
        start = end;
    }
    std::size_t failures = 0;
    for (const auto& name : names) {
        const report_line back = parse_report_line(result_text(name, "77"));
        if (!name.empty() && (back.what != kind::value || back.name != name) && ++failures <= 5)
            ADD_FAILURE() << '"' << name << "\" is written \"" << escaped_name(name) << '"';
    }
    EXPECT_EQ(failures, 0u) << "of " << names.size() << " names";
}

// No file name holds a NUL: it is written escaped, but its line reads as malformed.
TEST(EscapedName, NulIsWrittenButNotReadBack)
{
    const std::string name("a\0b", 3);
    EXPECT_EQ(escaped_name(name), "\\a\\x00b");
    EXPECT_EQ(parse_report_line(result_text(name, "77")).what, kind::malformed);
}

TEST(EscapedName, FieldIsFilledToTheWrittenName)
{
    EXPECT_EQ(result_text("a\n", "OK"), std::string(36, ' ') + "\\a\\x0a: OK");
    EXPECT_EQ(result_text(" a", "OK"), std::string(36, ' ') + "\\\\x20a: OK");
    EXPECT_EQ(result_text("abc", "5"), std::string(39, ' ') + "abc: 5");
}

}  // namespace
}  // namespace lines
