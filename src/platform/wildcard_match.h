// The '*' and '?' matching that every platform's directory search applies to names.
#pragma once

#include <string_view>

namespace platform {

// True when name matches pattern: '*' stands for any run of bytes (none included),
// '?' for exactly one byte, and every other byte for itself. A platform that ignores
// case folds both sides first.
bool wildcard_match(std::string_view pattern, std::string_view name);

}  // namespace platform
