// The audit of a check: the files under directories that no entry of the reports names.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "driver/ordered_reads.h"

#include "name_feed.h"

namespace driver {

// The names of the reports' entries, held while they are checked: the bytes of the names
// in blocks, and one view of each, 16 bytes an entry, sorted once the last is in.
class known_names {
public:
    void add(std::string_view name);
    // After the last add and before the first contains.
    void sort();
    bool contains(std::string_view name) const;

private:
    std::vector<std::unique_ptr<char[]>> blocks;
    char* free_bytes = nullptr;  // at the end of the last block
    std::size_t room = 0;        // how many
    std::vector<std::string_view> names;
};

// Walks each directory as -r does, once every verdict before it is out, and hands each
// file there that known does not name to new_file, which does not read it. A directory
// that cannot be walked is read instead, so that it gets the line that -r gives it.
void find_new_files(const std::vector<std::string>& directories, const known_names& known, name_feed& feed,
                    ordered_reads& reads, const std::function<void(const std::string&)>& new_file);

}  // namespace driver
