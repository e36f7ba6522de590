#include "args/wildcard_match.h"

#include <algorithm>
#include <vector>

namespace args {

namespace {

// Where a character may start: the longest well-formed UTF-8 sequence, four bytes.
constexpr std::size_t longest_character = 4;

unsigned byte_at(std::string_view text, std::size_t at)
{
    return at < text.size() ? static_cast<unsigned char>(text[at]) : 0u;
}

// The bytes of the well-formed UTF-8 character that starts at text[at], or 1 where none does.
std::size_t character_length(std::string_view text, std::size_t at)
{
    const unsigned lead = byte_at(text, at);
    std::size_t length = 1;
    unsigned low = 0x80, high = 0xBF;  // the second byte's range: no overlong form, no surrogate
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : low;
        high = lead == 0xED ? 0x9F : high;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : low;
        high = lead == 0xF4 ? 0x8F : high;  // nothing past U+10FFFF
    }
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned next = byte_at(text, at + i);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF))
            return 1;
    }
    return length;
}

// Any name: a walk through every place where the pattern and the name may stand.
bool match_characters(std::string_view pattern, std::string_view name)
{
    // reached[n][p]: the first p pattern bytes match the first n name bytes. One step
    // moves at most one character on, so only the rows of the next character are kept,
    // and the cost stays at most pattern size times name size.
    constexpr std::size_t rows = longest_character + 1;
    const std::size_t width = pattern.size() + 1;
    std::vector<char> reached(rows * width, 0);
    const auto row = [&](std::size_t n) { return reached.data() + n % rows * width; };
    row(0)[0] = 1;
    std::size_t furthest = 0;  // the last row that anything reaches
    for (std::size_t n = 0; n <= furthest; ++n) {
        char* const here = row(n);
        const bool more = n < name.size();
        const std::size_t step = more ? character_length(name, n) : 0;
        const auto reach = [&](std::size_t to, std::size_t p) {
            row(to)[p] = 1;
            furthest = std::max(furthest, to);
        };
        for (std::size_t p = 0; p < pattern.size(); ++p) {
            if (!here[p])
                continue;
            if (pattern[p] == '*') {
                here[p + 1] = 1;  // the star takes nothing more
                if (more)
                    reach(n + step, p);
            } else if (more && pattern[p] == '?') {
                reach(n + step, p + 1);
            } else if (more && pattern[p] == name[n]) {
                reach(n + 1, p + 1);
            }
        }
        if (!more)
            return here[pattern.size()] != 0;
        std::fill(here, here + width, 0);
    }
    return false;  // every way through broke off before the end of the name
}

// Where each character is one byte, as in an ASCII name, and several times faster:
// greedy, backing up only to the latest '*', since an earlier '*' can never need to
// take more.
bool match_bytes(std::string_view pattern, std::string_view name)
{
    constexpr auto none = std::string_view::npos;
    std::size_t p = 0, n = 0;
    std::size_t star = none, star_name = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            star_name = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (star != none) {
            p = star + 1;
            n = ++star_name;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

}  // namespace

bool wildcard_match(std::string_view pattern, std::string_view name)
{
    const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return (c & 0x80) == 0; });
    return ascii ? match_bytes(pattern, name) : match_characters(pattern, name);
}

bool command_prompt_match(std::string_view pattern, std::string_view name)
{
    if (wildcard_match(pattern, name))
        return true;
    return pattern.ends_with(".*") && wildcard_match(pattern.substr(0, pattern.size() - 2), name);
}

}  // namespace args
