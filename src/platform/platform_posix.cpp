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
#include <linux/magic.h>
#include <malloc.h>
#include <map>
#include <mutex>
#include <sched.h>
#include <signal.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/statfs.h>
#include <sys/sysinfo.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>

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

// The kernel's limit on the links that resolving one name may follow.
constexpr int max_links = 40;

// Closes fd unless it stands for the current directory, errno kept.
void close_quietly(int fd)
{
    const int saved = errno;
    if (fd != AT_FDCWD)
        ::close(fd);
    errno = saved;
}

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

// Opens a long name for reading, as open() opens a shorter one.
int open_long_name(const char* name)
{
    int opened = -1;
    walk_long_name(name, [&opened](int directory, const char* part) {
        opened = open_for_reading(directory, part, O_NOFOLLOW);
        return opened >= 0;
    });
    return opened;
}

// The file that a long name names, to be asked about and never read: opening it so takes
// no permission and does not wait, as a FIFO's open for reading would. With follow_last,
// a link in the last part leads on to what it names.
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

// Whether the name is too long to be given to the kernel whole, after a call refused it.
bool too_long_whole(const char* name)
{
    return errno == ENAMETOOLONG && std::strlen(name) >= PATH_MAX;
}

// Asks by_name about the name as it stands; where it is too long for the kernel to take
// whole, asks by_handle about the file that a walk one part at a time reaches.
template <typename ByName, typename ByHandle>
bool ask_about(const char* name, bool follow_last, ByName by_name, ByHandle by_handle)
{
    if (by_name(name))
        return true;
    if (!too_long_whole(name))
        return false;
    const int fd = open_long_name_to_ask(name, follow_last);
    if (fd < 0)
        return false;
    const bool told = by_handle(fd);
    close_quietly(fd);
    return told;
}

// As stat(), or lstat() where follow_last is false, but reaching a long name as an open does.
bool status_of(const char* name, bool follow_last, struct stat& info)
{
    return ask_about(
        name, follow_last,
        [&](const char* whole) { return (follow_last ? ::stat(whole, &info) : ::lstat(whole, &info)) == 0; },
        [&](int fd) { return ::fstat(fd, &info) == 0; });
}

// As statfs(), but reaching a long name as an open does.
bool file_system_of(const char* name, struct statfs& where)
{
    return ask_about(
        name, true, [&](const char* whole) { return ::statfs(whole, &where) == 0; },
        [&](int fd) { return ::fstatfs(fd, &where) == 0; });
}

// File systems whose files the kernel writes as they are read: their sizes say nothing
// of their contents, and reading one may change something.
bool made_up_when_read(const struct statfs& where)
{
    // The only one that <linux/magic.h> leaves out; the number is configfs's own.
    constexpr decltype(where.f_type) configfs_magic = 0x62656570;
    switch (where.f_type) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case configfs_magic:
    case SECURITYFS_MAGIC:
    case EFIVARFS_MAGIC:
    case PSTOREFS_MAGIC:
    case BPF_FS_MAGIC:
        return true;
    default:
        return false;
    }
}

// The first byte of a small sysfs file, which holds "0" or "1".
std::optional<bool> read_flag(const std::string& name)
{
    const int fd = open_for_reading(AT_FDCWD, name.c_str(), 0);
    if (fd < 0)
        return std::nullopt;
    char first = 0;
    const ssize_t got = ::read(fd, &first, 1);
    ::close(fd);
    if (got != 1 || (first != '0' && first != '1'))
        return std::nullopt;
    return first == '1';
}

bool ask_rotational(dev_t device)
{
    const std::string block =
        "/sys/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
    // A partition has no queue of its own; its disk, one level up, has. A device-mapper
    // or md device has one, which sums up the disks below it.
    for (const char* queue : {"/queue/rotational", "/../queue/rotational"})
        if (const auto flag = read_flag(block + queue))
            return *flag;
    return false;
}

// Major 0 is no block device at all: tmpfs, overlay, NFS, FUSE, and btrfs, whose
// subvolumes get numbers of their own. None of these names its disks here, and for
// most there is none: RAM, or a server that serves several requests at once, so
// parallel reads help. Saying false costs seeks only on a spinning disk behind them.
// Reads only what is in memory now: a read that would wait for the disk fails with
// EAGAIN instead (and starts the disk reading ahead).
ssize_t read_from_memory(int fd, void* buffer, std::size_t size, off_t offset)
{
#ifdef RWF_NOWAIT
    iovec piece{buffer, size};
    return ::preadv2(fd, &piece, 1, offset, RWF_NOWAIT);
#else
    (void)fd, (void)buffer, (void)size, (void)offset;
    errno = EOPNOTSUPP;
    return -1;
#endif
}

// The status of an open regular file whose size is what reading it gives; no value for a
// FIFO, a device, or a file of a file system that makes its files up as they are read.
std::optional<struct stat> regular_status(int fd)
{
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    // Files come in runs on one file system: ask about it once per run and thread.
    thread_local std::optional<std::pair<dev_t, bool>> last_made_up;
    if (!last_made_up || last_made_up->first != info.st_dev) {
        struct statfs where;
        if (::fstatfs(fd, &where) != 0)
            return std::nullopt;
        last_made_up = {info.st_dev, made_up_when_read(where)};
    }
    if (last_made_up->second)
        return std::nullopt;
    return info;
}

std::uint64_t nanoseconds(const timespec& time)
{
    return static_cast<std::uint64_t>(time.tv_sec) * 1000000000 + static_cast<std::uint64_t>(time.tv_nsec);
}

// A size of 0 may only mean that it is not known: no version then.
std::optional<file_version> version_of(const struct stat& info)
{
    if (info.st_size == 0)
        return std::nullopt;
    return file_version{info.st_dev, info.st_ino, static_cast<std::uint64_t>(info.st_size),
                        nanoseconds(info.st_mtim), nanoseconds(info.st_ctim)};
}

bool on_rotational_disk(dev_t device, disk_kinds& disks)
{
    if (major(device) == 0)
        return false;
    return disks.rotational(std::to_string(device), [device] { return ask_rotational(device); });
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

bool out_of_handles(int system_error)
{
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

input_file::~input_file()
{
    close();
}

bool input_file::open(const char* name)
{
    close();
    int fd = open_for_reading(AT_FDCWD, name, 0);
    if (fd < 0 && too_long_whole(name))
        fd = open_long_name(name);
    if (fd < 0) {
        last_error = errno;
        return false;
    }
    take(fd);
    return true;
}

bool input_file::open_standard_input()
{
    close();
    const int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        last_error = errno;
        return false;
    }
    take(fd);
    return true;
}

bool input_file::open_same(const input_file& other)
{
    close();
    // A duplicate shares the open file, so no rename or replacement of the name can come between.
    const int fd = ::fcntl(static_cast<int>(other.handle), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        last_error = errno;
        return false;
    }
    take(fd);
    return true;
}

void input_file::take(std::intptr_t new_handle)
{
    handle = new_handle;
    told_sequential = memory_only = false;
}

std::ptrdiff_t input_file::read(void* buffer, std::size_t size)
{
    const int fd = static_cast<int>(handle);
    for (;;) {
        const ssize_t got = memory_only ? read_from_memory(fd, buffer, size, -1) : ::read(fd, buffer, size);
        if (got >= 0) {
            // Only files that take more than one read pay for the hint.
            if (static_cast<std::size_t>(got) == size && !std::exchange(told_sequential, true))
                posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
            return got;
        }
        if (errno != EINTR) {
            last_error = errno;
            return -1;
        }
    }
}

std::ptrdiff_t input_file::read_at(void* buffer, std::size_t size, std::uint64_t offset)
{
    auto* const bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    // One pread may stop short of the end (a signal, a cap on one transfer): only 0 means the end.
    while (done < size) {
        const int fd = static_cast<int>(handle);
        const auto at = static_cast<off_t>(offset + done);
        const ssize_t got = memory_only ? read_from_memory(fd, bytes + done, size - done, at)
                                        : ::pread(fd, bytes + done, size - done, at);
        if (got == 0)
            break;
        if (got > 0) {
            done += static_cast<std::size_t>(got);
            continue;
        }
        if (errno != EINTR) {
            last_error = errno;
            return -1;
        }
    }
    return static_cast<std::ptrdiff_t>(done);
}

std::optional<std::uint64_t> input_file::regular_size() const
{
    const auto info = regular_status(static_cast<int>(handle));
    if (!info)
        return std::nullopt;
    return static_cast<std::uint64_t>(info->st_size);
}

std::optional<file_version> input_file::version() const
{
    const auto info = regular_status(static_cast<int>(handle));
    return info ? version_of(*info) : std::nullopt;
}

void input_file::close()
{
    if (handle >= 0)
        ::close(static_cast<int>(handle));
    handle = -1;
}

bool input_file::read_memory_only()
{
#ifdef RWF_NOWAIT
    memory_only = true;
#endif
    return memory_only;
}

bool input_file::would_wait_for_disk() const
{
    // A file system that cannot tell answers that it does not support the question.
    return memory_only && (last_error == EAGAIN || last_error == EOPNOTSUPP);
}

std::optional<name_facts> regular_file_facts(const char* name, disk_kinds& disks, bool* missing)
{
    struct stat info;
    const bool found = status_of(name, true, info);
    if (missing)
        *missing = !found && (errno == ENOENT || errno == ENOTDIR);
    if (!found)
        return std::nullopt;
    if (!S_ISREG(info.st_mode))
        return std::nullopt;
    // Names come in runs on one file system: ask about it once per run and thread.
    struct device_facts {
        dev_t device;
        bool made_up;
        bool rotational;
    };
    thread_local std::optional<device_facts> last;
    if (!last || last->device != info.st_dev) {
        struct statfs where;
        if (!file_system_of(name, where))
            return std::nullopt;
        last = device_facts{info.st_dev, made_up_when_read(where), on_rotational_disk(info.st_dev, disks)};
    }
    if (last->made_up)
        return std::nullopt;
    return name_facts{static_cast<std::uint64_t>(info.st_size), last->rotational, version_of(info)};
}

unsigned usable_cpus()
{
    // A machine may have more CPUs than cpu_set_t holds: grow the mask until the kernel takes it.
    for (int cpus = CPU_SETSIZE; cpus <= (CPU_SETSIZE << 10); cpus *= 2) {
        cpu_set_t* const set = CPU_ALLOC(cpus);
        if (!set)
            break;
        const std::size_t bytes = CPU_ALLOC_SIZE(cpus);
        const bool taken = sched_getaffinity(0, bytes, set) == 0;
        const int count = taken ? CPU_COUNT_S(bytes, set) : 0;
        CPU_FREE(set);
        if (taken)
            return count > 0 ? static_cast<unsigned>(count) : 1;
        if (errno != EINVAL)
            break;
    }
    return 1;
}

void settle_before_threads()
{
#ifdef M_ARENA_MAX
    // glibc counts the online CPUs, reading a file in /sys, when a thread first needs an
    // arena beyond the eighth. Set here, once, to the limit that count would give.
    static const bool settled = [] {
        const int per_cpu = sizeof(long) == 4 ? 2 : 8;
        return mallopt(M_ARENA_MAX, per_cpu * get_nprocs()) == 1;
    }();
    static_cast<void>(settled);
#endif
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

bool error_terminal_in_use()
{
    // A dumb terminal (an editor's shell buffer, say) shows carriage returns as bytes.
    const char* const term = std::getenv("TERM");
    return isatty(STDERR_FILENO) == 1 && term != nullptr && std::strcmp(term, "dumb") != 0;
}

std::size_t error_terminal_width()
{
    struct winsize size;
    return ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

namespace {

constexpr int interrupt_signals[] = {SIGINT, SIGTERM, SIGHUP};

// All that the handler needs, changed only while those signals are held off on the one
// thread that takes them, so that it never sees a half-written eraser.
struct {
    const std::string* eraser = nullptr;  // the live object's own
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
    if (interrupt.eraser)
        write(console::err, *interrupt.eraser);
    // SA_RESETHAND has put the default action back; the signal is held off until
    // it is let through here, and then it ends the process with its usual status.
    raise(signal);
    sigset_t own;
    sigemptyset(&own);
    sigaddset(&own, signal);
    pthread_sigmask(SIG_UNBLOCK, &own, nullptr);
}

}  // namespace

erase_on_interrupt::erase_on_interrupt()
{
    interrupt.eraser = &standing_eraser;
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
    interrupt.eraser = nullptr;
}

int erase_on_interrupt::write(std::string_view text, std::string_view eraser)
{
    const sigset_t held = interrupt_set();
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &held, &before);
    const int error = platform::write(console::err, text);
    standing_eraser.assign(error == 0 ? eraser : std::string_view());
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return error;
}

void with_interrupts_held_off(const std::function<void()>& start_threads)
{
    const sigset_t held = interrupt_set();
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &held, &before);
    start_threads();  // each new thread starts with the mask of this one
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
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

bool is_dot_or_dot_dot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// True for a regular file, or a symbolic link that leads to one; where they are wanted,
// for a directory or a link to one too, but for "." and "..".
bool is_wanted(int directory, const dirent& found, pattern_matches wanted)
{
    const bool directories =
        wanted == pattern_matches::files_and_directories && !is_dot_or_dot_dot(found.d_name);
    if (found.d_type == DT_REG || (directories && found.d_type == DT_DIR))
        return true;
    if (found.d_type != DT_LNK && found.d_type != DT_UNKNOWN)
        return false;
    struct stat status;
    return fstatat(directory, found.d_name, &status, 0) == 0 &&
           (S_ISREG(status.st_mode) || (directories && S_ISDIR(status.st_mode)));
}

// A name starting with '.' is hidden from a pattern, as in the shells, unless the
// pattern itself starts with '.'.
bool shown_to(std::string_view pattern, const char* name)
{
    return name[0] != '.' || pattern.starts_with('.');
}

// The listing of a directory, reached one part at a time when its name is too long
// to open whole, as a file's is.
DIR* open_listing(const std::string& directory)
{
    DIR* const listing = opendir(directory.c_str());
    if (listing || !too_long_whole(directory.c_str()))
        return listing;
    const int fd = open_long_name(directory.c_str());
    if (fd < 0)
        return nullptr;
    DIR* const walked_to = fdopendir(fd);
    if (!walked_to)
        close_quietly(fd);
    return walked_to;
}

}  // namespace

int find_files(std::string_view entry, std::size_t prefix_length, found_file found, void* context,
               pattern_matches wanted)
{
    const std::string_view pattern = entry.substr(prefix_length);
    if (pattern.find('/') != std::string_view::npos)
        return 0;  // wildcards in a directory part match no directory
    const std::string directory = prefix_length ? std::string(entry.substr(0, prefix_length)) : ".";
    DIR* const listing = open_listing(directory);
    if (!listing)  // a directory that does not exist is no failure: it holds no match
        return command_code(errno) == error_not_found ? 0 : errno;
    // Only a changed errno tells the end of a listing from a failure.
    errno = 0;
    while (const dirent* e = readdir(listing)) {
        if (shown_to(pattern, e->d_name) && wildcard_match(pattern, e->d_name) &&
            is_wanted(dirfd(listing), *e, wanted))
            found(context, e->d_name);
        errno = 0;
    }
    const int error = errno;
    closedir(listing);
    return error;
}

namespace {

enum class walk_kind { directory, file, none };

// A link is checked as what it leads to. Where it leads nowhere, or round in a loop,
// it is checked all the same, so that its check reports it.
walk_kind followed_link(int directory, const char* name)
{
    struct stat status;
    if (fstatat(directory, name, &status, 0) != 0)
        return walk_kind::file;
    return S_ISREG(status.st_mode) ? walk_kind::file : walk_kind::none;
}

walk_kind kind_in_walk(int directory, const dirent& found)
{
    switch (found.d_type) {
    case DT_DIR:
        return walk_kind::directory;
    case DT_REG:
        return walk_kind::file;
    case DT_LNK:
        return followed_link(directory, found.d_name);
    case DT_UNKNOWN:
        break;  // the file system does not tell: ask
    default:
        return walk_kind::none;
    }
    struct stat status;
    if (fstatat(directory, found.d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return walk_kind::file;  // gone since the listing: its check reports it
    if (S_ISLNK(status.st_mode))
        return followed_link(directory, found.d_name);
    return S_ISDIR(status.st_mode)   ? walk_kind::directory
           : S_ISREG(status.st_mode) ? walk_kind::file
                                     : walk_kind::none;
}

}  // namespace

int list_directory(const std::string& directory, std::vector<walk_entry>& entries)
{
    int fd = open_for_reading(AT_FDCWD, directory.c_str(), O_DIRECTORY);
    if (fd < 0 && too_long_whole(directory.c_str()))
        fd = open_long_name(directory.c_str());
    if (fd < 0)
        return errno;
    DIR* const listing = fdopendir(fd);
    if (!listing) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    // Only a changed errno tells the end of a listing from a failure.
    errno = 0;
    while (const dirent* e = readdir(listing)) {
        if (!is_dot_or_dot_dot(e->d_name)) {
            const walk_kind kind = kind_in_walk(dirfd(listing), *e);
            if (kind != walk_kind::none)
                entries.push_back({e->d_name, kind == walk_kind::directory});
        }
        errno = 0;
    }
    const int error = errno;
    closedir(listing);
    return error;
}

std::string entry_prefix(std::string_view directory)
{
    return std::string(directory) + (directory.ends_with('/') ? "" : "/");
}

bool is_directory(const char* name, int* error)
{
    struct stat status;
    const bool found = status_of(name, true, status);
    if (error)
        *error = found ? 0 : errno;
    return found && S_ISDIR(status.st_mode);
}

bool is_existing_entry(const char* name)
{
    struct stat status;
    return status_of(name, false, status);
}

std::optional<raw_command_line> command_line()
{
    return std::nullopt;  // the shell has split it into the argument vector
}

}  // namespace platform
