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

void known_names::sort()
{
    std::sort(names.begin(), names.end());
}

bool known_names::contains(std::string_view name) const
{
    return std::binary_search(names.begin(), names.end(), name);
}

}  // namespace modes
