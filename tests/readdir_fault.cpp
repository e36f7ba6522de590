// Loaded into the command with LD_PRELOAD, to make directories fail as they do on a failing
// disk or network file system, or in a process out of descriptors:
// - readdir fails with EIO where it would return a name not starting with '.' after
//   READDIR_FAULT_AFTER such names, so that a listing breaks off part-way;
// - with OPENDIR_FAULT set, opendir and fdopendir fail with EMFILE where they would have
//   given a listing;
// - with READDIR_UNKNOWN_TYPES set, every entry comes with the kind DT_UNKNOWN, as on
//   file systems that do not tell it.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <dlfcn.h>

namespace {

template <typename Entry>
Entry* failing_part_way(const char* real_name, DIR* listing)
{
    static const auto real = reinterpret_cast<Entry* (*)(DIR*)>(dlsym(RTLD_NEXT, real_name));
    static long names_left = [] {
        const char* after = std::getenv("READDIR_FAULT_AFTER");
        return after ? std::strtol(after, nullptr, 10) : LONG_MAX;
    }();
    static const bool kinds_unknown = std::getenv("READDIR_UNKNOWN_TYPES") != nullptr;
    Entry* const entry = real(listing);
    if (entry && kinds_unknown)
        entry->d_type = DT_UNKNOWN;
    if (!entry || entry->d_name[0] == '.')
        return entry;
    if (names_left-- > 0)
        return entry;
    errno = EIO;
    return nullptr;
}

bool opening_fails()
{
    static const bool fails = std::getenv("OPENDIR_FAULT") != nullptr;
    return fails;
}

DIR* out_of_descriptors()
{
    errno = EMFILE;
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
    if (!listing || !opening_fails())
        return listing;
    closedir(listing);
    return out_of_descriptors();
}

extern "C" DIR* fdopendir(int fd)
{
    static const auto real = reinterpret_cast<DIR* (*)(int)>(dlsym(RTLD_NEXT, "fdopendir"));
    return opening_fails() ? out_of_descriptors() : real(fd);
}
