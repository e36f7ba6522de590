// How the command reads one named file. At its turn a file is read on the calling
// thread, as one thread reads it. Ahead of its turn, only a regular file on a file system
// where reading has no side effects is read, and of a spinning disk only what is in
// memory; a name that names nothing gets its error at once, and a file that fails there
// for any other reason is read again at its turn. With ring reads, a worker reads the small
// regular files of a group of names at once through its ring, and reads as above each one
// that the ring did not read cleanly.
#pragma once

#include "driver/ordered_reads.h"
#include "crc24/kernels.h"
#include "driver/settings.h"
#include "platform/files.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "platform/small_reads.h"

#include "work_ahead.h"

namespace driver {

// The workers' rings. Each holds its buffers: only so many workers get one, whatever the
// thread count. 20,000 small files not in memory took 0.41 of the time with 16 rings that
// they took with 8, on 15 threads; at 1024 threads the process then peaked at 9 MiB.
struct ring_supply {
    std::atomic<unsigned> left{16};
    // Each its worker's alone, kept to the end of the run rather than by the thread: a
    // thread-local owner needs memory to register its destructor, and the C library ends
    // the process where it finds none.
    std::mutex lock;
    std::vector<std::unique_ptr<platform::small_reads>> made;  // guarded by lock
};

// The reads of one run, and what they share: what is learnt of the devices, and the gate
// of the run's work ahead, which the run owns. Outlives the window that uses its steps.
class file_reads {
public:
    file_reads(work_ahead& ahead, crc24::kernel_function kernel, io_path io)
        : ahead(ahead), kernel(kernel), io(io)
    {
    }
    read_steps steps();

private:
    void read_many(std::span<const std::string* const> names, reader::helper_threads& helpers,
                   std::span<ahead_outcome> results);

    work_ahead& ahead;
    const crc24::kernel_function kernel;
    const io_path io;
    std::atomic<bool> found_on_disk{false};  // an ahead read found a small file's data not in memory
    platform::device_facts devices;
    ring_supply rings;
};

}  // namespace driver
