// Drops the named files' data from the page cache with posix_fadvise(POSIX_FADV_DONTNEED),
// for hyperfine's --prepare before a run on data that is not in memory. The names and the
// files' metadata stay cached, and so do pages not yet written back. An operand @LIST
// names a file of names, one a line.
// Usage: drop_cached NAME|@LIST...
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

bool drop(const char* name)
{
    const int descriptor = ::open(name, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool dropped = ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_DONTNEED) == 0;
    ::close(descriptor);
    return dropped;
}

bool drop_listed(const char* list)
{
    std::ifstream names(list);
    bool all = static_cast<bool>(names);
    for (std::string name; std::getline(names, name);)
        all = drop(name.c_str()) && all;
    return all;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: drop_cached NAME|@LIST...\n", stderr);
        return 1;
    }
    bool all = true;
    for (int i = 1; i < argc; ++i)
        all = (argv[i][0] == '@' ? drop_listed(argv[i] + 1) : drop(argv[i])) && all;
    if (!all)
        std::fputs("drop_cached: a file could not be opened or dropped\n", stderr);
    return all ? 0 : 1;
}
