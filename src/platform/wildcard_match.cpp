#include "platform/wildcard_match.h"

namespace platform {

bool wildcard_match(std::string_view pattern, std::string_view name)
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

}  // namespace platform
