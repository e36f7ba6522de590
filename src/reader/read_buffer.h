// The buffer that a thread reads through.
#pragma once

#include "crc24/checksum.h"

// read_block bytes, the calling thread's own from its first read on.
byte* thread_read_buffer();
