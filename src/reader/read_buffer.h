// The buffer that the calling thread reads through.
#pragma once

#include "crc24/checksum.h"

// read_block bytes, the calling thread's own.
byte* thread_read_buffer();
