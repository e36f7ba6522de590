// The process's current directory, which -C moves before anything is opened.
#pragma once

#include <optional>
#include <string>

namespace platform {

// Makes directory, taken from the current one, the current directory; 0, or the
// platform's error number.
int change_directory(const std::string& directory);

// A name that opens from the current directory, in a form that opens the same file
// once the current directory has moved; no value, and error set, when the current
// directory cannot be told.
std::optional<std::string> anchored_name(const std::string& name, int& error);

}  // namespace platform
