// The platform layer on POSIX systems.
#include "platform/platform.h"

#include "platform/wildcard_match.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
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

// Leading, doubled and trailing slashes add no directory to a name.
void skip_slashes(std::string_view& rest)
{
    rest.remove_prefix(std::min(rest.find_first_not_of('/'), rest.size()));
}

// The kernel refuses whole names of PATH_MAX bytes or more, though such a file can
// exist: reach it one directory at a time instead.
int open_long_name(const char* name)
{
    std::string_view rest = name;
    int directory = rest.starts_with('/') ? open_for_reading(AT_FDCWD, "/", O_DIRECTORY) : AT_FDCWD;
    if (directory == -1)
        return -1;
    for (;;) {
        skip_slashes(rest);
        if (rest.empty())  // a trailing slash: the name is the directory already open
            return directory;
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
        rest.remove_prefix(slash);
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

namespace {

constexpr int interrupt_signals[] = {SIGINT, SIGTERM, SIGHUP};

// All that the handler needs, changed only while those signals are held off, so
// that it never sees a half-written text.
struct {
    std::string_view eraser;
    bool erasable = false;
    bool installed[std::size(interrupt_signals)] = {};
    struct sigaction previous[std::size(interrupt_signals)] = {};
} interrupt;

sigset_t interrupt_set()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : interrupt_signals)
        sigaddset(&set, signal);
    return set;
}

// Only async-signal-safe calls: write() is one loop over write(2).
extern "C" void erase_and_end(int signal)
{
    if (interrupt.erasable)
        write(console::err, interrupt.eraser);
    // SA_RESETHAND has put the default action back; the signal is held off until
    // it is let through here, and then it ends the process with its usual status.
    raise(signal);
    sigset_t own;
    sigemptyset(&own);
    sigaddset(&own, signal);
    pthread_sigmask(SIG_UNBLOCK, &own, nullptr);
}

}  // namespace

erase_on_interrupt::erase_on_interrupt(std::string_view eraser)
{
    interrupt.eraser = eraser;
    interrupt.erasable = false;
    struct sigaction action = {};
    action.sa_handler = erase_and_end;
    action.sa_mask = interrupt_set();  // one handler at a time: the eraser goes once
    action.sa_flags = SA_RESETHAND;
    for (std::size_t i = 0; i < std::size(interrupt_signals); ++i) {
        sigaction(interrupt_signals[i], nullptr, &interrupt.previous[i]);
        // Ignored as by nohup, or in a shell's background job: so it stays.
        interrupt.installed[i] = interrupt.previous[i].sa_handler != SIG_IGN;
        if (interrupt.installed[i])
            sigaction(interrupt_signals[i], &action, nullptr);
    }
}

erase_on_interrupt::~erase_on_interrupt()
{
    for (std::size_t i = 0; i < std::size(interrupt_signals); ++i)
        if (interrupt.installed[i])
            sigaction(interrupt_signals[i], &interrupt.previous[i], nullptr);
}

int erase_on_interrupt::write(std::string_view text, bool erasable)
{
    const sigset_t held = interrupt_set();
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &held, &before);
    const int error = platform::write(console::err, text);
    interrupt.erasable = erasable && error == 0;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return error;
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
