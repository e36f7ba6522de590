// The text of result lines, both ways: writing a name into its field, and reading a
// stored line back into a name and what it held. No I/O here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lines {

// The name as it is written, so that it reads back as exactly this name and no other
// name gives the same text. Unchanged unless it starts with a blank, holds a control
// byte (0x00 to 0x1F or 0x7F, or U+0080 to U+009F in UTF-8) or would itself read as
// escaped. In the first three cases: a backslash, the name with each backslash doubled,
// each leading blank as \x20, each control byte as \xHH (lower-case hex) and each C1
// control as \xc2\xHH, so that no name can put a line end or a control on the output,
// or blanks that read as fill. A name that would read as escaped gets its own first
// backslash as \x5c instead: a backslash, \x5c, then the rest with backslashes doubled.
std::string escaped_name(std::string_view name);

// The name that a written name stands for: the unescaped bytes when it has exactly the
// shape that escaped_name gives a name that needs escaping (or once gave: raw leading
// blanks, raw bytes of C1 controls); otherwise no value, and the written name is the
// name itself.
std::optional<std::string> unescaped_name(std::string_view written);

// The name right-aligned in the 42-byte field, then ": " and the verdict.
std::string result_text(std::string_view name, std::string_view verdict);

// The line for standard error that comes with the result of a file that changed each
// time it was read.
std::string changed_while_read(std::string_view name);

struct report_line {
    enum class kind { skipped, value, error, malformed };
    kind what = kind::malformed;
    std::string name;      // for value and error lines
    std::uint32_t number;  // the value or the error code
};

// One line of a report, without its line end and with its CRs withheld. A result line
// is read from its right end, and its field's leading blanks are fill; a name holding a
// NUL makes it malformed. Empty lines, banner lines, which start with the banner's text
// and are no result line, and the progress line are skipped.
report_line parse_report_line(std::string_view line);

}  // namespace lines
