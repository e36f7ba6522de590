// The list reader against its rules written out plainly, for any bytes and any piece sizes:
// the names, and the line each is told on.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "lines/records.h"

namespace {

using namespace std::string_view_literals;

struct name_on_line {
    std::string text;
    std::size_t line;
    bool operator==(const name_on_line&) const = default;
};
using names_on_lines = std::vector<name_on_line>;

// Appends the pieces of text between NULs, leaving out the empty ones, each on line, or
// where line is 0, on its own number among the names.
void add_nul_separated(std::string_view text, std::size_t line, names_on_lines& names)
{
    std::size_t start = 0;
    for (std::size_t end; start <= text.size(); start = end + 1) {
        end = text.find('\0', start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start)
            names.push_back({std::string(text.substr(start, end - start)), line ? line : names.size() + 1});
    }
}

names_on_lines lines_by_rule(std::string_view bytes)
{
    if (!bytes.empty() && bytes.back() == '\x1A')
        bytes.remove_suffix(1);
    std::string text;
    for (char c : bytes)
        if (c != '\r')
            text += c;
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size())
        lines.push_back(text.substr(start));
    names_on_lines names;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].empty())
            names.push_back({{}, i + 1});  // a blank line
        else
            add_nul_separated(lines[i], i + 1, names);
    return names;
}

names_on_lines names_by_rule(std::string_view bytes)
{
    const std::size_t first_separator = bytes.find_first_of("\n\0"sv);
    if (first_separator == std::string_view::npos || bytes[first_separator] == '\n')
        return lines_by_rule(bytes);
    names_on_lines names;
    add_nul_separated(bytes, 0, names);
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t piece = 1 + data[0] % 17;  // the first byte picks how the bytes arrive
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    lines::record_splitter splitter(lines::record_splitter::kind::list);
    std::vector<lines::record> records;
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        splitter.feed(bytes.substr(at, piece), records);
    splitter.finish(records);
    names_on_lines names;
    for (lines::record& r : records)
        names.push_back({std::move(r.text), r.line});
    if (names != names_by_rule(bytes))
        std::abort();
    return 0;
}
