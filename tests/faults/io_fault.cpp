// Loaded into the command with LD_PRELOAD: faults in the reads of one named file, put at
// set points so that the end-to-end tests meet them without timing luck. Only this
// library reads its settings:
//   IO_FAULT_FILE=NAME       the file: every open of a path that is NAME or ends in /NAME
//   IO_FAULT_EIO_AT=N        its bytes from offset N on cannot be read: EIO
//   IO_FAULT_SHORT=N         no read of it gives more than N bytes
//   IO_FAULT_EMFILE_OPEN=K   its Kth open fails with EMFILE ...
//   IO_FAULT_EMFILE_COUNT=C  ... and so do the C - 1 after it (1 unless set)
//   IO_FAULT_EMFILE_SECOND=1 every open of it while a descriptor of it is open fails with
//                            EMFILE: a split read's helpers get no handle of their own
//   IO_FAULT_CHANGE=R:A ...  before the Rth read of an opening (its dups read with it), the
//                            file changes: A is cut (to half its size), rewrite (the same
//                            size, other bytes), grow (by 2 MiB) or empty. Each change moves
//                            the modification time on by a second, so that no change hides
//                            in the coarse tick of the kernel's clock. The items are apart by
//                            spaces, since qemu-user's -E splits its value at commas.
//   IO_FAULT_CHANGE_OPENS=M  the changes come in M openings only: the first M that reach
//                            one, so that an opening given up before it does not count
//   IO_FAULT_ROTATIONAL=0|1  every /sys/dev/block/.../queue/rotational reads so, and stat
//                            puts the files of a file system without a block device (tmpfs,
//                            overlay) on one, so that the question is asked on every machine
//   IO_FAULT_REPLACE=HOW     right after the first look-up of it by name, something else takes
//                            its place until the next stat or fstat on that thread, which puts
//                            it back first. HOW is exchange:A:B, the directories A and B
//                            trade places, or fifo, a FIFO that no one writes to stands there
//                            while the file waits beside it as NAME.aside, or held-fifo, the
//                            same FIFO held open for writing by this library, which never
//                            writes to it: a read of it waits.
//   IO_FAULT_NOT_IN_MEMORY=1 every read of any file that asks for what is in memory alone
//                            fails as one that would wait for the disk: small files go on
//                            the ring
//   IO_FAULT_GATE=PATH       each read of it first adds a byte to the file PATH.arrived, then
//                            takes one from the FIFO PATH: a test lets the reads through one by
//                            one, and sees when the next one waits. Once every writer has
//                            closed the FIFO, the reads go on at once.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <string_view>
#include <cstdio>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

namespace {

template <typename Function>
Function* next_in_line(const char* name)
{
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

long number_setting(const char* name, long otherwise)
{
    const char* value = std::getenv(name);
    return value && *value ? std::strtol(value, nullptr, 10) : otherwise;
}

struct change {
    long before_read;
    std::string action;
};

struct settings {
    std::string file = std::getenv("IO_FAULT_FILE") ? std::getenv("IO_FAULT_FILE") : "";
    long eio_at = number_setting("IO_FAULT_EIO_AT", -1);
    long short_reads = number_setting("IO_FAULT_SHORT", -1);
    long emfile_open = number_setting("IO_FAULT_EMFILE_OPEN", -1);
    long emfile_count = number_setting("IO_FAULT_EMFILE_COUNT", 1);
    bool emfile_second = number_setting("IO_FAULT_EMFILE_SECOND", 0) == 1;
    std::vector<change> changes = parse_changes(std::getenv("IO_FAULT_CHANGE"));
    long change_opens = number_setting("IO_FAULT_CHANGE_OPENS", -1);
    long rotational = number_setting("IO_FAULT_ROTATIONAL", -1);
    std::string gate = std::getenv("IO_FAULT_GATE") ? std::getenv("IO_FAULT_GATE") : "";
    std::string replace = std::getenv("IO_FAULT_REPLACE") ? std::getenv("IO_FAULT_REPLACE") : "";
    bool not_in_memory = number_setting("IO_FAULT_NOT_IN_MEMORY", 0) == 1;

    static std::vector<change> parse_changes(const char* text)
    {
        std::vector<change> parsed;
        for (std::string_view rest = text ? text : ""; !rest.empty();) {
            const std::string_view item = rest.substr(0, rest.find(' '));
            rest.remove_prefix(std::min(rest.size(), item.size() + 1));
            const auto colon = item.find(':');
            parsed.push_back({std::strtol(std::string(item.substr(0, colon)).c_str(), nullptr, 10),
                              std::string(item.substr(colon + 1))});
        }
        return parsed;
    }
};

const settings& given()
{
    static const settings s;
    return s;
}

// Which opening of the file each descriptor reads, from 1; 0 for any other file.
constexpr int tracked_descriptors = 1024;
std::mutex lock;
// The command's workers each have a descriptor table of their own: a number names a file
// only on the thread that opened it.
thread_local int opening_of[tracked_descriptors];
struct opening_state {
    long reads = 0;
    bool changing = false;  // one of the openings that the changes come in
};
std::vector<opening_state> openings{{}};
long changing_openings = 0;
long opens = 0;
long open_now = 0;  // descriptors of the file open now, on every thread

int opening(int fd)
{
    return fd >= 0 && fd < tracked_descriptors ? opening_of[fd] : 0;
}

void track(int fd, int which)
{
    if (fd >= 0 && fd < tracked_descriptors)
        opening_of[fd] = which;
}

bool names_the_file(const char* path)
{
    const std::string_view name = path, file = given().file;
    return !file.empty() &&
           (name == file || (name.ends_with(file) && name[name.size() - file.size() - 1] == '/'));
}

// Counts an open of the file; true, with errno set, when it is one that must fail.
bool out_of_descriptors(long& count, long first_failing)
{
    const long k = ++count;
    if (first_failing < 0 || k < first_failing || k >= first_failing + given().emfile_count)
        return false;
    errno = EMFILE;
    return true;
}

int real_openat(int directory, const char* path, int flags, mode_t mode)
{
    static auto* const real = next_in_line<int(int, const char*, int, ...)>("openat");
    return real(directory, path, flags, mode);
}

int real_close(int fd)
{
    static auto* const real = next_in_line<int(int)>("close");
    return real(fd);
}

// The answer to a question about a disk, in a file of its own.
int rotational_answer()
{
    const int fd = memfd_create("rotational", MFD_CLOEXEC);
    const char answer[] = {given().rotational ? '1' : '0', '\n'};
    if (fd >= 0 && pwrite(fd, answer, sizeof answer, 0) != sizeof answer) {
        real_close(fd);
        return -1;
    }
    return fd;
}

bool asks_rotational(const char* path)
{
    const std::string_view name = path;
    return given().rotational >= 0 && name.starts_with("/sys/dev/block/") &&
           name.ends_with("/queue/rotational");
}

int open_tracked(int directory, const char* path, int flags, mode_t mode)
{
    if (asks_rotational(path))
        return rotational_answer();
    if (!names_the_file(path))
        return real_openat(directory, path, flags, mode);
    const std::lock_guard guard(lock);
    if (out_of_descriptors(opens, given().emfile_open) || (given().emfile_second && open_now > 0)) {
        errno = EMFILE;
        return -1;
    }
    const int fd = real_openat(directory, path, flags, mode);
    if (fd >= 0) {
        ++open_now;
        openings.emplace_back();
        track(fd, static_cast<int>(openings.size() - 1));
    }
    return fd;
}

bool needs_mode(int flags)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE;
}

void write_all(int fd, char fill, off_t from, off_t count)
{
    const std::string piece(1 << 20, fill);
    for (off_t at = from; at < from + count;) {
        const auto size = static_cast<std::size_t>(std::min<off_t>(piece.size(), from + count - at));
        const ssize_t put = pwrite(fd, piece.data(), size, at);
        if (put <= 0)
            return;
        at += put;
    }
}

// Changes the file that fd reads, through a handle of its own that may write.
void make_change(int fd, const std::string& action)
{
    const std::string self = "/proc/thread-self/fd/" + std::to_string(fd);
    const int writer = real_openat(AT_FDCWD, self.c_str(), O_WRONLY | O_CLOEXEC, 0);
    struct stat before;
    if (writer < 0 || fstat(writer, &before) != 0)
        return;
    if (action == "cut") {
        (void)!ftruncate(writer, before.st_size / 2);
    } else if (action == "rewrite") {
        (void)!ftruncate(writer, 0);
        write_all(writer, 'R', 0, before.st_size);
    } else if (action == "grow") {
        write_all(writer, 'G', before.st_size, off_t{2} << 20);
    } else if (action == "empty") {
        (void)!ftruncate(writer, 0);
    }
    const timespec times[2] = {{0, UTIME_OMIT}, {before.st_mtim.tv_sec + 1, before.st_mtim.tv_nsec}};
    futimens(writer, times);
    real_close(writer);
}

// Before a read of size bytes at offset at: the change due, if any, and how much the
// read may give; 0 when it must fail, with errno set.
std::size_t allowed(int fd, std::size_t size, off_t at)
{
    const std::lock_guard guard(lock);
    const int which = opening(fd);
    if (which == 0)
        return size;
    const settings& s = given();
    opening_state& this_opening = openings[static_cast<std::size_t>(which)];
    ++this_opening.reads;
    for (const change& c : s.changes) {
        if (c.before_read != this_opening.reads)
            continue;
        if (!this_opening.changing && (s.change_opens < 0 || changing_openings < s.change_opens)) {
            this_opening.changing = true;
            ++changing_openings;
        }
        if (this_opening.changing)
            make_change(fd, c.action);
    }
    if (s.short_reads > 0)
        size = std::min<std::size_t>(size, static_cast<std::size_t>(s.short_reads));
    if (s.eio_at >= 0 && size > 0) {
        if (at >= s.eio_at) {
            errno = EIO;
            return 0;
        }
        size = std::min<std::size_t>(size, static_cast<std::size_t>(s.eio_at - at));
    }
    return size;
}

// A copy of a descriptor of the file reads with the same opening.
template <typename Duplicate>
int duplicated(int fd, Duplicate duplicate)
{
    const int copy = duplicate();
    const std::lock_guard guard(lock);
    if (copy >= 0 && opening(fd) != 0)
        ++open_now;
    track(copy, opening(fd));
    return copy;
}

ssize_t real_read(int fd, void* buffer, size_t size)
{
    static auto* const real = next_in_line<ssize_t(int, void*, size_t)>("read");
    return real(fd, buffer, size);
}

// The read end of the FIFO at path, opened without waiting for a writer, and then made to
// wait in its reads.
int waiting_read_end(const char* path)
{
    static auto* const real_fcntl = next_in_line<int(int, int, ...)>("fcntl");
    const int fd = real_openat(AT_FDCWD, path, O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
    if (fd >= 0)
        real_fcntl(fd, F_SETFL, real_fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Before a read of the file, with a gate: says that it waits, and waits for a byte; false,
// with errno EINTR, when a signal handler cuts the wait short, as it would cut the read.
// Outside the lock, so that the other threads can open, copy and close descriptors meanwhile.
bool pass_gate(int fd)
{
    if (given().gate.empty())
        return true;
    {
        const std::lock_guard guard(lock);
        if (opening(fd) == 0)
            return true;
    }
    static std::atomic<bool> gone{false};  // every writer has closed it
    if (gone.load())
        return true;
    // Each thread's own, in its own descriptor table. The writer holds the FIFO before the
    // command starts, so an open that does not wait for one misses nothing.
    thread_local const int arrived =
        real_openat(AT_FDCWD, (given().gate + ".arrived").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC, 0);
    thread_local const int gate = waiting_read_end(given().gate.c_str());
    if (gate < 0)
        return true;
    (void)!write(arrived, "+", 1);
    char token;
    const ssize_t got = real_read(gate, &token, 1);
    if (got == 0)
        gone.store(true);
    return got >= 0 || errno != EINTR;
}

// A read of up to size bytes at offset at (-1: where fd stands), as the faults allow.
template <typename Read>
ssize_t faulty(int fd, std::size_t size, off_t at, Read read)
{
    if (size == 0)
        return read(size);
    if (!pass_gate(fd))
        return -1;
    const std::size_t may = allowed(fd, size, at < 0 ? lseek(fd, 0, SEEK_CUR) : at);
    return may == 0 ? -1 : read(may);
}

ssize_t faulty_readv(int fd, const iovec* pieces, int count, off_t at, int flags, const char* real_name)
{
    static auto* const real = next_in_line<ssize_t(int, const iovec*, int, off_t, int)>(real_name);
    if (given().not_in_memory && (flags & RWF_NOWAIT)) {
        errno = EAGAIN;
        return -1;
    }
    std::size_t total = 0;
    for (int i = 0; i < count; ++i)
        total += pieces[i].iov_len;
    return faulty(fd, total, at, [&](std::size_t may) {
        std::vector<iovec> cut(pieces, pieces + count);
        for (iovec& piece : cut) {
            piece.iov_len = std::min(piece.iov_len, may);
            may -= piece.iov_len;
        }
        return real(fd, cut.data(), count, at, flags);
    });
}

int faulty_fcntl(int fd, int command, void* argument, const char* real_name)
{
    static auto* const real = next_in_line<int(int, int, ...)>(real_name);
    if (command != F_DUPFD && command != F_DUPFD_CLOEXEC)
        return real(fd, command, argument);
    return duplicated(fd, [&] { return real(fd, command, argument); });
}

// What IO_FAULT_REPLACE does, and undoes; the path is the file's name as looked up.
void replace_file(const std::string& path, bool undo)
{
    const std::string& how = given().replace;
    if (how.starts_with("exchange:")) {
        const std::string a = how.substr(9, how.find(':', 9) - 9), b = how.substr(how.find(':', 9) + 1);
        renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
    } else if (how.ends_with("fifo") && !undo) {
        const std::string fifo = path + ".fifo";
        mkfifo(fifo.c_str(), 0600);
        if (how == "held-fifo")
            real_openat(AT_FDCWD, fifo.c_str(), O_RDWR | O_CLOEXEC, 0);  // open to the end
        rename(path.c_str(), (path + ".aside").c_str());
        rename(fifo.c_str(), path.c_str());
    } else if (how.ends_with("fifo")) {
        rename((path + ".aside").c_str(), path.c_str());  // the FIFO goes, never written to
    }
}

// The replacement made on this thread, which its next stat or fstat undoes; once a run.
thread_local std::string replaced_path;
std::atomic<bool> replaced{false};

void after_look_up(const char* path)
{
    if (given().replace.empty() || !names_the_file(path) || replaced.exchange(true))
        return;
    replace_file(path, false);
    replaced_path = path;
}

void before_status()
{
    if (replaced_path.empty())
        return;
    replace_file(replaced_path, true);
    replaced_path.clear();
}

// A block device number for a file system that has none, whose queue can then be asked about.
template <typename Info>
int as_if_on_a_disk(int result, Info* info)
{
    constexpr unsigned experimental_major = 240;
    if (result == 0 && given().rotational >= 0 && major(info->st_dev) == 0)
        info->st_dev = makedev(experimental_major, minor(info->st_dev));
    return result;
}

// A look-up of path by name, which call makes: IO_FAULT_REPLACE's change undone before it
// and made after it.
template <typename Info, typename Call>
int looked_up(const char* path, Info* info, Call call)
{
    before_status();
    const int result = as_if_on_a_disk(call(), info);
    after_look_up(path);
    return result;
}

}  // namespace

// The optional last argument of open and fcntl, taken only where the call passes one.
#define OPTIONAL_ARGUMENT(type, name, after, passed) \
    type name{};                                     \
    if (passed) {                                    \
        va_list rest;                                \
        va_start(rest, after);                       \
        name = va_arg(rest, type);                   \
        va_end(rest);                                \
    }

extern "C" int openat(int directory, const char* path, int flags, ...)
{
    OPTIONAL_ARGUMENT(int, mode, flags, needs_mode(flags))
    return open_tracked(directory, path, flags, static_cast<mode_t>(mode));
}

extern "C" int openat64(int directory, const char* path, int flags, ...)
{
    OPTIONAL_ARGUMENT(int, mode, flags, needs_mode(flags))
    return open_tracked(directory, path, flags, static_cast<mode_t>(mode));
}

extern "C" int open(const char* path, int flags, ...)
{
    OPTIONAL_ARGUMENT(int, mode, flags, needs_mode(flags))
    return open_tracked(AT_FDCWD, path, flags, static_cast<mode_t>(mode));
}

extern "C" int open64(const char* path, int flags, ...)
{
    OPTIONAL_ARGUMENT(int, mode, flags, needs_mode(flags))
    return open_tracked(AT_FDCWD, path, flags, static_cast<mode_t>(mode));
}

extern "C" ssize_t read(int fd, void* buffer, size_t size)
{
    return faulty(fd, size, -1, [&](std::size_t may) { return real_read(fd, buffer, may); });
}

extern "C" ssize_t pread(int fd, void* buffer, size_t size, off_t at)
{
    static auto* const real = next_in_line<ssize_t(int, void*, size_t, off_t)>("pread");
    return faulty(fd, size, at, [&](std::size_t may) { return real(fd, buffer, may, at); });
}

extern "C" ssize_t pread64(int fd, void* buffer, size_t size, off_t at)
{
    static auto* const real = next_in_line<ssize_t(int, void*, size_t, off_t)>("pread64");
    return faulty(fd, size, at, [&](std::size_t may) { return real(fd, buffer, may, at); });
}

extern "C" ssize_t preadv2(int fd, const iovec* pieces, int count, off_t at, int flags)
{
    return faulty_readv(fd, pieces, count, at, flags, "preadv2");
}

extern "C" ssize_t preadv64v2(int fd, const iovec* pieces, int count, off_t at, int flags)
{
    return faulty_readv(fd, pieces, count, at, flags, "preadv64v2");
}

extern "C" int dup(int fd) noexcept
{
    static auto* const real = next_in_line<int(int)>("dup");
    return duplicated(fd, [&] { return real(fd); });
}

extern "C" int fcntl(int fd, int command, ...)
{
    OPTIONAL_ARGUMENT(void*, argument, command, true)
    return faulty_fcntl(fd, command, argument, "fcntl");
}

extern "C" int fcntl64(int fd, int command, ...)
{
    OPTIONAL_ARGUMENT(void*, argument, command, true)
    return faulty_fcntl(fd, command, argument, "fcntl64");
}

extern "C" int close(int fd)
{
    {
        const std::lock_guard guard(lock);
        if (opening(fd) != 0)
            --open_now;
        track(fd, 0);
    }
    return real_close(fd);
}

extern "C" int stat(const char* path, struct stat* info) noexcept
{
    static auto* const real = next_in_line<int(const char*, struct stat*)>("stat");
    return looked_up(path, info, [&] { return real(path, info); });
}

extern "C" int stat64(const char* path, struct stat64* info) noexcept
{
    static auto* const real = next_in_line<int(const char*, struct stat64*)>("stat64");
    return looked_up(path, info, [&] { return real(path, info); });
}

// The thread sanitizer's own stat and fstat call these.
extern "C" int __xstat(int version, const char* path, struct stat* info) noexcept
{
    static auto* const real = next_in_line<int(int, const char*, struct stat*)>("__xstat");
    return looked_up(path, info, [&] { return real(version, path, info); });
}

extern "C" int __xstat64(int version, const char* path, struct stat64* info) noexcept
{
    static auto* const real = next_in_line<int(int, const char*, struct stat64*)>("__xstat64");
    return looked_up(path, info, [&] { return real(version, path, info); });
}

extern "C" int __fxstat(int version, int fd, struct stat* info) noexcept
{
    static auto* const real = next_in_line<int(int, int, struct stat*)>("__fxstat");
    before_status();
    return real(version, fd, info);
}

extern "C" int __fxstat64(int version, int fd, struct stat64* info) noexcept
{
    static auto* const real = next_in_line<int(int, int, struct stat64*)>("__fxstat64");
    before_status();
    return real(version, fd, info);
}

extern "C" int fstat(int fd, struct stat* info) noexcept
{
    static auto* const real = next_in_line<int(int, struct stat*)>("fstat");
    before_status();
    return real(fd, info);
}

extern "C" int fstat64(int fd, struct stat64* info) noexcept
{
    static auto* const real = next_in_line<int(int, struct stat64*)>("fstat64");
    before_status();
    return real(fd, info);
}
