#include "split_read.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/errors.h"
#include "platform/memory.h"

#include "read_buffer.h"

namespace reader {

using crc24::byte;
using crc24::crcword;

namespace {

// The bytes [begin, end) of one regular file, read in chunks by the thread that
// reads the file and by helpers at once. Each chunk's register starts from zero
// and is moved to end at once, so the chunks join by exclusive-or in any order.
class split_read {
public:
    split_read(const split_file& file, const read_options& options, std::uint64_t begin)
        : name(file.name),
          opened(file.opened),
          devices(options.devices),
          kernel(options.kernel),
          memory_only(options.memory_only),
          begin(begin),
          end(file.opened.size),
          chunks((end - begin + split_chunk - 1) / split_chunk)
    {
    }

    // Reads chunks through from until none is left; the thread that opened the file
    // reads through that handle and tells progress after each of its chunks.
    void take_part(platform::input_file& from, read_progress* progress);
    // A helper's part, through a handle of its own, taken before its first chunk and
    // closed before it leaves. A helper that cannot take one leaves the chunks to the others.
    // Each worker has a descriptor table of its own, so the handle is an open of the name,
    // kept only when it finds the version that the reading thread opened: a name that
    // now names another file, or one that changed, leaves the reading to that thread.
    void help();
    // After the reading thread's part: waits until every helper has left, so that none
    // touches the file afterwards.
    void wait_until_done();

    std::uint64_t bytes_done() const { return done.load(std::memory_order_relaxed); }
    // The register over [begin, end) from zero, or why a chunk stopped; only after
    // wait_until_done.
    const running_sum& joined() const { return sum; }

private:
    // The chunk's register from zero, moved to end; or why it stopped.
    running_sum read_chunk(platform::input_file& from, std::uint64_t index);
    void join(const running_sum& chunk);
    bool chunks_left() const { return next < chunks && sum.code == 0 && !sum.changed; }

    const char* const name;  // the caller's, until every helper has left
    const platform::file_version opened;
    platform::device_facts* const devices;
    const crc24::kernel_function kernel;
    const bool memory_only;
    const std::uint64_t begin, end, chunks;
    std::atomic<std::uint64_t> done{0};

    std::mutex lock;
    std::condition_variable idle;
    std::uint64_t next = 0;  // the next chunk to take; guarded by lock, as are the ones below
    unsigned helping = 0;    // helpers that have come and not yet left
    running_sum sum;         // its code is the first failure; the chunks after it are not taken
};

running_sum split_read::read_chunk(platform::input_file& from, std::uint64_t index)
{
    const std::uint64_t offset = begin + index * split_chunk;
    const std::uint64_t chunk_end = std::min(end, offset + split_chunk);
    crcword accum = 0;
    byte* const buffer = thread_read_buffer();
    for (std::uint64_t at = offset; at < chunk_end;) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(read_block, chunk_end - at));
        const std::ptrdiff_t got = from.read_at(buffer, want, at);
        if (got < 0)
            return {.code = platform::command_code(from.system_error()),
                    .system_error = from.system_error(),
                    .waited_for_disk = from.would_wait_for_disk()};
        if (got == 0)
            return {.changed = true};  // the file is shorter now than at its open
        accum = kernel(accum, buffer, static_cast<std::size_t>(got));
        at += static_cast<std::uint64_t>(got);
        done.fetch_add(static_cast<std::uint64_t>(got), std::memory_order_relaxed);
    }
    return {.accum = crc24::crc24_shift(accum, end - chunk_end)};
}

// Under lock. The chunks' registers are moved to end, so they join in any order.
void split_read::join(const running_sum& chunk)
{
    sum.accum ^= chunk.accum;
    if (chunk.code && !sum.code) {
        sum.code = chunk.code;
        sum.system_error = chunk.system_error;
        sum.waited_for_disk = chunk.waited_for_disk;
    }
    sum.changed = sum.changed || chunk.changed;
}

void split_read::take_part(platform::input_file& from, read_progress* progress)
{
    std::unique_lock guard(lock);
    while (chunks_left()) {
        const std::uint64_t index = next++;
        guard.unlock();
        const running_sum chunk = read_chunk(from, index);
        guard.lock();
        join(chunk);
        if (progress) {
            guard.unlock();
            progress->advanced(begin + bytes_done(), end);
            guard.lock();
        }
    }
}

void split_read::help()
{
    {
        const std::lock_guard guard(lock);
        if (!chunks_left())
            return;  // the file may be closed by now
        ++helping;
    }
    {
        platform::input_file own_handle;
        // Without waiting: the name held a regular file, but a FIFO may stand there now.
        if (own_handle.open(name, devices, true) && own_handle.version() == opened) {
            if (memory_only)
                own_handle.read_memory_only();
            take_part(own_handle, nullptr);
        }
    }
    const std::lock_guard guard(lock);
    if (--helping == 0)
        idle.notify_all();
}

void split_read::wait_until_done()
{
    std::unique_lock guard(lock);
    idle.wait(guard, [this] { return helping == 0; });
}

}  // namespace

running_sum read_on_split(const split_file& file, crcword accum, std::uint64_t done,
                          const read_options& options, read_progress* progress)
{
    const std::uint64_t size = file.opened.size;
    helper_threads& helpers = *options.helpers;
    // The helpers are worth only the memory there is for them: short of it, fewer come, or
    // none and this thread reads the chunks alone.
    std::shared_ptr<split_read> shared;
    platform::with_memory([&] {
        shared = std::make_shared<split_read>(file, options, done);
        for (unsigned i = 0; i < helpers.count(); ++i)
            helpers.lend([shared] { shared->help(); });
    });
    std::optional<split_read> alone;
    split_read& split = shared ? *shared : alone.emplace(file, options, done);
    split.take_part(file.file, progress);
    split.wait_until_done();
    running_sum sum = split.joined();
    sum.accum ^= crc24::crc24_shift(accum, size - done);
    return sum;
}

}  // namespace reader
