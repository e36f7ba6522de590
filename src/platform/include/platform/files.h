// The files that the command reads, and what may be known of them before and after an open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/device_facts.h"

namespace platform {

// What tells one version of a regular file from another: the file itself (its device and
// its number there) and its size and times of last modification and last change, in the
// platform's own units. The kernel keeps those times coarsely: a write of the same size
// within a few milliseconds of the last one may leave them as they were. And a write sets
// them as it begins, before it copies its data: a read inside one write sees part old and
// part new data under the times that the write ends with.
struct file_version {
    std::uint64_t device, file, size, modified, changed;
    bool operator==(const file_version&) const = default;
};

// Whether the version's change time is so near the clock that the system stamps files
// with that a write which set it may still be copying its data; false where that cannot
// be told.
bool changed_lately(const file_version& version);

// A file opened for sequential binary reading, shared with every other opener.
class input_file {
public:
    input_file() = default;
    ~input_file();
    input_file(const input_file&) = delete;
    input_file& operator=(const input_file&) = delete;

    // Returns true on success; otherwise system_error() tells why. devices, where given,
    // is where regular_size() and version() find what is known of the file's device.
    // without_waiting is for a name that was found to be a regular file: something else
    // may have been put in its place since, and a FIFO's open would wait for a writer
    // that may never come.
    bool open(const char* name, device_facts* devices = nullptr, bool without_waiting = false);
    // Standard input, through a handle of its own.
    bool open_standard_input();
    // Returns the number of bytes read, 0 at the end of the data, or -1 on failure. A read
    // that fills the buffer tells the platform to expect the rest in order.
    std::ptrdiff_t read(void* buffer, std::size_t size);
    void close();

    // The size of the open file when it is a regular file whose size is what reading it
    // gives; no value for a FIFO, a device, or a file that the kernel makes up as it is
    // read (/proc, /sys and their kind).
    std::optional<std::uint64_t> regular_size() const;
    // The version of the open file now, where regular_size() has a value other than 0; no
    // value otherwise, since a size of 0 may only mean that it is not known.
    std::optional<file_version> version() const;
    // Reads up to size bytes at offset, leaving read()'s position alone; safe beside reads
    // of the same file through other objects on other threads. Returns the count, short
    // only at the end of the file, or -1 with system_error() set.
    std::ptrdiff_t read_at(void* buffer, std::size_t size, std::uint64_t offset);

    // From now on every read takes only what is in memory: one that would wait for a
    // disk fails, and would_wait_for_disk() tells so. False where that cannot be asked.
    bool read_memory_only();
    bool would_wait_for_disk() const;

    int system_error() const { return last_error; }

private:
    // Makes new_handle, just opened, the one that this object reads through.
    void adopt(std::intptr_t new_handle, device_facts* devices_of_file);

    std::intptr_t handle = -1;        // a descriptor or a HANDLE, -1 when closed
    device_facts* devices = nullptr;  // none: every question goes to the system
    int last_error = 0;
    bool told_sequential = false;
    bool memory_only = false;
};

// What may be known of a name before its turn, without opening it.
struct name_facts {
    std::uint64_t size;
    bool rotational;  // on a spinning disk, which several readers at once make seek
    // As version() would give it after an open, where the look-up by name tells it all.
    std::optional<file_version> version;
};

// No value unless the name is a regular file, after links, whose reading has no side
// effect and gives what its size says: not a FIFO, device or directory, nor a file of
// /proc, /sys or another file system that makes its files up as they are read.
// rotational is false wherever the disk cannot be told. missing, where given, gets the
// error number when the name names nothing (no such file or folder, a dangling link), so
// that opening it would fail as not found too with that error; else, or where that cannot
// be told, 0.
std::optional<name_facts> regular_file_facts(const char* name, device_facts& devices, int* missing = nullptr);

}  // namespace platform
