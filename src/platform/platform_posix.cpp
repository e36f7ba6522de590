// The platform layer on POSIX systems.
#include "platform/platform.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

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

std::string describe(int system_error)
{
    return std::strerror(system_error);
}

input_file::~input_file()
{
    close();
}

bool input_file::open(const char* name)
{
    close();
    int fd;
    do
        fd = ::open(name, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        last_error = errno;
        return false;
    }
    handle = fd;
    told_sequential = false;
    return true;
}

std::ptrdiff_t input_file::read(void* buffer, std::size_t size)
{
    for (;;) {
        ssize_t got = ::read(static_cast<int>(handle), buffer, size);
        if (got >= 0) {
            if (static_cast<std::size_t>(got) == size && !told_sequential) {
                // Read-ahead matters only past the first read, so small files are spared the call.
                posix_fadvise(static_cast<int>(handle), 0, 0, POSIX_FADV_SEQUENTIAL);  // only a hint
                told_sequential = true;
            }
            return got;
        }
        if (errno != EINTR) {
            last_error = errno;
            return -1;
        }
    }
}

void input_file::close()
{
    if (handle >= 0)
        ::close(static_cast<int>(handle));
    handle = -1;
}

int write(console stream, std::string_view text)
{
    const int fd = stream == console::out ? STDOUT_FILENO : STDERR_FILENO;
    while (!text.empty()) {
        ssize_t put = ::write(fd, text.data(), text.size());
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        text.remove_prefix(static_cast<std::size_t>(put));
    }
    return 0;
}

bool is_switch_char(char c)
{
    return c == '-';  // '/' starts a path here
}

}  // namespace platform
