#include "lines/result_line.h"

#include <algorithm>

#include "lines/banner.h"

namespace lines {

namespace {

constexpr std::size_t name_field = 42;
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

// U+0080 to U+009F in UTF-8: 0xC2 and a byte from 0x80 to 0x9F, wherever they stand,
// since 0xC2 is never a continuation byte.
constexpr char c1_lead = '\xC2';
bool is_c1_continuation(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 && byte <= 0x9F;
}
bool starts_c1_control(std::string_view text)
{
    return text.size() >= 2 && text[0] == c1_lead && is_c1_continuation(text[1]);
}

// A leading blank would read as fill; a control byte or a C1 control could break the
// line or reach a terminal raw.
bool needs_escape(std::string_view name)
{
    if (name.starts_with(' ') || std::any_of(name.begin(), name.end(), is_control))
        return true;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (starts_c1_control(name.substr(i)))
            return true;
    return false;
}

void append_escape(std::string& written, char c)
{
    const auto byte = static_cast<unsigned char>(c);
    written += {'\\', 'x', hex_digits[byte >> 4], hex_digits[byte & 15]};
}

std::optional<unsigned> hex_value(char c)
{
    const char* at = std::find(hex_digits, hex_digits + 16, c);
    if (at == hex_digits + 16)
        return std::nullopt;
    return static_cast<unsigned>(at - hex_digits);
}

constexpr std::size_t escape_size = 4;  // \xHH

// The byte that an escape at the start of text names, if text starts with \xHH.
std::optional<char> escaped_byte(std::string_view text)
{
    if (text.size() < escape_size || !text.starts_with("\\x"))
        return std::nullopt;
    const auto high = hex_value(text[2]), low = hex_value(text[3]);
    if (!high || !low)
        return std::nullopt;
    return static_cast<char>(*high * 16 + *low);
}

// Parses the escapes of leading blanks off the front of rest into name; false when a raw
// blank follows them, since the writer escapes every leading blank. Raw leading blanks
// with no such escape before them are plain bytes, as an earlier writer left them.
bool parse_leading_blanks(std::string_view& rest, std::string& name)
{
    const std::size_t start = name.size();
    while (escaped_byte(rest) == ' ') {
        name += ' ';
        rest.remove_prefix(escape_size);
    }
    return name.size() == start || !rest.starts_with(' ');
}

// Parses the escape of a control byte, or of a C1 control's two bytes, off the front of
// rest into name; false for any other escape.
bool parse_escape(std::string_view& rest, std::string& name)
{
    const auto byte = escaped_byte(rest);
    if (byte && is_control(*byte)) {
        name += *byte;
        rest.remove_prefix(escape_size);
        return true;
    }
    if (byte != c1_lead)
        return false;
    const auto next = escaped_byte(rest.substr(escape_size));
    if (!next || !is_c1_continuation(*next))
        return false;
    name += {c1_lead, *next};
    rest.remove_prefix(2 * escape_size);
    return true;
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

// A written name never starts with a blank, so every leading blank of a field is fill.
// No value for a name holding a NUL: opening it would stop there, at another file.
std::optional<std::string> name_of_field(std::string_view field)
{
    field.remove_prefix(std::min(field.find_first_not_of(' '), field.size()));
    std::string name = unescaped_name(field).value_or(std::string(field));
    if (name.find('\0') != std::string::npos)
        return std::nullopt;
    return name;
}

// A value or an error line, read from its right end; otherwise malformed.
report_line result_line_of(std::string_view line)
{
    const std::size_t last_non_digit = line.find_last_not_of("0123456789");
    const std::size_t digits_start = last_non_digit == std::string_view::npos ? 0 : last_non_digit + 1;
    const auto number = written_number(line.substr(digits_start));
    std::string_view before = line.substr(0, digits_start);
    if (!number)
        return {};
    report_line::kind what;
    if (before.ends_with(error_separator)) {
        what = report_line::kind::error;
        before.remove_suffix(error_separator.size());
    } else if (before.ends_with(value_separator) && *number <= largest_value) {
        what = report_line::kind::value;
        before.remove_suffix(value_separator.size());
    } else {
        return {};
    }
    auto name = name_of_field(before);
    if (!name)
        return {};
    return {what, std::move(*name), *number};
}

// Escaped forms as every earlier version wrote them, and reads them still.
std::optional<std::string> read_escapes(std::string_view written)
{
    if (!written.starts_with('\\'))
        return std::nullopt;
    std::string_view rest = written.substr(1);
    std::string name;
    if (!parse_leading_blanks(rest, name))
        return std::nullopt;
    bool held_escape = !name.empty();
    while (!rest.empty()) {
        if (is_control(rest[0]))
            return std::nullopt;
        if (rest.starts_with("\\\\")) {
            name += '\\';
            rest.remove_prefix(2);
        } else if (rest[0] != '\\') {
            name += rest[0];
            rest.remove_prefix(1);
        } else if (parse_escape(rest, name)) {
            held_escape = true;
        } else {
            return std::nullopt;
        }
    }
    return held_escape ? std::optional(std::move(name)) : std::nullopt;
}

// A plain name that would read as an escaped form is written as the marking backslash,
// its own first backslash as \x5c and the rest with each backslash doubled. The \x5c is
// what says it is escaped; no earlier version wrote that escape.
constexpr std::string_view displaced_start = "\\\\x5c";

std::string displaced_form(std::string_view name)
{
    std::string written(displaced_start);
    for (const char c : name.substr(1))
        written += c == '\\' ? std::string_view("\\\\") : std::string_view(&c, 1);
    return written;
}

bool reads_as_escaped(std::string_view name)
{
    return unescaped_name(name).has_value();
}

// The name that a displaced form stands for. Only a field that is exactly what writing
// that name gives reads so, and every other field as it always did. Each level of
// displacement inside a field doubles its backslashes, so this recurses only a few times.
std::optional<std::string> read_displaced(std::string_view written)
{
    if (!written.starts_with(displaced_start))
        return std::nullopt;
    std::string name = "\\";
    std::string_view rest = written.substr(displaced_start.size());
    while (!rest.empty()) {
        const char c = rest[0];
        if (c == '\\' && !rest.starts_with("\\\\"))
            return std::nullopt;
        name += c;
        rest.remove_prefix(c == '\\' ? 2 : 1);
    }
    if (needs_escape(name) || !reads_as_escaped(name))
        return std::nullopt;
    return name;
}

}  // namespace

std::string escaped_name(std::string_view name)
{
    if (!needs_escape(name))
        return reads_as_escaped(name) ? displaced_form(name) : std::string(name);
    std::string written = "\\";
    std::size_t i = 0;
    for (; i < name.size() && name[i] == ' '; ++i)
        append_escape(written, ' ');
    for (; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '\\') {
            written += "\\\\";
        } else if (is_control(c)) {
            append_escape(written, c);
        } else if (starts_c1_control(name.substr(i))) {
            append_escape(written, c);
            append_escape(written, name[++i]);
        } else {
            written += c;
        }
    }
    return written;
}

std::optional<std::string> unescaped_name(std::string_view written)
{
    if (auto name = read_escapes(written))
        return name;
    return read_displaced(written);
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
    // A banner never ends in a number, while a long name may start like one. The progress
    // line is there when both streams went to one file.
    if (read.what == report_line::kind::malformed &&
        (line.empty() || line.starts_with(banner_start) || line == progress_line))
        read.what = report_line::kind::skipped;
    return read;
}

}  // namespace lines
