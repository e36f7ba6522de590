// The '*'/'?' matcher against a regular expression built from the same pattern.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <string_view>

#include "platform/wildcard_match.h"

namespace {

std::string expression_for(std::string_view pattern)
{
    std::string expression;
    for (unsigned char c : pattern) {
        if (c == '*') {
            expression += "[\\s\\S]*";  // '.' would not match line ends
        } else if (c == '?') {
            expression += "[\\s\\S]";
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            expression += escaped;
        }
    }
    return expression;
}

}  // namespace

// Input: one byte whose low bits give the pattern's length, then the pattern, then the name.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > 48)
        return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string_view pattern = rest.substr(0, std::min<std::size_t>(data[0] & 0x0F, rest.size()));
    const std::string_view name = rest.substr(pattern.size());
    if (std::count(pattern.begin(), pattern.end(), '*') > 3)
        return 0;  // the backtracking reference would take too long, not the matcher

    const std::regex reference(expression_for(pattern));
    const std::string name_text(name);
    if (platform::wildcard_match(pattern, name) != std::regex_match(name_text, reference))
        std::abort();
    return 0;
}
