// The floor for checking many files on several threads: THREADS threads take the
// names one after another from a shared count, and open, read and close each file in
// the command's blocks, touching every byte, with no checksum and no order. With
// --private-tables each thread first takes a descriptor table of its own, so that
// its opens and closes do not wait on the other threads' for the process's one table.
// Usage: read_many [--private-tables] THREADS FILE...
#include <sched.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "platform/console.h"
#include "platform/files.h"
#include "reader/read_file.h"
#include "touch.h"

namespace {

struct block_deleter {
    void operator()(byte* p) const { ::operator delete[](p, std::align_val_t{64}); }
};

// Touches every byte of the named files that the shared count hands this thread.
std::uint64_t read_files(char** names, int count, std::atomic<int>& next, std::atomic<bool>& failed,
                         bool private_table)
{
    if (private_table && ::unshare(CLONE_FILES) != 0) {
        failed = true;
        return 0;
    }
    const std::unique_ptr<byte[], block_deleter> buffer(new (std::align_val_t{64}) byte[reader::read_block]);
    std::uint64_t all = 0;
    for (int i; (i = next++) < count;) {
        platform::input_file file;
        if (!file.open(names[i])) {
            failed = true;
            continue;
        }
        std::ptrdiff_t got;
        while ((got = file.read(buffer.get(), reader::read_block)) > 0)
            all ^= touch(buffer.get(), static_cast<std::size_t>(got));
        failed = failed || got < 0;
    }
    return all;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool private_tables = argc > 1 && std::strcmp(argv[1], "--private-tables") == 0;
    const int first = private_tables ? 2 : 1;
    const unsigned long threads = argc > first ? std::strtoul(argv[first], nullptr, 10) : 0;
    if (threads == 0) {
        platform::write(platform::console::err, "usage: read_many [--private-tables] THREADS FILE...\n");
        return 1;
    }
    std::atomic<int> next{first + 1};
    std::atomic<bool> failed{false};
    touch_on_threads(threads,
                     [&](unsigned long) { return read_files(argv, argc, next, failed, private_tables); });
    if (failed)
        platform::write(platform::console::err, "read_many: a file could not be read whole\n");
    return failed ? 1 : 0;
}
