// The report parser on any line, and names written and read back, against the
// written rules: a plain regular expression for the names that read as escaped.
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>
#include <string_view>

#include "driver/report.h"

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

// A leading blank, a C0 control or DEL, or a C1 control in UTF-8 (0xC2, then 0x80 to 0x9F).
bool needs_escape(std::string_view name)
{
    if (name.starts_with(' '))
        return true;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        const auto next = i + 1 < name.size() ? static_cast<unsigned char>(name[i + 1]) : 0;
        if (byte < 0x20 || byte == 0x7F || (byte == 0xC2 && next >= 0x80 && next <= 0x9F))
            return true;
    }
    return false;
}

// A backslash; then either escaped leading blanks, not followed by a raw blank, and
// any pieces, or pieces with at least one escape of a control byte or of a C1 control.
// The pieces: plain bytes, doubled backslashes and those escapes.
bool escaped_shape(const std::string& text)
{
    static const std::string plain = R"([^\\\x00-\x1f\x7f]|\\\\)";
    static const std::string escape = R"(\\x(?:[01][0-9a-f]|7f)|\\xc2\\x[89][0-9a-f])";
    static const std::string piece = "(?:" + plain + "|" + escape + ")";
    static const std::regex shape(R"(\\(?:(?:\\x20)+(?! ))" + piece + "*|(?:" + plain + ")*(?:" + escape +
                                  ")" + piece + "*)");
    return std::regex_match(text, shape);
}

// In a text of the escaped shape: \x00 after the marker and an even run of backslashes.
bool holds_escaped_nul(const std::string& text)
{
    static const std::regex nul(R"((?:^|[^\\])(?:\\\\)*\\x00)");
    return std::regex_search(text.substr(1), nul);
}

// The escaped form once wrote leading blanks raw after its backslash; now each is \x20.
std::string with_leading_blanks_escaped(const std::string& text)
{
    const std::size_t blanks = text.find_first_not_of(' ', 1) - 1;
    std::string escaped = "\\";
    for (std::size_t i = 0; i < blanks; ++i)
        escaped += "\\x20";
    return escaped + text.substr(1 + blanks);
}

// Whatever a line gives, the same line written from it gives again.
void line_reads_back(std::string_view line)
{
    const report_line got = parse_report_line(line);
    if (got.what != report_line::kind::value && got.what != report_line::kind::error)
        return;
    require(got.what == report_line::kind::error || got.number <= 16777215);
    const std::string verdict =
        (got.what == report_line::kind::error ? "error " : "") + std::to_string(got.number);
    const report_line again = parse_report_line(result_text(got.name, verdict));
    require(again.what == got.what && again.name == got.name && again.number == got.number);
}

// A name is written with nothing left that the escaped form is for, and comes back from
// its line, but for a name holding a NUL, which no file has and whose line is
// malformed, and for a plain name that reads as escaped.
void name_reads_back(const std::string& name, std::uint32_t value)
{
    require(!needs_escape(escaped_name(name)));
    const report_line got = parse_report_line(result_text(name, std::to_string(value)));
    const bool reads_as_escaped = !needs_escape(name) && escaped_shape(name);
    if (reads_as_escaped ? holds_escaped_nul(name) : name.find('\0') != std::string::npos) {
        require(got.what == report_line::kind::malformed);
        return;
    }
    require(got.what == report_line::kind::value && got.number == value);
    if (reads_as_escaped)
        require(got.name != name && escaped_name(got.name) == with_leading_blanks_escaped(name));
    else
        require(got.name == name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    line_reads_back(bytes);
    const std::uint32_t value = size < 3 ? 0 : (data[0] << 16 | data[1] << 8 | data[2]);
    name_reads_back(bytes, value);
    return 0;
}
