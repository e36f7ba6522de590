// Reading one file through the kernels, block after block, and splitting a large
// one across helper threads.
#include "reader/read_file.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "platform/errors.h"
#include "platform/memory.h"

#include "read_buffer.h"
#include "split_read.h"

namespace reader {

using crc24::byte;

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
    // Made at the thread's first read, or before a worker's first task. Not static
    // thread-local storage, which every thread that starts would get, and zeroed, whether it
    // reads or not; and a plain pointer, since MinGW runs the destructor of a thread-local
    // object after freeing its storage.
    thread_local byte* buffer = nullptr;
    if (!buffer) {
        static auto* const store = new buffer_store;  // never destroyed: see above
        buffer = store->make();
    }
    return buffer;
}

bool make_thread_buffer()
{
    return platform::with_memory([] { thread_read_buffer(); });
}

namespace {

// For a file whose version is so recent that a write may still be copying its data in under
// it: after a pause, reads it again. The same bytes and the same version mean that no write
// was copying under the first read, unless one stalled for the whole pause.
bool same_after_a_pause(platform::input_file& file, const platform::file_version& opened,
                        crc24::crcword accum, crc24::kernel_function kernel, byte* buffer)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    crc24::crcword again = crc24::crc24_init;
    std::uint64_t at = 0;
    while (at < opened.size) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(read_block, opened.size - at));
        const std::ptrdiff_t got = file.read_at(buffer, want, at);
        if (got <= 0)
            return false;
        again = kernel(again, buffer, static_cast<std::size_t>(got));
        at += static_cast<std::uint64_t>(got);
    }
    return again == accum && file.version() == opened;
}

// Reads the open file to its end: a named, versioned regular file of known size up to the
// size it had at its open; standard input, with no name, to its end. Reading more or less
// than that size, or finding another version after the last read, means that the file
// changed.
running_sum read_whole(platform::input_file& file, const char* name, const read_options& options,
                       read_progress* progress)
{
    std::optional<platform::file_version> opened;
    if (name)
        opened = options.looked_up ? options.looked_up : file.version();
    // No version may only mean a size of 0; anything but a regular file is not what was looked up.
    if (name != nullptr && !opened && options.looked_up_regular && !file.regular_size())
        return {.changed = true};
    const std::uint64_t size = opened ? opened->size : 0;  // 0: not known, as for a pipe
    byte* const buffer = thread_read_buffer();
    running_sum sum{.accum = crc24::crc24_init};
    helper_threads* const helpers = options.helpers;
    std::ptrdiff_t got = 0;
    std::uint64_t done = 0;
    while ((!opened || done < size) && (got = file.read(buffer, read_block)) > 0) {
        sum.accum = options.kernel(sum.accum, buffer, static_cast<std::size_t>(got));
        done += static_cast<std::uint64_t>(got);
        if (progress)
            progress->advanced(done, size);
        // After the first block: a large file is read on by many threads.
        if (helpers && helpers->count() > 0 && size >= done + split_threshold) {
            sum = read_on_split({file, name, *opened}, sum.accum, done, options, progress);
            done = size;
            break;
        }
    }
    // A FIFO put in its place, opened without waiting, may refuse to be read: no verdict on the file.
    if (got < 0 && !file.would_wait_for_disk() && options.looked_up_regular && !file.regular_size())
        return {.changed = true};
    if (got < 0)
        return {.code = platform::command_code(file.system_error()),
                .system_error = file.system_error(),
                .waited_for_disk = file.would_wait_for_disk()};
    if (opened && sum.code == 0 && !sum.waited_for_disk) {
        sum.changed = sum.changed || done != size || file.version() != opened;
        if (!sum.changed && platform::changed_lately(*opened))
            sum.changed = !same_after_a_pause(file, *opened, sum.accum, options.kernel, buffer);
    }
    return sum;
}

// A partial checksum would be a wrong value: a file not read whole gets none. A read that
// failed gives its failure, even where it also found the file changed.
file_checksum finished(const running_sum& sum)
{
    if (sum.code || sum.waited_for_disk)
        return {.code = sum.code, .system_error = sum.system_error, .waited_for_disk = sum.waited_for_disk};
    if (sum.changed)
        return {.code = platform::error_other, .changed = true};
    return {.value = crc24::crcupdate(0xFF, sum.accum)};
}

file_checksum read_once(const char* name, const read_options& options, read_progress* progress)
{
    platform::input_file file;
    if (!file.open(name, options.devices, options.looked_up_regular))
        return {.code = platform::command_code(file.system_error()),
                .system_error = file.system_error(),
                .out_of_handles = platform::out_of_handles(file.system_error())};
    if (options.memory_only && !file.read_memory_only())
        return {.waited_for_disk = true};
    return finished(read_whole(file, name, options, progress));
}

}  // namespace

file_checksum read_standard_input(crc24::kernel_function kernel, read_progress* progress)
{
    platform::input_file in;
    if (!in.open_standard_input())
        return {.code = platform::command_code(in.system_error()), .system_error = in.system_error()};
    return finished(read_whole(in, nullptr, {.kernel = kernel}, progress));
}

file_checksum read_file(const char* name, const read_options& options, read_progress* progress)
{
    const file_checksum first = read_once(name, options, progress);
    if (!first.changed)
        return first;
    // Once more, whole: a copy over a file that was being read has finished by then, say.
    read_options again = options;
    again.looked_up.reset();  // what the name gave before is past
    return read_once(name, again, progress);
}

}  // namespace reader
