#include "platform/wildcard_match.h"

namespace platform {

namespace {

char ascii_lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_byte(char p, char n, bool case_sensitive)
{
    return case_sensitive ? p == n : ascii_lower(p) == ascii_lower(n);
}

}  // namespace

bool wildcard_match(std::string_view pattern, std::string_view name, bool case_sensitive)
{
    // Greedy, backing up only to the latest '*': an earlier '*' can never need to
    // take more, so the cost stays at most pattern size times name size.
    constexpr auto none = std::string_view::npos;
    std::size_t p = 0, n = 0;
    std::size_t star = none, star_name = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            star_name = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || same_byte(pattern[p], name[n], case_sensitive))) {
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

}  // namespace platform
