// The platform layer on POSIX systems.
#include "platform/platform.h"

#include "platform/wildcard_match.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

int open_for_reading(int directory, const char* name, int extra_flags)
{
    int fd;
    do
        fd = ::openat(directory, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | extra_flags);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// The kernel refuses whole names of PATH_MAX bytes or more, though such a file can
// exist: reach it one directory at a time instead.
int open_long_name(const char* name)
{
    std::string_view rest = name;
    int directory = AT_FDCWD;
    if (rest.front() == '/') {
        directory = open_for_reading(AT_FDCWD, "/", O_DIRECTORY);
        rest.remove_prefix(1);
    }
    for (;;) {
        const auto slash = rest.find('/');
        const std::string component(rest.substr(0, slash));
        const int next = open_for_reading(directory, component.c_str(), slash == rest.npos ? 0 : O_DIRECTORY);
        const int saved = errno;
        if (directory != AT_FDCWD)
            ::close(directory);
        errno = saved;
        if (next < 0 || slash == rest.npos)
            return next;
        directory = next;
        rest.remove_prefix(slash + 1);
        while (!rest.empty() && rest.front() == '/')
            rest.remove_prefix(1);
        if (rest.empty())  // a trailing slash: the name must be a directory
            return open_for_reading(directory, ".", O_DIRECTORY);
    }
}

}  // namespace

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
    int fd = open_for_reading(AT_FDCWD, name, 0);
    if (fd < 0 && errno == ENAMETOOLONG && std::strlen(name) >= PATH_MAX)
        fd = open_long_name(name);
    if (fd < 0) {
        last_error = errno;
        return false;
    }
    handle = fd;
    bytes_read = size_seen = 0;
    watched = false;
    return true;
}

std::ptrdiff_t input_file::read(void* buffer, std::size_t size)
{
    for (;;) {
        ssize_t got = ::read(static_cast<int>(handle), buffer, size);
        if (got == 0 && bytes_read < size_seen) {
            // Cut short while being read: what was read is no version of the file.
            last_error = EIO;
            return -1;
        }
        if (got >= 0) {
            bytes_read += static_cast<std::uint64_t>(got);
            if (static_cast<std::size_t>(got) == size && !watched)
                watch();
            return got;
        }
        if (errno != EINTR) {
            last_error = errno;
            return -1;
        }
    }
}

// Only files that take more than one read pay for these calls.
void input_file::watch()
{
    watched = true;
    const int fd = static_cast<int>(handle);
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);  // only a hint
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return;
    const auto size = static_cast<std::uint64_t>(info.st_size);
    // Already shorter than what was read: it changed in between, and its end cannot check out.
    size_seen = size < bytes_read ? UINT64_MAX : size;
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

std::optional<error_terminal> error_terminal_in_use()
{
    // A dumb terminal (an editor's shell buffer, say) shows backspaces as bytes.
    const char* const term = std::getenv("TERM");
    if (isatty(STDERR_FILENO) != 1 || !term || std::strcmp(term, "dumb") == 0)
        return std::nullopt;
    struct stat out, err;
    const bool same = isatty(STDOUT_FILENO) == 1 && fstat(STDOUT_FILENO, &out) == 0 &&
                      fstat(STDERR_FILENO, &err) == 0 && out.st_rdev == err.st_rdev;
    return error_terminal{same};
}

std::size_t error_terminal_width()
{
    struct winsize size;
    return ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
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

// A name starting with '.' is hidden from a pattern, as in the shells, unless the
// pattern itself starts with '.'.
bool shown_to(std::string_view pattern, const char* name)
{
    return name[0] != '.' || pattern.starts_with('.');
}

}  // namespace

int find_files(std::string_view entry, std::size_t prefix_length, found_file found, void* context)
{
    const std::string_view pattern = entry.substr(prefix_length);
    if (pattern.find('/') != std::string_view::npos)
        return 0;  // wildcards in a directory part match no directory
    const std::string directory = prefix_length ? std::string(entry.substr(0, prefix_length)) : ".";
    DIR* const listing = opendir(directory.c_str());
    if (!listing)
        return 0;
    // Only a changed errno tells the end of a listing from a failure.
    errno = 0;
    while (const dirent* e = readdir(listing)) {
        if (shown_to(pattern, e->d_name) && wildcard_match(pattern, e->d_name) &&
            is_regular_file(dirfd(listing), *e))
            found(context, e->d_name);
        errno = 0;
    }
    const int error = errno;
    closedir(listing);
    return error;
}

bool is_existing_entry(const char* name)
{
    struct stat status;
    return lstat(name, &status) == 0;
}

std::optional<raw_command_line> command_line()
{
    return std::nullopt;  // the shell has split it into the argument vector
}

}  // namespace platform
