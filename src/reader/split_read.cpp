#include "reader/split_read.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/errors.h"
#include "reader/read_buffer.h"

namespace {

// The bytes [begin, end) of one regular file, read in chunks by the thread that
// checks the file and by helpers at once. Each chunk's register starts from zero
// and is moved to end at once, so the chunks join by exclusive-or in any order.
class split_read {
public:
    split_read(platform::input_file& file, bool memory_only, std::uint64_t begin, std::uint64_t end)
        : file(file),
          memory_only(memory_only),
          begin(begin),
          end(end),
          chunks((end - begin + split_chunk - 1) / split_chunk)
    {
    }

    // Reads chunks through from until none is left; the thread that checks the file
    // reads through the file itself and tells progress after each of its chunks.
    void take_part(platform::input_file& from, read_progress* progress);
    // A helper's part, through a handle of its own, taken before its first chunk and
    // closed before it leaves. A helper that cannot take one leaves the chunks to the others.
    void help();
    // After the checking thread's part: waits until every helper has left, so that none
    // touches the file afterwards.
    void wait_until_done();

    std::uint64_t bytes_done() const { return done.load(std::memory_order_relaxed); }
    // The register over [begin, end) from zero; only after wait_until_done.
    crcword joined() const { return sum; }
    int error_code() const { return error; }
    bool waited_for_disk() const { return waited; }
    bool cut_short() const { return ended_early; }

private:
    // The chunk's register from zero, moved to end; or the command's error code.
    struct chunk_result {
        crcword moved;
        int error;
        bool waited;       // memory only, and the chunk was not all in memory
        bool ended_early;  // the file is shorter now than at its open
    };
    chunk_result read_chunk(platform::input_file& from, std::uint64_t index);
    bool chunks_left() const { return next < chunks && error == 0 && !ended_early; }

    platform::input_file& file;  // read by its owner; open until every helper has left
    const bool memory_only;
    const std::uint64_t begin, end, chunks;
    std::atomic<std::uint64_t> done{0};

    std::mutex lock;
    std::condition_variable idle;
    std::uint64_t next = 0;  // the next chunk to take; guarded by lock, as are the ones below
    unsigned helping = 0;    // helpers that have come and not yet left
    crcword sum = 0;
    int error = 0;  // the first failure; the chunks after it are not taken
    bool waited = false;
    bool ended_early = false;
};

split_read::chunk_result split_read::read_chunk(platform::input_file& from, std::uint64_t index)
{
    const std::uint64_t offset = begin + index * split_chunk;
    const std::uint64_t chunk_end = std::min(end, offset + split_chunk);
    crcword accum = 0;
    byte* const buffer = thread_read_buffer();
    for (std::uint64_t at = offset; at < chunk_end;) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(read_block, chunk_end - at));
        const std::ptrdiff_t got = from.read_at(buffer, want, at);
        if (got < 0)
            return {0, platform::command_code(from.system_error()), from.would_wait_for_disk(), false};
        if (got == 0)
            return {0, 0, false, true};
        accum = crc24_block(accum, buffer, static_cast<std::size_t>(got));
        at += static_cast<std::uint64_t>(got);
        done.fetch_add(static_cast<std::uint64_t>(got), std::memory_order_relaxed);
    }
    return {crc24_shift(accum, end - chunk_end), 0, false, false};
}

void split_read::take_part(platform::input_file& from, read_progress* progress)
{
    std::unique_lock guard(lock);
    while (chunks_left()) {
        const std::uint64_t index = next++;
        guard.unlock();
        const chunk_result result = read_chunk(from, index);
        guard.lock();
        sum ^= result.moved;
        if (result.error && !error) {
            error = result.error;
            waited = result.waited;
        }
        ended_early = ended_early || result.ended_early;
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
        if (own_handle.open_same(file)) {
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

read_outcome read_on_split(platform::input_file& file, crcword accum, std::uint64_t done, std::uint64_t size,
                           const read_options& options, read_progress* progress)
{
    const auto split = std::make_shared<split_read>(file, options.memory_only, done, size);
    helper_threads& helpers = *options.helpers;
    for (unsigned i = 0; i < helpers.count(); ++i)
        helpers.lend([split] { split->help(); });
    split->take_part(file, progress);
    split->wait_until_done();
    if (split->error_code())
        return {0, split->error_code(), split->waited_for_disk(), false};
    if (split->cut_short())
        return {0, 0, false, true};
    return {crc24_shift(accum, size - done) ^ split->joined(), 0, false, false};
}
