// The '*'/'?' matcher against a plain search over every way of splitting the name,
// which tells characters apart by decoding them.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "args/wildcard_match.h"

namespace {

// The bytes of the character at name[at]: a sequence that decodes to a scalar value
// in its shortest form, or else one byte.
std::size_t decoded_length(std::string_view name, std::size_t at)
{
    const unsigned lead = static_cast<unsigned char>(name[at]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (length == 1 || lead >= 0xF8 || at + length > name.size())
        return 1;
    char32_t code = lead & (0x7Fu >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned next = static_cast<unsigned char>(name[at + i]);
        if ((next & 0xC0) != 0x80)
            return 1;
        code = code << 6 | (next & 0x3F);
    }
    constexpr char32_t shortest_from[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool scalar = code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    return scalar && code >= shortest_from[length] ? length : 1;
}

bool splits_to_match(std::string_view pattern, std::string_view name, std::size_t at)
{
    if (pattern.empty())
        return at == name.size();
    if (pattern[0] == '*')
        return splits_to_match(pattern.substr(1), name, at) ||
               (at < name.size() && splits_to_match(pattern, name, at + decoded_length(name, at)));
    if (at == name.size())
        return false;
    if (pattern[0] == '?')
        return splits_to_match(pattern.substr(1), name, at + decoded_length(name, at));
    return pattern[0] == name[at] && splits_to_match(pattern.substr(1), name, at + 1);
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
        return 0;  // the splitting would take too long, not the matcher
    if (args::wildcard_match(pattern, name) != splits_to_match(pattern, name, 0))
        std::abort();
    return 0;
}
