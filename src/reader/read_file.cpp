// Reading one file through the kernels, block after block, and splitting a large
// one across helper threads.
#include "reader/read_file.h"

#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "platform/platform.h"
#include "reader/read_buffer.h"
#include "reader/split_read.h"

namespace {

// On a cache-line boundary: on some CPUs the kernel's copy into a buffer off a 32-byte
// boundary runs at a third of the speed.
constexpr std::align_val_t buffer_alignment{64};

struct buffer_release {
    void operator()(byte* buffer) const { ::operator delete[](buffer, buffer_alignment); }
};

// Every buffer made, each one a thread's from its first read on; kept to the end of the
// process, whatever thread is still reading when it exits. A run starts each of its
// threads once, so that is one buffer for each thread that reads.
class buffer_store {
public:
    byte* make()
    {
        std::unique_ptr<byte[], buffer_release> made(new (buffer_alignment) byte[read_block]);
        const std::lock_guard guard(lock);
        buffers.push_back(std::move(made));
        return buffers.back().get();
    }

private:
    std::mutex lock;
    std::vector<std::unique_ptr<byte[], buffer_release>> buffers;  // guarded by lock
};

}  // namespace

byte* thread_read_buffer()
{
    // Made at the thread's first read. Not static thread-local storage, which every thread
    // that starts would get, and zeroed, whether it reads or not; and a plain pointer, since
    // MinGW runs the destructor of a thread-local object after freeing its storage.
    thread_local byte* buffer = nullptr;
    if (!buffer) {
        static auto* const store = new buffer_store;  // never destroyed: see above
        buffer = store->make();
    }
    return buffer;
}

file_checksum read_file(const char* name, const read_options& options, read_progress* progress)
{
    platform::input_file file;
    if (!file.open(name))
        return {0, platform::command_code(file.system_error()), false};
    if (options.memory_only && !file.read_memory_only())
        return {0, 0, true};
    byte* const buffer = thread_read_buffer();
    read_outcome outcome{crc24_init, 0, false};
    helper_threads* const helpers = options.helpers;
    std::ptrdiff_t got;
    std::uint64_t done = 0;
    while ((got = file.read(buffer, read_block)) > 0) {
        outcome.accum = crc24_block(outcome.accum, buffer, static_cast<std::size_t>(got));
        done += static_cast<std::uint64_t>(got);
        if (progress)
            progress->advanced(done, file.expected_size());
        // The first full block tells the size: a large file is read on by many threads.
        if (helpers && helpers->count() > 0 && file.expected_size() >= done + split_threshold) {
            outcome = read_on_split(file, outcome.accum, done, options, progress);
            break;
        }
    }
    if (got < 0)
        outcome = {0, platform::command_code(file.system_error()), file.would_wait_for_disk()};
    file.close();
    // A partial checksum would be a wrong value: the file was not read whole.
    if (outcome.code || outcome.waited)
        return {0, outcome.code, outcome.waited};
    return {crcupdate(0xFF, outcome.accum), 0, false};
}
