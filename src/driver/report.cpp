#include "driver/report.h"

#include <algorithm>

namespace {

constexpr std::size_t name_field = 42;
constexpr std::string_view banner_start = "24 bit crc values calculated by ";
constexpr std::string_view value_separator = ": ";
constexpr std::string_view error_separator = ": error ";
constexpr std::uint32_t largest_value = (1u << 24) - 1;
constexpr std::size_t longest_number = 8;  // digits of largest_value, and more than any code has
constexpr char hex_digits[] = "0123456789abcdef";

bool is_control(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

std::optional<unsigned> hex_value(char c)
{
    const char* at = std::find(hex_digits, hex_digits + 16, c);
    if (at == hex_digits + 16)
        return std::nullopt;
    return static_cast<unsigned>(at - hex_digits);
}

// The control byte that an escape's two hex digits name, if they name one.
std::optional<char> escaped_control(std::string_view digits)
{
    const auto high = hex_value(digits[0]), low = hex_value(digits[1]);
    if (!high || !low)
        return std::nullopt;
    const char c = static_cast<char>(*high * 16 + *low);
    return is_control(c) ? std::optional(c) : std::nullopt;
}

// A number as this command writes it: digits only, no leading zero.
std::optional<std::uint32_t> written_number(std::string_view digits)
{
    if (digits.empty() || digits.size() > longest_number || (digits.size() > 1 && digits[0] == '0'))
        return std::nullopt;
    std::uint32_t n = 0;
    for (char c : digits)
        n = n * 10 + static_cast<std::uint32_t>(c - '0');
    return n;
}

// Leading blanks of a field up to its full width are fill; a longer name stands as it is.
std::string name_of_field(std::string_view field)
{
    if (field.size() <= name_field)
        field.remove_prefix(std::min(field.find_first_not_of(' '), field.size()));
    if (auto name = unescaped_name(field))
        return std::move(*name);
    return std::string(field);
}

// A value or an error line, read from its right end; otherwise malformed.
report_line result_line_of(std::string_view line)
{
    const std::size_t last_non_digit = line.find_last_not_of("0123456789");
    const std::size_t digits_start = last_non_digit == std::string_view::npos ? 0 : last_non_digit + 1;
    const auto number = written_number(line.substr(digits_start));
    const std::string_view before = line.substr(0, digits_start);
    if (!number)
        return {};
    if (before.ends_with(error_separator))
        return {report_line::kind::error,
                name_of_field(before.substr(0, before.size() - error_separator.size())), *number};
    if (before.ends_with(value_separator) && *number <= largest_value)
        return {report_line::kind::value,
                name_of_field(before.substr(0, before.size() - value_separator.size())), *number};
    return {};
}

}  // namespace

std::string escaped_name(std::string_view name)
{
    if (std::none_of(name.begin(), name.end(), is_control))
        return std::string(name);
    std::string written = "\\";
    for (char c : name) {
        if (c == '\\') {
            written += "\\\\";
        } else if (is_control(c)) {
            const auto byte = static_cast<unsigned char>(c);
            written += {'\\', 'x', hex_digits[byte >> 4], hex_digits[byte & 15]};
        } else {
            written += c;
        }
    }
    return written;
}

std::optional<std::string> unescaped_name(std::string_view written)
{
    if (written.size() < 2 || written[0] != '\\')
        return std::nullopt;
    std::string name;
    bool held_control = false;
    for (std::size_t i = 1; i < written.size(); ++i) {
        const char c = written[i];
        if (is_control(c))
            return std::nullopt;
        if (c != '\\') {
            name += c;
            continue;
        }
        const std::string_view rest = written.substr(i + 1);
        if (rest.starts_with('\\')) {
            name += '\\';
            i += 1;
            continue;
        }
        if (rest.size() < 3 || rest[0] != 'x')
            return std::nullopt;
        const auto control = escaped_control(rest.substr(1, 2));
        if (!control)
            return std::nullopt;
        name += *control;
        held_control = true;
        i += 3;
    }
    return held_control ? std::optional(std::move(name)) : std::nullopt;
}

std::string result_text(std::string_view name, std::string_view verdict)
{
    const std::string written = escaped_name(name);
    std::string text(written.size() < name_field ? name_field - written.size() : 0, ' ');
    text += written;
    text += value_separator;
    text += verdict;
    return text;
}

std::string changed_while_read(std::string_view name)
{
    return "crc24: " + escaped_name(name) + ": changed while it was read\n";
}

report_line parse_report_line(std::string_view line)
{
    report_line read = result_line_of(line);
    // A banner never ends in a number, while a long name may start like one.
    if (read.what == report_line::kind::malformed && (line.empty() || line.starts_with(banner_start)))
        read.what = report_line::kind::skipped;
    return read;
}
