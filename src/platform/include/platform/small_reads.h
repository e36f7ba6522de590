// Many small files opened, read and closed at once through the kernel's submission ring
// (io_uring), where the system has one; the thread path's one file after another elsewhere.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/files.h"

namespace platform {

// What one file gave on the ring: the open's and the read's results, each a descriptor or
// a count of bytes, or a negated error number; and, after a read, the version of the file
// that was opened, asked of its descriptor: the name may have led elsewhere by then.
struct small_read_report {
    int opened;  // the open's result: 0 or more on success
    int read;    // the bytes that the one read gave, or why it failed
    std::optional<file_version> version;
};

// One thread's ring: only the thread that made it submits to it.
class small_reads {
public:
    // The files that one call reads at once, and each one's room: a file of a size below
    // the room is read whole by one read that also proves its end.
    static constexpr std::size_t depth = 64;
    static constexpr std::size_t room = std::size_t{8} * 1024;

    virtual ~small_reads() = default;
    // Opens, reads into buffer(i) and closes names[i] for each i < names.size() <= depth,
    // all at once, and reports on each. No open waits, as a FIFO's would for a writer, and
    // a read that nothing completes for a while is cancelled.
    virtual void read(std::span<const char* const> names, std::span<small_read_report> reports) = 0;
    virtual const std::byte* buffer(std::size_t i) const = 0;
};

// A ring for the calling thread; null where none can be set up.
std::unique_ptr<small_reads> make_small_reads();

// Empty where a ring can be set up; otherwise why not, in a few words.
std::string small_reads_unavailable();

}  // namespace platform
