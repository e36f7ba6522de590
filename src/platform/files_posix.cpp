// The files that the command reads, on POSIX.
#include "platform/files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>
#include <utility>

#include "file_systems_posix.h"
#include "file_versions_posix.h"
#include "long_names_posix.h"

namespace platform {

namespace {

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
std::optional<struct stat> regular_status(int fd, device_facts* devices)
{
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    const auto file_system = [fd](struct statfs& where) { return ::fstatfs(fd, &where) == 0; };
    if (made_up_when_read(info.st_dev, devices, file_system).value_or(true))
        return std::nullopt;
    return info;
}

std::uint64_t nanoseconds(const timespec& time)
{
    return static_cast<std::uint64_t>(time.tv_sec) * 1000000000 + static_cast<std::uint64_t>(time.tv_nsec);
}

}  // namespace

std::optional<file_version> version_of(const struct stat& info)
{
    if (info.st_size == 0)
        return std::nullopt;
    return file_version{info.st_dev, info.st_ino, static_cast<std::uint64_t>(info.st_size),
                        nanoseconds(info.st_mtim), nanoseconds(info.st_ctim)};
}

bool changed_lately(const file_version& version)
{
#ifdef CLOCK_REALTIME_COARSE
    // The clock of the kernel's stamps: a coarse stamp is already a tick or more behind the
    // fine clock when it is set, and a fine one may be a tick ahead of the coarse clock.
    constexpr clockid_t stamps = CLOCK_REALTIME_COARSE;
#else
    constexpr clockid_t stamps = CLOCK_REALTIME;
#endif
    // A tick and 1 ms; the tick asked once, since it is the same for every file.
    static const std::uint64_t margin = [] {
        timespec tick{};
        return (::clock_getres(stamps, &tick) == 0 ? nanoseconds(tick) : 0) + 1000000;
    }();
    timespec now{};
    if (::clock_gettime(stamps, &now) != 0)
        return false;
    const std::uint64_t at = nanoseconds(now);
    // Far ahead of the clock is another clock's stamp (a server's, say), not a write now.
    return version.changed + margin > at && version.changed < at + 100000000;
}

input_file::~input_file()
{
    close();
}

bool input_file::open(const char* name, device_facts* devices_of_file, bool without_waiting)
{
    close();
    // Reads of a regular file take no notice of O_NONBLOCK.
    const int flags = without_waiting ? O_NONBLOCK : 0;
    int fd = open_for_reading(AT_FDCWD, name, flags);
    if (fd < 0 && too_long_whole(name))
        fd = open_long_name(name, flags);
    if (fd < 0) {
        last_error = errno;
        return false;
    }
    adopt(fd, devices_of_file);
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
    adopt(fd, nullptr);
    return true;
}

void input_file::adopt(std::intptr_t new_handle, device_facts* devices_of_file)
{
    handle = new_handle;
    devices = devices_of_file;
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
    const auto info = regular_status(static_cast<int>(handle), devices);
    if (!info)
        return std::nullopt;
    return static_cast<std::uint64_t>(info->st_size);
}

std::optional<file_version> input_file::version() const
{
    const auto info = regular_status(static_cast<int>(handle), devices);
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

std::optional<name_facts> regular_file_facts(const char* name, device_facts& devices, int* missing)
{
    struct stat info;
    const bool found = status_of(name, true, info);
    if (missing)
        *missing = !found && (errno == ENOENT || errno == ENOTDIR) ? errno : 0;
    if (!found)
        return std::nullopt;
    if (!S_ISREG(info.st_mode))
        return std::nullopt;
    const auto file_system = [name](struct statfs& where) {
        return ask_about(
            name, true, [&](const char* whole) { return ::statfs(whole, &where) == 0; },
            [&](int fd) { return ::fstatfs(fd, &where) == 0; });
    };
    if (made_up_when_read(info.st_dev, &devices, file_system).value_or(true))
        return std::nullopt;
    return name_facts{static_cast<std::uint64_t>(info.st_size), on_rotational_disk(info.st_dev, devices),
                      version_of(info)};
}

}  // namespace platform
