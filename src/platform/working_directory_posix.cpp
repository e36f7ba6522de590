// The current directory, on POSIX.
#include "platform/working_directory.h"

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace platform {

int change_directory(const std::string& directory)
{
    return chdir(directory.c_str()) == 0 ? 0 : errno;
}

std::optional<std::string> anchored_name(const std::string& name, int& error)
{
    if (name.starts_with('/'))
        return name;
    // A null buffer lets the C library size it, however deep the directory is.
    const std::unique_ptr<char, decltype(&std::free)> here(getcwd(nullptr, 0), &std::free);
    if (!here) {
        error = errno;
        return std::nullopt;
    }
    std::string anchored(here.get());
    if (!anchored.ends_with('/'))
        anchored += '/';
    return anchored + name;
}

}  // namespace platform
