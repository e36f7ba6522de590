// The names of the reports' entries, held while they are checked, for --new to compare
// the files it finds with.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

namespace modes {

// The bytes of the names in blocks, and one view of each, 16 bytes an entry, sorted
// once the last is in.
class known_names {
public:
    void add(std::string_view name);
    // After the last add and before the first contains.
    void sort();
    // Fastest where each name asked comes soon after the last in their order, as a walk
    // asks them: the search starts where the last one ended.
    bool contains(std::string_view name) const;

private:
    std::vector<std::unique_ptr<char[]>> blocks;
    char* free_bytes = nullptr;  // at the end of the last block
    std::size_t room = 0;        // how many
    std::vector<std::string_view> names;
    mutable std::size_t last_found = 0;  // where the last search ended; the caller's alone
};

}  // namespace modes
