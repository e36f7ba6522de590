#include "long_names_posix.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <optional>
#include <string>
#include <unistd.h>

namespace platform {

int open_for_reading(int directory, const char* name, int extra_flags)
{
    int fd;
    do
        fd = ::openat(directory, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | extra_flags);
    while (fd < 0 && errno == EINTR);
    return fd;
}

void close_quietly(int fd)
{
    const int saved = errno;
    if (fd != AT_FDCWD)
        ::close(fd);
    errno = saved;
}

bool too_long_whole(const char* name)
{
    return errno == ENAMETOOLONG && std::strlen(name) >= PATH_MAX;
}

namespace {

// The kernel's limit on the links that resolving one name may follow.
constexpr int max_links = 40;

// Ends a walk that failed with error.
bool give_up(int directory, int error)
{
    close_quietly(directory);
    errno = error;
    return false;
}

// What the link `name` in directory holds; no value when it is no link.
std::optional<std::string> link_text(int directory, const std::string& name)
{
    std::string text(PATH_MAX, '\0');
    const ssize_t length = ::readlinkat(directory, name.c_str(), text.data(), text.size());
    if (length < 0 || static_cast<std::size_t>(length) == text.size())
        return std::nullopt;
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// The kernel refuses whole names of PATH_MAX bytes or more, though such a file can
// exist: reach it one part at a time instead. The walk follows links itself, each
// link's text taking its place in the name, so that they count against the kernel's
// limit for the whole name, not for each part. reach_last is handed the directory that
// holds the last part, and that part ("." after a trailing slash); it returns false,
// errno set, where it fails, and ELOOP for a link that the walk is to follow.
template <typename ReachLast>
bool walk_long_name(const char* name, ReachLast reach_last)
{
    std::string rest = name;
    int directory = AT_FDCWD;
    int links = 0;
    for (;;) {
        if (rest.starts_with('/')) {  // the name, or a link's text, is a full path
            close_quietly(directory);
            directory = open_for_reading(AT_FDCWD, "/", O_DIRECTORY);
            if (directory == -1)
                return false;
        }
        const std::size_t start = rest.find_first_not_of('/');
        const std::size_t slash = start == rest.npos ? rest.npos : rest.find('/', start);
        const std::string part = start == rest.npos ? "." : rest.substr(start, slash - start);
        const bool last = slash == rest.npos;
        if (last) {
            if (reach_last(directory, part.c_str())) {
                close_quietly(directory);
                return true;
            }
        } else if (const int next = open_for_reading(directory, part.c_str(), O_DIRECTORY | O_NOFOLLOW);
                   next >= 0) {
            close_quietly(directory);
            directory = next;
            rest.erase(0, rest.find_first_not_of('/', slash));
            continue;
        }
        // O_NOFOLLOW refuses a link with ELOOP, or with ENOTDIR where a directory is asked for.
        const int refused = errno;
        const auto text = refused == ELOOP || refused == ENOTDIR ? link_text(directory, part) : std::nullopt;
        if (!text || ++links > max_links)
            return give_up(directory, text ? ELOOP : refused);
        rest = *text + (last ? "" : rest.substr(slash));
    }
}

}  // namespace

int open_long_name(const char* name, int extra_flags)
{
    int opened = -1;
    walk_long_name(name, [&opened, extra_flags](int directory, const char* part) {
        opened = open_for_reading(directory, part, O_NOFOLLOW | extra_flags);
        return opened >= 0;
    });
    return opened;
}

int open_long_name_to_ask(const char* name, bool follow_last)
{
    int opened = -1;
    walk_long_name(name, [&opened, follow_last](int directory, const char* part) {
        opened = ::openat(directory, part, O_PATH | O_NOFOLLOW | O_CLOEXEC);
        struct stat info;
        if (opened < 0 || !follow_last || ::fstat(opened, &info) != 0 || !S_ISLNK(info.st_mode))
            return opened >= 0;
        ::close(opened);
        opened = -1;
        errno = ELOOP;
        return false;
    });
    return opened;
}

bool status_of(const char* name, bool follow_last, struct stat& info)
{
    return ask_about(
        name, follow_last,
        [&](const char* whole) { return (follow_last ? ::stat(whole, &info) : ::lstat(whole, &info)) == 0; },
        [&](int fd) { return ::fstat(fd, &info) == 0; });
}

}  // namespace platform
