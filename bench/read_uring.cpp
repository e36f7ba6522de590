// The floor for reading many files through io_uring: THREADS threads, each with a ring of
// its own that only it submits to, take the names one after another from a shared count
// and keep up to IN_FLIGHT files (default 64) on the ring at once. A file is one chain:
// an open into a slot of the ring's table of direct descriptors, a read on that slot and
// the slot's close, the close hard-linked to the read, since every small file ends in a
// short read. A file that fills the first read is opened again and read on, a read at a
// time, before its close. Every byte is touched; no checksum, no order.
// Usage: read_uring [--in-flight N] THREADS @LIST|FILE...
#include <fcntl.h>
#include <liburing.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "name_list.h"
#include "touch.h"

namespace {

// Room for the 1-4 KB files of bench/run.py in one read, several times over.
constexpr unsigned slot_bytes = 16 * 1024;

enum class step : unsigned { open, read, close };

// One file on the ring: its name, where its next read starts and the completions to come.
struct slot {
    const char* name = nullptr;
    std::uint64_t offset = 0;
    unsigned pending = 0;
    bool open = false;     // opened and not yet closed
    bool read_on = false;  // opened a second time, to read past the first buffer
    bool full = false;     // a read filled the buffer, so the file may go on
    bool failed = false;
};

struct buffer_deleter {
    void operator()(byte* p) const { ::operator delete[](p, std::align_val_t{4096}); }
};

class ring_reader {
public:
    explicit ring_reader(unsigned in_flight)
        : slots(in_flight), buffers(new (std::align_val_t{4096}) byte[std::size_t{in_flight} * slot_bytes])
    {
    }
    ~ring_reader()
    {
        if (ready)
            io_uring_queue_exit(&ring);
    }
    ring_reader(const ring_reader&) = delete;
    ring_reader& operator=(const ring_reader&) = delete;

    bool start()
    {
        io_uring_params params{};
        params.flags = IORING_SETUP_SINGLE_ISSUER | IORING_SETUP_DEFER_TASKRUN;
        const auto entries = static_cast<unsigned>(4 * slots.size());
        ready = io_uring_queue_init_params(entries, &ring, &params) == 0;
        // The registered ring descriptor spares each submission a look-up in the process's table.
        return ready && io_uring_register_files_sparse(&ring, static_cast<unsigned>(slots.size())) == 0 &&
               io_uring_register_ring_fd(&ring) == 1;
    }

    // Reads the files that work hands this ring until none is left, and returns what it touched.
    std::uint64_t read_all(name_list& work)
    {
        unsigned busy = 0;
        for (;;) {
            for (unsigned i = 0; i < slots.size(); ++i)
                if (slots[i].name == nullptr && (slots[i].name = work.take()) != nullptr) {
                    start_file(i);
                    ++busy;
                }
            if (busy == 0)
                return touched;
            io_uring_submit_and_wait(&ring, 1);
            io_uring_cqe* cqe;
            unsigned head, seen = 0;
            io_uring_for_each_cqe(&ring, head, cqe)
            {
                ++seen;
                const auto i = static_cast<unsigned>(cqe->user_data >> 2);
                if (complete(i, static_cast<step>(cqe->user_data & 3), cqe->res) && finish(i, work))
                    --busy;
            }
            io_uring_cq_advance(&ring, seen);
        }
    }

private:
    byte* buffer(unsigned i) const { return &buffers[std::size_t{i} * slot_bytes]; }

    io_uring_sqe* next_sqe()
    {
        io_uring_sqe* sqe = io_uring_get_sqe(&ring);
        while (sqe == nullptr) {
            io_uring_submit(&ring);
            sqe = io_uring_get_sqe(&ring);
        }
        return sqe;
    }
    // After the prep, which clears the flags.
    void tag(io_uring_sqe* sqe, unsigned i, step s, unsigned char flags)
    {
        io_uring_sqe_set_data64(sqe, (std::uint64_t{i} << 2) | static_cast<unsigned>(s));
        sqe->flags |= flags;
        ++slots[i].pending;
    }
    void queue_open(unsigned i)
    {
        io_uring_sqe* sqe = next_sqe();
        io_uring_prep_openat_direct(sqe, AT_FDCWD, slots[i].name, O_RDONLY, 0, i);
        tag(sqe, i, step::open, IOSQE_IO_LINK);
    }
    void queue_read(unsigned i, unsigned char flags)
    {
        io_uring_sqe* sqe = next_sqe();
        io_uring_prep_read(sqe, static_cast<int>(i), buffer(i), slot_bytes, slots[i].offset);
        tag(sqe, i, step::read, flags | IOSQE_FIXED_FILE);
    }
    void queue_close(unsigned i)
    {
        io_uring_sqe* sqe = next_sqe();
        io_uring_prep_close_direct(sqe, i);
        tag(sqe, i, step::close, 0);
    }

    void start_file(unsigned i)
    {
        slots[i].offset = 0;
        queue_open(i);
        queue_read(i, IOSQE_IO_HARDLINK);
        queue_close(i);
    }

    // Takes one completion of slot i; true when the slot has none left to come.
    bool complete(unsigned i, step s, int result)
    {
        slot& file = slots[i];
        --file.pending;
        if (s == step::open) {
            file.open = result >= 0;
        } else if (s == step::close) {
            file.open = false;
        } else if (result >= 0) {
            touched ^= touch(buffer(i), static_cast<std::size_t>(result));
            file.offset += static_cast<unsigned>(result);
            file.full = result == static_cast<int>(slot_bytes);
            if (file.read_on)
                file.full ? queue_read(i, 0) : queue_close(i);
        } else {
            file.full = false;
            if (file.read_on && file.open)
                queue_close(i);
        }
        file.failed = file.failed || result < 0;
        return file.pending == 0;
    }

    // The file in slot i has nothing on the ring: reads on past a full first buffer, or
    // frees the slot. True when the slot is free.
    bool finish(unsigned i, name_list& work)
    {
        slot& file = slots[i];
        if (file.full && !file.failed && !file.read_on) {
            file.read_on = true;
            queue_open(i);
            queue_read(i, 0);
            return false;
        }
        work.failed = work.failed || file.failed;
        file = slot{};
        return true;
    }

    io_uring ring{};
    bool ready = false;
    std::vector<slot> slots;
    const std::unique_ptr<byte[], buffer_deleter> buffers;
    std::uint64_t touched = 0;
};

std::uint64_t read_files(name_list& work, unsigned in_flight)
{
    ring_reader reader(in_flight);
    if (!reader.start()) {
        std::fputs("read_uring: no ring could be set up\n", stderr);
        work.failed = true;
        return 0;
    }
    return reader.read_all(work);
}

}  // namespace

int main(int argc, char** argv)
{
    unsigned long in_flight = 64;
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--in-flight") == 0) {
        in_flight = std::strtoul(argv[2], nullptr, 10);
        first = 3;
    }
    const unsigned long threads = argc > first ? std::strtoul(argv[first], nullptr, 10) : 0;
    if (threads == 0 || in_flight == 0 || in_flight > 4096) {
        std::fputs("usage: read_uring [--in-flight N] THREADS @LIST|FILE...\n", stderr);
        return 1;
    }
    name_list work;
    if (!work.add(argv + first + 1, argc - first - 1))
        return 1;
    touch_on_threads(threads,
                     [&](unsigned long) { return read_files(work, static_cast<unsigned>(in_flight)); });
    if (work.failed)
        std::fputs("read_uring: a file could not be read whole\n", stderr);
    return work.failed ? 1 : 0;
}
