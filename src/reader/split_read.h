// A large regular file read on by the calling thread and helpers at once.
#pragma once

#include <cstdint>

#include "platform/files.h"
#include "reader/read_file.h"

// A register, or the command's error code when the file was not read whole.
struct read_outcome {
    crcword accum;
    int code;
    bool waited;   // memory only, and some of the file was not in memory
    bool changed;  // it gave fewer or more bytes than its size at the open, or another version
};

// Reads file on from done, where the register stands at accum, to size, its size at the
// open, in chunks shared with the helpers. A chunk that ends early finds it changed.
read_outcome read_on_split(platform::input_file& file, crcword accum, std::uint64_t done, std::uint64_t size,
                           const read_options& options, read_progress* progress);
