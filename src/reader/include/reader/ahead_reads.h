// How the command reads one named file. At its turn a file is read on the calling
// thread, as one thread reads it. Ahead of its turn, only a regular file on a file system
// where reading has no side effects is read, and of a spinning disk only what is in
// memory; a name that names nothing gets its error at once, and a file that fails there
// for any other reason is read again at its turn. With ring reads, a worker reads the small
// regular files of a group of names at once through its ring, and reads as above each one
// that the ring did not read cleanly.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "crc24/kernels.h"
#include "platform/device_facts.h"
#include "platform/small_reads.h"
#include "reader/read_file.h"
#include "threads/turn_gate.h"

namespace reader {

// How the workers read small files: on threads alone; through io_uring; or through it from
// the first file found not in memory on, since a ring reads cached files slower than threads.
enum class io_path { threads, ring, ring_for_disk };

// What reading a name ahead of its turn came to: its result, or none when the name must
// wait for its turn. Then regular tells that a look-up found a regular file there, so that
// the read at its turn must not wait on whatever may have been put in its place since.
struct ahead_outcome {
    // NOLINTNEXTLINE(google-explicit-constructor): a result alone is an outcome
    ahead_outcome(std::optional<file_checksum> result = std::nullopt, bool regular = false)
        : result(result), regular(regular)
    {
    }
    std::optional<file_checksum> result;
    bool regular;
};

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
// of the run's work ahead, which the run owns.
class ahead_reads {
public:
    ahead_reads(threads::turn_gate& gate, crc24::kernel_function kernel, io_path io)
        : gate(gate), kernel(kernel), io(io)
    {
    }

    // At the name's turn, on the calling thread; looked_up_regular when a read ahead found
    // a regular file there.
    file_checksum at_turn(const std::string& name, read_progress* progress, bool looked_up_regular);
    // On a worker, ahead of the name's turn, with threads to borrow for a large file.
    ahead_outcome ahead_of_turn(const std::string& name, read_progress& progress, helper_threads& helpers);
    // Many names at once ahead of their turn, as ahead_of_turn reads each: results[i] for
    // names[i]; through the calling worker's ring where it has one.
    void group_ahead_of_turn(std::span<const std::string* const> names, helper_threads& helpers,
                             std::span<ahead_outcome> results);

    // The names a group of group_ahead_of_turn takes at most.
    static constexpr std::size_t group_size = platform::small_reads::depth;
    // Whether names are worth reading in groups: only through a ring, and for ring_for_disk
    // only once a file was found not in memory.
    bool groups_now() const;

private:
    threads::turn_gate& gate;
    const crc24::kernel_function kernel;
    const io_path io;
    std::atomic<bool> found_on_disk{false};  // an ahead read found a small file's data not in memory
    platform::device_facts devices;
    ring_supply rings;
};

}  // namespace reader
