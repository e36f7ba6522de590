// The platform's error numbers, and what the command makes of them.
#pragma once

#include <string>

namespace platform {

// The command's own error codes, the same on every platform.
constexpr int error_not_found = 23;  // no such file, missing directory, bad name
constexpr int error_access = 24;     // exists but may not be read (or is a directory)
constexpr int error_other = 60;      // anything else the platform reports

// Sorts a platform error number into the command's three codes.
int command_code(int system_error);

// True when the error says that no handle was left to open a file with, in this process
// or in the system: a handle that another thread closes makes the same open succeed.
bool out_of_handles(int system_error);

// True when the error says that memory ran short, which work that ends may give back.
bool out_of_memory(int system_error);

// A failure that tells nothing of the name it was about: descriptors or memory ran short.
inline bool ran_short(int system_error)
{
    return out_of_handles(system_error) || out_of_memory(system_error);
}

// The platform's wording of one of its error numbers.
std::string describe(int system_error);

}  // namespace platform
