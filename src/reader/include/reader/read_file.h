// The checksum of one file: its bytes read whole, then one 0xFF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "crc24/checksum.h"
#include "crc24/kernels.h"
#include "platform/files.h"

namespace reader {

// The reading loop's block. Small enough to stay in the level-2 cache between
// the read() copy and the kernel; the benchmark baseline reads with it too.
constexpr std::size_t read_block = std::size_t{256} * 1024;

// A file that still has this much to give after its first block is read by several
// threads at once. Measured on a cached file: 8 threads read 8 MiB in 0.5 of one
// thread's time, 4 MiB in 0.85, and at 2 MiB and below they lose.
constexpr std::uint64_t split_threshold = std::uint64_t{8} << 20;
// Each thread takes the next chunk in file order, so the readers stay close together.
// One block a chunk: larger chunks were no faster and would need larger buffers.
constexpr std::uint64_t split_chunk = read_block;

// Told how far a read has got, after each block.
class read_progress {
public:
    // total is the file's size, or 0 where it is not known.
    virtual void advanced(std::uint64_t done, std::uint64_t total) = 0;

protected:
    ~read_progress() = default;
};

// Threads that a read may borrow to share the chunks of a large file.
class helper_threads {
public:
    virtual unsigned count() const = 0;
    // Runs task on one of them, some time soon.
    virtual void lend(std::function<void()> task) = 0;

protected:
    ~helper_threads() = default;
};

// How a file may be read besides one block after another on the calling thread.
struct read_options {
    // What the bytes run through: chosen once for the run.
    crc24::kernel_function kernel = crc24::best();
    // Threads that share the chunks of a large regular file with the calling thread.
    helper_threads* helpers = nullptr;
    // Take only what is in memory, and leave the file unread at the first read that
    // would wait for a disk: a spinning disk is to be read by one reader, in order.
    bool memory_only = false;
    // The file's version as a look-up by name just before found it: the open then needs no
    // look of its own, and a file that another replaced in between counts as changed.
    std::optional<platform::file_version> looked_up = std::nullopt;
    // What the run has learnt of the devices that files are on, where it keeps that.
    platform::device_facts* devices = nullptr;
    // A look-up by name found a regular file, of any size: the open does not wait, as it
    // would for a FIFO put there since, and anything but a regular file found at the open
    // counts as changed.
    bool looked_up_regular = false;
};

// What reading one file gave.
struct file_checksum {
    crc24::crcword value = 0;      // the command's value, when code is 0
    int code = 0;                  // 0, or the command's error code: 23, 24 or 60
    int system_error = 0;          // with a code, the platform's error number behind it, if any
    bool waited_for_disk = false;  // reading only from memory was asked for and was not possible
    bool changed = false;  // code 60: the file changed while it was read, and again when read once more
    bool out_of_handles = false;  // code 60: no handle was left to open it with
};

// Reads the named file whole; a file not read whole never gets a value. A regular file
// gets one only when it is the same version after its last read as at its open;
// otherwise it is read once more, from the start. Progress is told on the calling
// thread, also while helpers read chunks.
file_checksum read_file(const char* name, const read_options& options, read_progress* progress);

// Makes the calling thread's read buffer now rather than at its first read; false when
// there is no memory for it. A worker that cannot have one is to read nothing.
bool make_thread_buffer();

// What is left of standard input, read to its end, with no version to check: it may be a
// pipe, or a file that something read in part before.
file_checksum read_standard_input(crc24::kernel_function kernel, read_progress* progress);

}  // namespace reader
