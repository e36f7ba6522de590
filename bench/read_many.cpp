// The floors for checking many small files on several threads: THREADS threads take the
// names one after another from a shared count and make, on each file, the calls of
// --steps (unless told: open, read to the end, close), touching every byte read, with no
// checksum and no order. With --private-tables each thread first takes a descriptor table
// of its own (unshare(CLONE_FILES)), as the command's workers do, so that its opens and
// closes do not wait on the other threads' for the process's one table. Plain system
// calls, none of the command's code: --steps adds the command's own calls one at a time,
// to show what each costs. The steps, made in the order given on each file:
//   stat            fstatat by name, for the size
//   open            openat O_RDONLY|O_CLOEXEC
//   open_nonblock   openat O_RDONLY|O_NONBLOCK|O_NOCTTY|O_CLOEXEC, as the command's workers
//   read            read in the command's blocks until a read gives nothing
//   read_size       read in blocks until the size is read
//   preadv2         preadv2 at the file's offset until the size is read
//   preadv2_nowait  the same with RWF_NOWAIT first, and without it where that would wait
//   fstat           fstat, for the size
//   close           close
// One open first, close last, stat only before the open, and a size known before a read to it.
// Usage: read_many [--private-tables] [--steps=STEP,...] THREADS @LIST|FILE...
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "name_list.h"
#include "touch.h"

namespace {

// The command's read size.
constexpr std::size_t block = std::size_t{256} * 1024;

enum class step { stat, open, open_nonblock, read, read_size, preadv2, preadv2_nowait, fstat, close };

constexpr struct {
    std::string_view name;
    step is;
} step_names[] = {{"stat", step::stat},
                  {"open", step::open},
                  {"open_nonblock", step::open_nonblock},
                  {"read", step::read},
                  {"read_size", step::read_size},
                  {"preadv2", step::preadv2},
                  {"preadv2_nowait", step::preadv2_nowait},
                  {"fstat", step::fstat},
                  {"close", step::close}};

bool opens(step s)
{
    return s == step::open || s == step::open_nonblock;
}
bool reads_to_size(step s)
{
    return s == step::read_size || s == step::preadv2 || s == step::preadv2_nowait;
}

// The steps of a comma-separated list, or none when a name is unknown or the order is not one
// a file can be read in.
std::vector<step> parse_steps(std::string_view text)
{
    std::vector<step> steps;
    while (!text.empty()) {
        const std::string_view name = text.substr(0, text.find(','));
        text.remove_prefix(std::min(text.size(), name.size() + 1));
        const auto* known = std::find_if(std::begin(step_names), std::end(step_names),
                                         [&](const auto& entry) { return entry.name == name; });
        if (known == std::end(step_names))
            return {};
        steps.push_back(known->is);
    }
    bool open = false, closed = false, sized = false;
    for (const step s : steps) {
        const bool fits =
            opens(s) || s == step::stat ? !open : open && !closed && (sized || !reads_to_size(s));
        if (!fits)
            return {};
        open = open || opens(s);
        closed = closed || s == step::close;
        sized = sized || s == step::stat || s == step::fstat;
    }
    return closed ? steps : std::vector<step>{};
}

struct block_deleter {
    void operator()(byte* p) const { ::operator delete[](p, std::align_val_t{64}); }
};

// Reads until `size` bytes are in, each piece by `once`; false on an error or an early end.
template <class Read>
bool read_to_size(std::uint64_t size, const byte* buffer, std::uint64_t& all, Read once)
{
    for (std::uint64_t done = 0; done < size;) {
        const ssize_t got = once();
        if (got <= 0)
            return false;
        all ^= touch(buffer, static_cast<std::size_t>(got));
        done += static_cast<std::uint64_t>(got);
    }
    return true;
}

// Makes the steps on one file; false at the first that fails.
bool run_steps(const std::vector<step>& steps, const char* name, byte* buffer, std::uint64_t& all)
{
    int fd = -1;
    std::uint64_t size = 0;
    struct stat info;
    iovec piece{buffer, block};
    const auto preadv2 = [&](int flags) { return ::preadv2(fd, &piece, 1, -1, flags); };
    bool ok = true;
    for (auto s = steps.begin(); ok && s != steps.end(); ++s) {
        switch (*s) {
        case step::stat:
        case step::fstat:
            ok = (*s == step::stat ? ::fstatat(AT_FDCWD, name, &info, 0) : ::fstat(fd, &info)) == 0;
            size = static_cast<std::uint64_t>(info.st_size);
            break;
        case step::open:
        case step::open_nonblock:
            fd = ::openat(
                AT_FDCWD, name,
                *s == step::open ? O_RDONLY | O_CLOEXEC : O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            ok = fd >= 0;
            break;
        case step::read: {
            ssize_t got;
            while ((got = ::read(fd, buffer, block)) > 0)
                all ^= touch(buffer, static_cast<std::size_t>(got));
            ok = got == 0;
            break;
        }
        case step::read_size:
            ok = read_to_size(size, buffer, all, [&] { return ::read(fd, buffer, block); });
            break;
        case step::preadv2:
            ok = read_to_size(size, buffer, all, [&] { return preadv2(0); });
            break;
        case step::preadv2_nowait:
            ok = read_to_size(size, buffer, all, [&] {
                const ssize_t got = preadv2(RWF_NOWAIT);
                return got < 0 && errno == EAGAIN ? preadv2(0) : got;
            });
            break;
        case step::close:
            ok = ::close(fd) == 0;
            fd = -1;
            break;
        }
    }
    if (fd >= 0)
        ::close(fd);
    return ok;
}

// Makes the steps on each file that the shared count hands this thread; returns what it touched.
std::uint64_t read_files(name_list& names, const std::vector<step>& steps, bool private_table)
{
    if (private_table && ::unshare(CLONE_FILES) != 0) {
        names.failed = true;
        return 0;
    }
    const std::unique_ptr<byte[], block_deleter> buffer(new (std::align_val_t{64}) byte[block]);
    std::uint64_t all = 0;
    while (const char* name = names.take())
        if (!run_steps(steps, name, buffer.get(), all))
            names.failed = true;
    return all;
}

int usage()
{
    std::fputs("usage: read_many [--private-tables] [--steps=STEP,...] THREADS @LIST|FILE...\n", stderr);
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    bool private_tables = false;
    std::vector<step> steps = parse_steps("open,read,close");
    int first = 1;
    for (; first < argc && std::strncmp(argv[first], "--", 2) == 0; ++first) {
        const std::string_view option = argv[first];
        if (option == "--private-tables")
            private_tables = true;
        else if (option.starts_with("--steps=") && !(steps = parse_steps(option.substr(8))).empty())
            continue;
        else
            return usage();
    }
    const unsigned long threads = first < argc ? std::strtoul(argv[first], nullptr, 10) : 0;
    if (threads == 0)
        return usage();
    name_list names;
    if (!names.add(argv + first + 1, argc - first - 1))
        return 1;
    touch_on_threads(threads, [&](unsigned long) { return read_files(names, steps, private_tables); });
    if (names.failed)
        std::fputs("read_many: a file could not be read whole\n", stderr);
    return names.failed ? 1 : 0;
}
