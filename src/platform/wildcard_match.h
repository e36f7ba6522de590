// The '*' and '?' matching that every platform's directory search applies to names.
#pragma once

#include <string_view>

namespace platform {

// True when name matches pattern: '*' stands for any run of bytes (none included),
// '?' for exactly one byte, and every other byte for itself. Without case_sensitive,
// the ASCII letters match either case; bytes above 0x7F always match only themselves.
bool wildcard_match(std::string_view pattern, std::string_view name, bool case_sensitive);

}  // namespace platform
