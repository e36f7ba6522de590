// The list reader against its rules written out plainly, for any bytes and any piece sizes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "driver/records.h"

namespace {

using namespace std::string_view_literals;

// Appends the pieces of text between NULs, leaving out the empty ones.
void add_nul_separated(std::string_view text, std::vector<std::string>& names)
{
    std::size_t start = 0;
    for (std::size_t end; start <= text.size(); start = end + 1) {
        end = text.find('\0', start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start)
            names.emplace_back(text.substr(start, end - start));
    }
}

std::vector<std::string> lines_by_rule(std::string_view bytes)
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
    std::vector<std::string> names;
    for (const auto& line : lines)
        if (line.empty())
            names.emplace_back();  // a blank line
        else
            add_nul_separated(line, names);
    return names;
}

std::vector<std::string> names_by_rule(std::string_view bytes)
{
    const std::size_t first_separator = bytes.find_first_of("\n\0"sv);
    if (first_separator == std::string_view::npos || bytes[first_separator] == '\n')
        return lines_by_rule(bytes);
    std::vector<std::string> names;
    add_nul_separated(bytes, names);
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t piece = 1 + data[0] % 17;  // the first byte picks how the bytes arrive
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    record_splitter splitter(record_splitter::kind::list);
    std::vector<record> records;
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        splitter.feed(bytes.substr(at, piece), records);
    splitter.finish(records);
    std::vector<std::string> names;
    for (record& r : records)
        names.push_back(std::move(r.text));
    if (names != names_by_rule(bytes))
        std::abort();
    return 0;
}
