/*
 * Sorts errno values into the command's own codes and into shortages of handles or memory, and
 * puts them into words.
 */
#include "platform/errors.h"

#include <cerrno>
#include <cstring>

namespace platform {

int command_code(int system_error)
{
    switch (system_error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return error_not_found;
    case EACCES:
    case EPERM:
    case EISDIR:  // a directory read as a file
        return error_access;
    default:
        return error_other;
    }
}

bool out_of_handles(int system_error)
{
    // EMFILE is the limit of this process, ENFILE that of the whole system.
    return system_error == EMFILE || system_error == ENFILE;
}

bool out_of_memory(int system_error)
{
    return system_error == ENOMEM;
}

std::string describe(int system_error)
{
    return std::strerror(system_error);
}

}  // namespace platform
