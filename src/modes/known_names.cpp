#include "modes/known_names.h"

#include <algorithm>
#include <cstring>

namespace modes {

namespace {

// Large enough that the blocks' own cost and the room left at their ends stay small.
constexpr std::size_t block_size = std::size_t{1} << 20;

}  // namespace

void known_names::add(std::string_view name)
{
    if (name.size() > room) {
        const std::size_t size = std::max(block_size, name.size());
        blocks.push_back(std::make_unique_for_overwrite<char[]>(size));
        free_bytes = blocks.back().get();
        room = size;
    }
    std::memcpy(free_bytes, name.data(), name.size());
    names.emplace_back(free_bytes, name.size());
    free_bytes += name.size();
    room -= name.size();
}

// A report that -r wrote is sorted already, but for the names below a directory whose
// name has a byte before the separator's.
void known_names::sort()
{
    if (!std::is_sorted(names.begin(), names.end()))
        std::sort(names.begin(), names.end());
    last_found = 0;
}

// Steps out from where the last search ended, doubling, until the name is bracketed, then
// searches the bracket.
bool known_names::contains(std::string_view name) const
{
    const auto begin = names.begin(), end = names.end();
    auto low = begin + static_cast<std::ptrdiff_t>(std::min(last_found, names.size())), high = low;
    if (low != end && *low < name) {
        for (std::size_t step = 1; high != end && *high < name; step *= 2) {
            low = high;
            high =
                static_cast<std::size_t>(end - high) > step ? high + static_cast<std::ptrdiff_t>(step) : end;
        }
    } else {
        for (std::size_t step = 1; low != begin && !(*(low - 1) < name); step *= 2) {
            high = low;
            low = static_cast<std::size_t>(low - begin) > step ? low - static_cast<std::ptrdiff_t>(step)
                                                               : begin;
        }
    }
    const auto at = std::lower_bound(low, high, name);
    last_found = static_cast<std::size_t>(at - begin);
    return at != end && *at == name;
}

}  // namespace modes
