// The floor for checking many files on several threads: THREADS threads take the
// names one after another from a shared count, and open, read and close each file in
// the command's blocks, touching every byte, with no checksum and no order.
// Usage: read_many THREADS FILE...
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "platform/console.h"
#include "platform/files.h"
#include "reader/read_file.h"
#include "touch.h"

namespace {

struct block_deleter {
    void operator()(byte* p) const { ::operator delete[](p, std::align_val_t{64}); }
};

// Touches every byte of the named files that the shared count hands this thread.
std::uint64_t read_files(char** names, int count, std::atomic<int>& next, std::atomic<bool>& failed)
{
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
    const unsigned long threads = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 0;
    if (threads == 0) {
        platform::write(platform::console::err, "usage: read_many THREADS FILE...\n");
        return 1;
    }
    std::atomic<int> next{2};
    std::atomic<bool> failed{false};
    std::vector<std::uint64_t> touched(threads, 0);
    std::vector<std::thread> helpers;
    for (unsigned long t = 1; t < threads; ++t)
        helpers.emplace_back([&, t] { touched[t] = read_files(argv, argc, next, failed); });
    touched[0] = read_files(argv, argc, next, failed);
    for (auto& helper : helpers)
        helper.join();
    print_touched(touched);
    if (failed)
        platform::write(platform::console::err, "read_many: a file could not be read whole\n");
    return failed ? 1 : 0;
}
