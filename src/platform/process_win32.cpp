// The process, on Windows: its CPUs, its address space and its command line.
#include "platform/process.h"

#include <algorithm>
#include <bit>
#include <windows.h>

#include "address_space.h"
#include "names_win32.h"

namespace platform {

unsigned usable_cpus()
{
    // A process may span processor groups of up to 64 CPUs each; its affinity mask speaks
    // only of its first group.
    const HANDLE self = GetCurrentProcess();
    USHORT groups[64];
    USHORT group_count = std::size(groups);
    if (GetProcessGroupAffinity(self, &group_count, groups) && group_count > 1) {
        unsigned cpus = 0;
        for (USHORT i = 0; i < group_count; ++i)
            cpus += GetActiveProcessorCount(groups[i]);
        return std::max(cpus, 1u);
    }
    DWORD_PTR mask = 0, system_mask = 0;
    if (!GetProcessAffinityMask(self, &mask, &system_mask))
        return 1;
    return std::max(static_cast<unsigned>(std::popcount(mask)), 1u);
}

void settle_before_threads()
{
}

// Reserved, not committed: a job's memory limit counts only what is committed, so on
// Windows this holds back address space alone.
void* hold_address_space(std::size_t bytes)
{
    return VirtualAlloc(nullptr, bytes, MEM_RESERVE, PAGE_NOACCESS);
}

void release_address_space(void* held, std::size_t)
{
    VirtualFree(held, 0, MEM_RELEASE);
}

void keep_descriptors_to_thread()
{
    // Handles are the process's on Windows, with no table to contend on.
}

bool thread_has_own_descriptors()
{
    return false;
}

bool is_switch_char(char c)
{
    return c == '-' || c == '/';
}

std::optional<raw_command_line> command_line()
{
    const std::string line = narrow(GetCommandLineW());
    // The program name is a quoted first token, or runs up to the first blank or tab.
    if (line.starts_with('"')) {
        const std::size_t end = line.find('"', 1);
        if (end == std::string::npos)
            return raw_command_line{line.substr(1), {}};
        return raw_command_line{line.substr(1, end - 1), line.substr(end + 1)};
    }
    const std::size_t end = std::min(line.find_first_of(" \t"), line.size());
    return raw_command_line{line.substr(0, end), line.substr(end)};
}

}  // namespace platform
