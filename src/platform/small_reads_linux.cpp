// Many small files at once through io_uring: each file is one chain of an open into a slot
// of the ring's own table of descriptors, one read on that slot and the slot's close. The
// close is hard-linked to the read, which a small file always ends short, so that the slot
// is given back whatever the read gave; the table is the ring's, not the process's.
#include "platform/small_reads.h"

#include <fcntl.h>
#include <liburing.h>

#include <cstring>
#include <new>
#include <vector>

namespace platform {

namespace {

constexpr std::align_val_t page_alignment{4096};

enum step : std::uint64_t { open_step, read_step, close_step };

struct buffer_release {
    void operator()(std::byte* buffer) const { ::operator delete[](buffer, page_alignment); }
};

// The ring with its flags: one submitter, and completions run when it waits, with no
// interrupt of the thread; kernels before 6.1 refuse those, and take none.
int set_up(io_uring& ring, unsigned entries)
{
    io_uring_params params{};
    params.flags = IORING_SETUP_SINGLE_ISSUER | IORING_SETUP_DEFER_TASKRUN;
    if (io_uring_queue_init_params(entries, &ring, &params) == 0)
        return 0;
    return io_uring_queue_init(entries, &ring, 0);
}

class ring_reads final : public small_reads {
public:
    ring_reads() : buffers(new (page_alignment) std::byte[depth * room]) {}
    ~ring_reads() override
    {
        if (ready)
            io_uring_queue_exit(&ring);
    }
    ring_reads(const ring_reads&) = delete;
    ring_reads& operator=(const ring_reads&) = delete;

    bool start()
    {
        ready = set_up(ring, 4 * depth) == 0;
        return ready && io_uring_register_files_sparse(&ring, depth) == 0;
    }

    void read(std::span<const char* const> names, std::span<small_read_report> reports) override
    {
        for (unsigned i = 0; i < names.size(); ++i)
            reports[i] = {-ECANCELED, -ECANCELED};
        if (broken)
            return;
        for (unsigned i = 0; i < names.size(); ++i)
            queue(i, names[i]);
        std::size_t due = 3 * names.size();
        while (due > 0) {
            const int waited = io_uring_submit_and_wait(&ring, 1);
            if (waited == -EINTR)
                continue;
            // The slots may still be in use: the ring is not used again, and what is not
            // reported stays cancelled.
            if (waited < 0) {
                broken = true;
                return;
            }
            io_uring_cqe* cqe;
            unsigned head, seen = 0;
            io_uring_for_each_cqe(&ring, head, cqe)
            {
                ++seen;
                take(cqe->user_data, cqe->res, reports);
            }
            io_uring_cq_advance(&ring, seen);
            due -= seen;
        }
    }

    const std::byte* buffer(std::size_t i) const override { return &buffers[i * room]; }

private:
    // A call queues at most 3 * depth entries on an empty queue of 4 * depth: there is
    // always room.
    io_uring_sqe* next_sqe() { return io_uring_get_sqe(&ring); }

    // The flags go after the prep, which clears them.
    void tag(io_uring_sqe* sqe, unsigned i, step s, unsigned char flags)
    {
        io_uring_sqe_set_data64(sqe, (std::uint64_t{i} << 2) | s);
        sqe->flags |= flags;
    }

    void queue(unsigned i, const char* name)
    {
        io_uring_sqe* sqe = next_sqe();
        io_uring_prep_openat_direct(sqe, AT_FDCWD, name, O_RDONLY | O_NOCTTY, 0, i);
        tag(sqe, i, open_step, IOSQE_IO_LINK);
        sqe = next_sqe();
        io_uring_prep_read(sqe, static_cast<int>(i), &buffers[i * room], room, 0);
        tag(sqe, i, read_step, IOSQE_FIXED_FILE | IOSQE_IO_HARDLINK);
        sqe = next_sqe();
        io_uring_prep_close_direct(sqe, i);
        tag(sqe, i, close_step, 0);
    }

    static void take(std::uint64_t data, int result, std::span<small_read_report> reports)
    {
        small_read_report& report = reports[data >> 2];
        if ((data & 3) == open_step)
            report.opened = result;
        else if ((data & 3) == read_step)
            report.read = result;
    }

    io_uring ring{};
    bool ready = false;
    bool broken = false;
    std::unique_ptr<std::byte[], buffer_release> buffers;
};

}  // namespace

std::unique_ptr<small_reads> make_small_reads()
{
    auto made = std::make_unique<ring_reads>();
    if (!made->start())
        return nullptr;
    return made;
}

std::string small_reads_unavailable()
{
    io_uring ring;
    const int failed = io_uring_queue_init(1, &ring, 0);
    if (failed < 0)
        return std::strerror(-failed);
    io_uring_queue_exit(&ring);
    return {};
}

}  // namespace platform
