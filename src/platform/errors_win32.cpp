/*
 * Sorts Windows error codes into the command's own codes and into shortages of handles or memory,
 * and words them with the system's message texts.
 */
#include "platform/errors.h"

#include <windows.h>

#include "names_win32.h"

namespace platform {

int command_code(int system_error)
{
    switch (system_error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_OPEN_FAILED:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
    case ERROR_CANT_RESOLVE_FILENAME:  // a loop of links
        return error_not_found;
    case ERROR_ACCESS_DENIED:  // also a directory opened as a file
    case ERROR_SHARING_VIOLATION:
        return error_access;
    default:
        return error_other;
    }
}

bool out_of_handles(int system_error)
{
    return system_error == ERROR_TOO_MANY_OPEN_FILES || system_error == ERROR_NO_SYSTEM_RESOURCES;
}

bool out_of_memory(int system_error)
{
    return system_error == ERROR_NOT_ENOUGH_MEMORY || system_error == ERROR_OUTOFMEMORY;
}

std::string describe(int system_error)
{
    wchar_t text[512];
    // Inserts such as %1 stay in the text as they are, since no arguments are passed for them. On
    // failure length is 0.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                        static_cast<DWORD>(system_error), 0, text, std::size(text), nullptr);
    std::string message = narrow({text, length});
    // If only spaces and line ends are there, the search gives npos, and npos + 1 wraps to 0, so
    // the whole message is erased.
    message.erase(message.find_last_not_of(" \r\n") + 1);  // the system's texts end with CR LF
    // A code without a text, say 12345, reads "error 12345".
    return message.empty() ? "error " + std::to_string(system_error) : message;
}

}  // namespace platform
