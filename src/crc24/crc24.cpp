// CRC-24 of RFC 4880 (section 6.1) over a file's bytes followed by one 0xFF.
#include "crc24/crc24.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "crc24/gf2.h"
#include "crc24/kernels.h"
#include "crc24/workers.h"
#include "platform/platform.h"

namespace {

constexpr std::int32_t CRCBITS = 24;
constexpr crcword CRCINIT = 0xB704CE;
constexpr crcword CRCPOLY = crc24_kernels::generator;  // x^24 implicit
constexpr crcword CRCHIBIT = 0x800000;
constexpr crcword CRCSHIFTS = CRCBITS - 8;

constexpr crcword maskcrc(crcword crc)
{
    return crc & 0xFFFFFF;
}

constexpr crcword bit_serial_step(byte ch, crcword poly, crcword accum)
{
    crcword data = crcword{ch} << CRCSHIFTS;
    for (int i = 0; i < 8; ++i) {
        if ((accum ^ data) & CRCHIBIT)
            accum = (accum << 1) ^ poly;
        else
            accum <<= 1;
        data <<= 1;
    }
    return maskcrc(accum);
}

struct table {
    crcword entry[256];
};

// The step from a zero register is linear in the byte, so the eight one-bit
// bytes give every entry: entry[a ^ b] = entry[a] ^ entry[b].
constexpr table table_for(crcword poly)
{
    table t{};
    for (int bit = 1; bit < 256; bit <<= 1) {
        t.entry[bit] = bit_serial_step(static_cast<byte>(bit), poly, 0);
        for (int low = 1; low < bit; ++low)
            t.entry[bit | low] = t.entry[bit] ^ t.entry[low];
    }
    return t;
}

// crcupdate looks bytes up here. It holds the generator's entries from the start,
// so that threads reading files at once share it without writing to it.
constinit table crctable = table_for(CRCPOLY);

using crc24_kernels::read_block;
// Each thread reads through a buffer of its own.
alignas(64) thread_local byte read_buffer[read_block];

}  // namespace

crcword crc24::crchware(byte ch, crcword poly, crcword accum)
{
    return bit_serial_step(ch, poly, accum);
}

void crc24::mk_crctbl(crcword poly)
{
    crctable = table_for(poly);
}

crcword crc24::crcupdate(byte data, crcword accum)
{
    const byte combined_value = static_cast<byte>((accum >> CRCSHIFTS) ^ data);
    return maskcrc((accum << 8) ^ crctable.entry[combined_value]);
}

crcword crc24_shift(crcword accum, std::uint64_t zero_bytes)
{
    static constexpr auto powers = crc24_kernels::zero_byte_powers();
    for (std::size_t k = 0; zero_bytes; ++k, zero_bytes >>= 1)
        if (zero_bytes & 1)
            accum = crc24_kernels::multiply_mod(accum, powers[k]);
    return accum;
}

std::span<const crc24_kernels::kernel> crc24_kernels::all()
{
    static const kernel kernels[] = {
#ifdef CRC24_X86_KERNELS
        {"vpclmul", vpclmul, cpu_runs_vpclmul(), "AVX2 and VPCLMULQDQ, with the OS saving YMM registers"},
        {"pclmul", pclmul, cpu_runs_pclmul(), "PCLMULQDQ and SSSE3"},
#endif
        {"portable", portable, true, "nothing"},
    };
    return kernels;
}

crcword crc24_block(crcword accum, const byte* data, std::size_t len)
{
    static const crc24_kernels::kernel_function best = [] {
        for (const auto& k : crc24_kernels::all())
            if (k.usable)
                return k.run;
        return crc24_kernels::portable;
    }();
    return best(accum, data, len);
}

namespace {

using crc24_kernels::split_chunk;
using crc24_kernels::split_threshold;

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

    // Reads chunks until none is left. A helper reads through a handle of its own;
    // the thread that checks the file tells progress after each of its chunks.
    void take_part(platform::input_file* own_handle, read_progress* progress = nullptr);
    // Waits until every chunk taken is done: no participant touches the file afterwards.
    void wait_until_done();

    std::uint64_t bytes_done() const { return done.load(std::memory_order_relaxed); }
    // The register over [begin, end) from zero; only after wait_until_done.
    crcword joined() const { return sum; }
    int error_code() const { return error; }
    bool waited_for_disk() const { return waited; }

private:
    // The chunk's register from zero, moved to end; or the command's error code.
    struct chunk_result {
        crcword moved;
        int error;
        bool waited;  // memory only, and the chunk was not all in memory
    };
    chunk_result read_chunk(platform::input_file& from, std::uint64_t index);

    platform::input_file& file;  // read by its owner; open while any chunk is taken
    const bool memory_only;
    const std::uint64_t begin, end, chunks;
    std::atomic<std::uint64_t> done{0};

    std::mutex lock;
    std::condition_variable idle;
    std::uint64_t next = 0;  // the next chunk to take; guarded by lock, as are the three below
    unsigned busy = 0;       // chunks being read now
    crcword sum = 0;
    int error = 0;  // the first failure; the chunks after it are not taken
    bool waited = false;
};

split_read::chunk_result split_read::read_chunk(platform::input_file& from, std::uint64_t index)
{
    const std::uint64_t offset = begin + index * split_chunk;
    const std::uint64_t chunk_end = std::min(end, offset + split_chunk);
    crcword accum = 0;
    for (std::uint64_t at = offset; at < chunk_end;) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(read_block, chunk_end - at));
        const std::ptrdiff_t got = from.read_at(read_buffer, want, at);
        if (got < 0)
            return {0, platform::command_code(from.system_error()), from.would_wait_for_disk()};
        if (got == 0)  // shorter than when it was first read: no version of it was read whole
            return {0, platform::error_other, false};
        accum = crc24_block(accum, read_buffer, static_cast<std::size_t>(got));
        at += static_cast<std::uint64_t>(got);
        done.fetch_add(static_cast<std::uint64_t>(got), std::memory_order_relaxed);
    }
    return {crc24_shift(accum, end - chunk_end), 0, false};
}

// A register, or the command's error code when the file was not read whole.
struct read_outcome {
    crcword accum;
    int code;
    bool waited;  // memory only, and some of the file was not in memory
};

// Reads a file on from done: up to the size seen when it was first read, in
// chunks shared with the helpers; past that size, whatever it has grown by, in order.
read_outcome read_on_split(platform::input_file& file, crcword accum, std::uint64_t done,
                           const read_options& options, read_progress* progress)
{
    const std::uint64_t size = file.expected_size();
    const auto split = std::make_shared<split_read>(file, options.memory_only, done, size);
    worker_pool& helpers = *options.helpers;
    for (unsigned i = 0; i < helpers.size(); ++i)
        helpers.post([split] {
            platform::input_file own_handle;
            split->take_part(&own_handle);
        });
    split->take_part(nullptr, progress);
    split->wait_until_done();
    if (split->error_code())
        return {0, split->error_code(), split->waited_for_disk()};
    accum = crc24_shift(accum, size - done) ^ split->joined();

    for (std::uint64_t at = size;;) {
        const std::ptrdiff_t got = file.read_at(read_buffer, read_block, at);
        if (got < 0)
            return {0, platform::command_code(file.system_error()), file.would_wait_for_disk()};
        if (got == 0)
            return {accum, 0, false};
        accum = crc24_block(accum, read_buffer, static_cast<std::size_t>(got));
        at += static_cast<std::uint64_t>(got);
        if (progress)
            progress->advanced(at, 0);
    }
}

void split_read::take_part(platform::input_file* own_handle, read_progress* progress)
{
    std::unique_lock guard(lock);
    bool opened = false;
    while (next < chunks && error == 0) {
        const std::uint64_t index = next++;
        ++busy;
        guard.unlock();
        chunk_result result{0, 0, false};
        if (own_handle && !opened) {
            opened = own_handle->open_same(file);
            if (!opened)
                result = {0, platform::command_code(own_handle->system_error()), false};
            else if (memory_only)
                own_handle->read_memory_only();
        }
        if (result.error == 0)
            result = read_chunk(own_handle ? *own_handle : file, index);
        guard.lock();
        --busy;
        sum ^= result.moved;
        if (result.error && !error) {
            error = result.error;
            waited = result.waited;
        }
        if (progress) {
            guard.unlock();
            progress->advanced(begin + bytes_done(), end);
            guard.lock();
        }
    }
    if (busy == 0)
        idle.notify_all();
}

void split_read::wait_until_done()
{
    std::unique_lock guard(lock);
    idle.wait(guard, [this] { return busy == 0 && (next == chunks || error != 0); });
}

}  // namespace

crc24::crc24(const char* file_name, read_progress* progress, const read_options& options)
    : accum(CRCINIT), pvalid(1)
{
    platform::input_file file;
    if (!file.open(file_name)) {
        pvalid = 0;
        errno = platform::command_code(file.system_error());
        return;
    }
    if (options.memory_only && !file.read_memory_only()) {
        pvalid = 0;
        pwaited = true;
        return;
    }
    read_outcome outcome{accum, 0, false};
    worker_pool* const helpers = options.helpers;
    std::ptrdiff_t got;
    std::uint64_t done = 0;
    while ((got = file.read(read_buffer, read_block)) > 0) {
        outcome.accum = crc24_block(outcome.accum, read_buffer, static_cast<std::size_t>(got));
        done += static_cast<std::uint64_t>(got);
        if (progress)
            progress->advanced(done, file.expected_size());
        // The first full block tells the size: a large file is read on by many threads.
        if (helpers && helpers->size() > 0 && file.expected_size() >= done + split_threshold) {
            outcome = read_on_split(file, outcome.accum, done, options, progress);
            break;
        }
    }
    if (got < 0)
        outcome = {0, platform::command_code(file.system_error()), file.would_wait_for_disk()};
    file.close();
    if (outcome.code) {
        // A partial checksum would be a wrong value: the file was not read whole.
        pvalid = 0;
        pwaited = outcome.waited;
        errno = outcome.code;
        return;
    }
    accum = crcupdate(0xFF, outcome.accum);
}

crc24::~crc24()
{
    accum = 0;
}

crcword crc24::value() const
{
    return accum;
}
