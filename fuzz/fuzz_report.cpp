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

bool has_control_byte(std::string_view text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return true;
    return false;
}

// A backslash, then plain bytes, doubled backslashes and escapes of control bytes, at least one of these.
bool escaped_shape(const std::string& text)
{
    static const std::regex shape(
        R"(\\([^\\\x00-\x1f\x7f]|\\\\)*\\x(0[0-9a-f]|1[0-9a-f]|7f)([^\\\x00-\x1f\x7f]|\\\\|\\x(0[0-9a-f]|1[0-9a-f]|7f))*)");
    return std::regex_match(text, shape);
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

// A name comes back from its line, but for the two kinds of plain name that cannot.
void name_reads_back(const std::string& name, std::uint32_t value)
{
    const report_line got = parse_report_line(result_text(name, std::to_string(value)));
    require(got.what == report_line::kind::value && got.number == value);
    if (has_control_byte(name)) {
        require(got.name == name);
        return;
    }
    std::string field = name;
    if (field.size() <= 42)
        field.erase(0, std::min(field.find_first_not_of(' '), field.size()));
    if (escaped_shape(field))
        require(!got.name.empty() && escaped_name(got.name) == field);
    else
        require(got.name == field);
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
