// The '*' and '?' matching that wildcard arguments apply to the names a search lists.
#pragma once

#include <string_view>

namespace args {

// True when name matches pattern: '*' stands for any run of characters (none
// included), '?' for exactly one, and every other byte for itself. A character is a
// well-formed UTF-8 sequence where the name holds one at that point, and otherwise
// one byte. A platform that ignores case folds both sides first.
bool wildcard_match(std::string_view pattern, std::string_view name);

// As the Windows command prompt matches: a pattern that ends in ".*" also matches the
// name without that dot, so that "*.*" matches every name and "a.*" matches "a".
bool command_prompt_match(std::string_view pattern, std::string_view name);

}  // namespace args
