// Loaded into the command with LD_PRELOAD: readdir fails with EIO where it would return
// a name not starting with '.' after READDIR_FAULT_AFTER such names, so that a listing
// breaks off part-way as it can on a failing disk or network file system.
#include <cerrno>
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
        return after ? std::strtol(after, nullptr, 10) : 0;
    }();
    Entry* const entry = real(listing);
    if (!entry || entry->d_name[0] == '.')
        return entry;
    if (names_left-- > 0)
        return entry;
    errno = EIO;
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
