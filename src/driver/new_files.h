// The audit of a check: the files under directories that no entry of the reports names.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "driver/known_names.h"
#include "driver/ordered_reads.h"

#include "name_feed.h"

namespace driver {

// Walks each directory as -r does, once every verdict before it is out, and hands each
// file there that known does not name to new_file, which does not read it. A directory
// that cannot be walked is read instead, so that it gets the line that -r gives it.
void find_new_files(const std::vector<std::string>& directories, const known_names& known, name_feed& feed,
                    ordered_reads& reads, const std::function<void(const std::string&)>& new_file);

}  // namespace driver
