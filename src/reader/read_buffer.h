// The buffer that a thread reads through.
#pragma once

#include "crc24/checksum.h"

namespace reader {

// read_block bytes, the calling thread's own from its first read on.
crc24::byte* thread_read_buffer();

}  // namespace reader
