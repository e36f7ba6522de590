// Names and texts on Windows: UTF-8 for the command, UTF-16 for the Win32 calls.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The UTF-16 form of a UTF-8 text. Bytes that are not UTF-8 become U+FFFD, so a
// name in another encoding names no file.
std::wstring widen(std::string_view text);

std::string narrow(std::wstring_view text);

// The name in the \\?\ form, which lifts the MAX_PATH limit. That form skips the
// usual clean-up of a name, so the full path is made first; device names such as
// NUL stay as given.
std::wstring long_path(const std::wstring& name);

}  // namespace platform
