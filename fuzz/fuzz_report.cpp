// The report parser on any line, and names written and read back, against the
// written rules: a plain regular expression for the names that read as escaped.
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>
#include <string_view>

#include "lines/result_line.h"

namespace lines {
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

// How a plain name that would read as escaped is written: its own first backslash as
// \x5c after the marking one, and every later backslash doubled.
std::string displaced(const std::string& name)
{
    std::string written = R"(\\x5c)";
    for (const char c : name.substr(1))
        written += c == '\\' ? std::string(2, c) : std::string(1, c);
    return written;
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

// Any name is written with nothing left that the escaped form is for, and comes back
// from its line as itself, but for a name holding a NUL, which no file has and whose
// line is malformed. A plain name that cannot read as escaped is written byte for byte.
void name_reads_back(const std::string& name, std::uint32_t value)
{
    const std::string written = escaped_name(name);
    require(!needs_escape(written));
    const report_line got = parse_report_line(result_text(name, std::to_string(value)));
    if (name.find('\0') != std::string::npos) {
        require(got.what == report_line::kind::malformed);
        return;
    }
    require(got.what == report_line::kind::value && got.number == value && got.name == name);
    if (needs_escape(name))
        return;
    if (escaped_shape(name))
        require(written == displaced(name));
    else if (!name.starts_with(R"(\\x5c)"))
        require(written == name);
    else
        require(written == name || written == displaced(name));
}

}  // namespace
}  // namespace lines

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    lines::line_reads_back(bytes);
    const std::uint32_t value = size < 3 ? 0 : (data[0] << 16 | data[1] << 8 | data[2]);
    lines::name_reads_back(bytes, value);
    return 0;
}
