// The platform layer on POSIX systems.
#include "platform/platform.h"

#include "platform/wildcard_match.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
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

std::optional<std::size_t> wildcard_prefix(std::string_view entry, std::size_t first_wildcard)
{
    // A backslash or a colon is an ordinary byte of a name here: only '/' ends a directory.
    const std::size_t slash = entry.substr(0, first_wildcard).rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

namespace {

// True for a regular file, or a symbolic link that leads to one.
bool is_regular_file(int directory, const dirent& found)
{
    if (found.d_type == DT_REG)
        return true;
    if (found.d_type != DT_LNK && found.d_type != DT_UNKNOWN)
        return false;
    struct stat status;
    return fstatat(directory, found.d_name, &status, 0) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

void find_files(std::string_view entry, std::size_t prefix_length, found_file found, void* context)
{
    const std::string_view pattern = entry.substr(prefix_length);
    if (pattern.find('/') != std::string_view::npos)
        return;  // wildcards in a directory part match no directory
    const std::string directory = prefix_length ? std::string(entry.substr(0, prefix_length)) : ".";
    DIR* const listing = opendir(directory.c_str());
    if (!listing)
        return;
    while (const dirent* e = readdir(listing)) {
        if (e->d_name[0] != '.' && wildcard_match(pattern, e->d_name, true) && is_regular_file(dirfd(listing), *e))
            found(context, e->d_name);
    }
    closedir(listing);
}

std::optional<raw_command_line> command_line()
{
    return std::nullopt;  // the shell has split it into the argument vector
}

}  // namespace platform
