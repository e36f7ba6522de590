// The current directory, on Windows.
#include "platform/working_directory.h"

#include <windows.h>

#include "names_win32.h"

namespace platform {

int change_directory(const std::string& directory)
{
    return SetCurrentDirectoryW(widen(directory).c_str()) ? 0 : static_cast<int>(GetLastError());
}

// The full name also settles a drive-relative one such as D:x, from that drive's own
// current directory, which a change of directory would lose.
std::optional<std::string> anchored_name(const std::string& name, int&)
{
    return narrow(long_path(widen(name)));
}

}  // namespace platform
