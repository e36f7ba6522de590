// Loaded into the command with LD_PRELOAD, to make directories fail as they do on a failing
// disk or network file system, or in a process out of descriptors or memory:
// - readdir fails with EIO where it would return a name not starting with '.' after
//   READDIR_FAULT_AFTER such names, so that a listing breaks off part-way;
// - with OPENDIR_FAULT set, opendir and fdopendir fail where they would have given a
//   listing: every time, or with OPENDIR_FAULT=first only the first time in the process,
//   or with OPENDIR_FAULT=off-main only on threads other than the main one;
// - OPENDIR_FAULT_ERROR (EMFILE, ENFILE or ENOMEM; EMFILE unless set) is how they fail;
// - with READDIR_UNKNOWN_TYPES set, every entry comes with the kind DT_UNKNOWN, as on
//   file systems that do not tell it.
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

template <typename Entry>
Entry* failing_part_way(const char* real_name, DIR* listing)
{
    static const auto real = reinterpret_cast<Entry* (*)(DIR*)>(dlsym(RTLD_NEXT, real_name));
    // Listings made ahead read on several threads at once.
    static std::atomic<long> names_left = [] {
        const char* after = std::getenv("READDIR_FAULT_AFTER");
        return after ? std::strtol(after, nullptr, 10) : LONG_MAX;
    }();
    static const bool kinds_unknown = std::getenv("READDIR_UNKNOWN_TYPES") != nullptr;
    Entry* const entry = real(listing);
    if (entry && kinds_unknown)
        entry->d_type = DT_UNKNOWN;
    if (!entry || entry->d_name[0] == '.')
        return entry;
    if (names_left.fetch_sub(1) > 0)
        return entry;
    errno = EIO;
    return nullptr;
}

enum class when { never, always, first, off_main };

when opening_fails()
{
    static const when fails = [] {
        const char* setting = std::getenv("OPENDIR_FAULT");
        if (!setting)
            return when::never;
        if (std::strcmp(setting, "first") == 0)
            return when::first;
        return std::strcmp(setting, "off-main") == 0 ? when::off_main : when::always;
    }();
    return fails;
}

// Whether this opening is one that fails; each opening that gets here counts.
bool this_opening_fails()
{
    static std::atomic<bool> first_gone{false};
    switch (opening_fails()) {
    case when::never:
        return false;
    case when::always:
        return true;
    case when::first:
        return !first_gone.exchange(true);
    case when::off_main:
        return syscall(SYS_gettid) != getpid();
    }
    return false;
}

DIR* failed()
{
    static const int error = [] {
        const char* setting = std::getenv("OPENDIR_FAULT_ERROR");
        if (setting && std::strcmp(setting, "ENFILE") == 0)
            return ENFILE;
        return setting && std::strcmp(setting, "ENOMEM") == 0 ? ENOMEM : EMFILE;
    }();
    errno = error;
    return nullptr;
}

}  // namespace

extern "C" dirent* readdir(DIR* listing)
{
    return failing_part_way<dirent>("readdir", listing);
}

extern "C" dirent64* readdir64(DIR* listing)
{
    return failing_part_way<dirent64>("readdir64", listing);
}

// A name that cannot be opened fails as it would have.
extern "C" DIR* opendir(const char* name)
{
    static const auto real = reinterpret_cast<DIR* (*)(const char*)>(dlsym(RTLD_NEXT, "opendir"));
    DIR* const listing = real(name);
    if (!listing || !this_opening_fails())
        return listing;
    closedir(listing);
    return failed();
}

extern "C" DIR* fdopendir(int fd)
{
    static const auto real = reinterpret_cast<DIR* (*)(int)>(dlsym(RTLD_NEXT, "fdopendir"));
    return this_opening_fails() ? failed() : real(fd);
}
