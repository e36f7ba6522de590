// Loaded into the command with LD_PRELOAD: every entry that readdir returns has the kind
// DT_UNKNOWN, as on file systems that do not tell it.
#include <dirent.h>
#include <dlfcn.h>

namespace {

template <typename Entry>
Entry* without_kind(const char* real_name, DIR* listing)
{
    static const auto real = reinterpret_cast<Entry* (*)(DIR*)>(dlsym(RTLD_NEXT, real_name));
    Entry* const entry = real(listing);
    if (entry)
        entry->d_type = DT_UNKNOWN;
    return entry;
}

}  // namespace

extern "C" dirent* readdir(DIR* listing)
{
    return without_kind<dirent>("readdir", listing);
}

extern "C" dirent64* readdir64(DIR* listing)
{
    return without_kind<dirent64>("readdir64", listing);
}
