// Many small regular files read at once on the calling thread's ring, each one given a
// value only for a read as clean as the thread path's would be.
#pragma once

#include <optional>
#include <span>

#include "crc24/checksum.h"
#include "crc24/kernels.h"
#include "platform/files.h"
#include "platform/small_reads.h"

namespace reader {

// A regular file as a look-up by name found it, of a size below small_reads::room.
struct small_file {
    const char* name;
    platform::file_version version;
};

// True when what the ring reported is the file whole as it was looked up: it opened, the
// read gave exactly its size (the read asked for more, so the end came where the size
// said), and the file that was opened is, after the read, the version looked up. A second
// look-up by name would not do: the name may lead to another file while the ring opens
// it, and back again.
bool clean_ring_read(const platform::small_read_report& report, const platform::file_version& before);

// Reads up to small_reads::depth files at once. values[i] gets files[i]'s value only
// after a clean read; with none, the file is to be read as the thread path reads it,
// whose verdict then stands for whatever went wrong here.
void read_small_files(platform::small_reads& ring, std::span<const small_file> files,
                      crc24::kernel_function kernel, std::span<std::optional<crc24::crcword>> values);

}  // namespace reader
