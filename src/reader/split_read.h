// A large regular file read on by the calling thread and helpers at once.
#pragma once

#include <cstdint>

#include "crc24/checksum.h"
#include "platform/files.h"
#include "reader/read_file.h"

namespace reader {

// A read under way, of a whole file or of a part: the register over what it read, or why
// it stopped. It becomes the file's checksum once the file is read to its end.
struct running_sum {
    crc24::crcword accum = 0;
    int code = 0;                  // 0, or the command's error code of the read that failed
    int system_error = 0;          // the platform's error number behind code
    bool waited_for_disk = false;  // memory only, and some of the file was not in memory
    bool changed = false;  // it gave fewer or more bytes than its size at the open, or another version
};

// The file being split: its name, and its version at the open, which a helper's own open
// of the name must find again.
struct split_file {
    platform::input_file& file;
    const char* name;
    const platform::file_version& opened;
};

// Reads the file on from done, where the register stands at accum, to its size at the
// open, in chunks shared with the helpers. A chunk that ends early finds it changed.
running_sum read_on_split(const split_file& file, crc24::crcword accum, std::uint64_t done,
                          const read_options& options, read_progress* progress);

}  // namespace reader
