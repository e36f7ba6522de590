// The process, on POSIX: its CPUs, its C library's settings, its address space and its
// command line.
#include "platform/process.h"

#include <cerrno>
#include <malloc.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include "address_space.h"

namespace platform {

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

// No access and no backing store: it counts against a limit on the address space
// (RLIMIT_AS) and nothing else.
void* hold_address_space(std::size_t bytes)
{
    void* const region = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return region == MAP_FAILED ? nullptr : region;
}

void release_address_space(void* held, std::size_t bytes)
{
    munmap(held, bytes);
}

// The thread sanitizer keeps one record of each descriptor number for the process: it takes
// descriptor 3 of one table and 3 of another for one object, and stops at a close in one
// beside a read in the other. Under it, the threads share the table.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define CRC24_ONE_DESCRIPTOR_TABLE
#endif
#endif
#ifdef __SANITIZE_THREAD__
#define CRC24_ONE_DESCRIPTOR_TABLE
#endif

namespace {

thread_local bool own_descriptors = false;

}  // namespace

void keep_descriptors_to_thread()
{
#if defined(CLOSE_RANGE_UNSHARE) && !defined(CRC24_ONE_DESCRIPTOR_TABLE)
    // A plain unshare would copy every descriptor open at that moment, and the copy would
    // keep a FIFO or a deleted file open after the calling thread has closed it. This call
    // unshares and drops all but 0, 1 and 2 at once; before Linux 5.9 it fails, and the
    // thread shares the table as before. Nothing the command opens crosses threads.
    own_descriptors = close_range(3, ~0U, CLOSE_RANGE_UNSHARE) == 0;
#endif
}

bool thread_has_own_descriptors()
{
    return own_descriptors;
}

bool is_switch_char(char c)
{
    return c == '-';  // '/' starts a path here
}

std::optional<raw_command_line> command_line()
{
    return std::nullopt;  // the shell has split it into the argument vector
}

}  // namespace platform
