// Many small files at once through io_uring: each file is an open into an ordinary
// descriptor of the calling thread's table, then, once the open has given it, one read
// on it. After the read the descriptor itself is asked what file it opened, since the
// name may have led to another file while the ring opened it, and closed.
#include "platform/small_reads.h"

#include <fcntl.h>
#include <liburing.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <new>
#include <vector>

#include "file_versions_posix.h"

namespace platform {

namespace {

constexpr std::align_val_t page_alignment{4096};

// A read that nothing completes in this long is cancelled: a FIFO or a device put in a
// file's place would keep it waiting for good. A file on a disk answers long before.
constexpr __kernel_timespec stall{.tv_sec = 1, .tv_nsec = 0};

// What a completion ends, by the low bits of its tag; done_step also marks a file whose
// entries are all complete.
enum step : std::uint64_t { open_step, read_step, cancel_step, done_step };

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
        return ready;
    }

    void read(std::span<const char* const> names, std::span<small_read_report> reports) override
    {
        for (unsigned i = 0; i < names.size(); ++i)
            reports[i] = {-ECANCELED, -ECANCELED, std::nullopt};
        if (broken)
            return;
        in_flight.assign(names.size(), open_step);
        for (unsigned i = 0; i < names.size(); ++i)
            queue_open(i, names[i]);
        complete_all(names.size(), reports);
        for (small_read_report& report : reports.first(names.size()))
            if (report.opened >= 0) {
                if (report.read >= 0)
                    report.version = opened_version(report.opened);
                ::close(report.opened);
            }
    }

    const std::byte* buffer(std::size_t i) const override { return &buffers[i * room]; }

private:
    // Each open that gives a descriptor queues its read, so that every file goes on at
    // its own pace; what is not reported stays cancelled.
    void complete_all(std::size_t due, std::span<small_read_report> reports)
    {
        while (due > 0) {
            io_uring_cqe* first = nullptr;
            __kernel_timespec wait_at_most = stall;
            const int waited = io_uring_submit_and_wait_timeout(&ring, &first, 1, &wait_at_most, nullptr);
            if (waited == -ETIME) {
                cancel_in_flight();
                continue;
            }
            if (waited == -EINTR)
                continue;
            // The reads may still be under way: the ring is not used again.
            if (waited < 0) {
                broken = true;
                return;
            }
            io_uring_cqe* cqe;
            unsigned head, seen = 0;
            io_uring_for_each_cqe(&ring, head, cqe)
            {
                ++seen;
                due -= take(cqe->user_data, cqe->res, reports);
            }
            io_uring_cq_advance(&ring, seen);
        }
    }

    // Between two waits, which each submit all, a call queues a read and a cancel a file
    // at most, and liburing a timeout on kernels that take no timeout with the wait, on a
    // queue of 4 * depth: there is always room.
    io_uring_sqe* next_sqe() { return io_uring_get_sqe(&ring); }

    static void tag(io_uring_sqe* sqe, unsigned i, step s)
    {
        io_uring_sqe_set_data64(sqe, (std::uint64_t{i} << 2) | s);
    }

    void queue_open(unsigned i, const char* name)
    {
        io_uring_sqe* sqe = next_sqe();
        io_uring_prep_openat(sqe, AT_FDCWD, name, O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK, 0);
        tag(sqe, i, open_step);
    }

    void queue_read(unsigned i, int fd)
    {
        io_uring_sqe* sqe = next_sqe();
        io_uring_prep_read(sqe, fd, &buffers[i * room], room, 0);
        tag(sqe, i, read_step);
    }

    // Each by its own tag, which every kernel with the ring's opens takes.
    void cancel_in_flight()
    {
        for (unsigned i = 0; i < in_flight.size(); ++i)
            if (in_flight[i] != done_step) {
                io_uring_sqe* sqe = next_sqe();
                io_uring_prep_cancel64(sqe, (std::uint64_t{i} << 2) | in_flight[i], 0);
                tag(sqe, i, cancel_step);
            }
    }

    // How many of the entries due this completion settles: an open that gave a descriptor
    // puts its read in its place.
    std::size_t take(std::uint64_t data, int result, std::span<small_read_report> reports)
    {
        if (data == LIBURING_UDATA_TIMEOUT)  // liburing's own, where the wait takes no timeout
            return 0;
        const auto i = static_cast<unsigned>(data >> 2);
        switch (static_cast<step>(data & 3)) {
        case open_step:
            reports[i].opened = result;
            if (result < 0) {
                in_flight[i] = done_step;
                return 1;
            }
            queue_read(i, result);
            in_flight[i] = read_step;
            return 0;
        case read_step:
            reports[i].read = result;
            in_flight[i] = done_step;
            return 1;
        case cancel_step:
        case done_step:
            return 0;
        }
        return 0;
    }

    static std::optional<file_version> opened_version(int fd)
    {
        struct stat info;
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
            return std::nullopt;
        return version_of(info);
    }

    io_uring ring{};
    std::vector<step> in_flight;  // of each file of the call, the entry not yet complete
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
