// The checksum of one whole file as an object: the constructor reads the file.
#pragma once

#include <cstdint>

#include "crc24/checksum.h"
#include "reader/read_file.h"

// The constructor computes the CRC-24 of the file's bytes followed by one 0xFF byte.
// When the file cannot be read whole, valid() is 0 and errno holds the command's error
// code: 23 (no such file), 24 (access refused) or 60 (any other failure). errno is the
// calling thread's own, so objects may be made on several threads at once.
class crc24 {
public:
    explicit crc24(const char* file_name, read_progress* progress = nullptr,
                   const read_options& options = {});
    ~crc24();
    crc24(const crc24&) = delete;
    crc24& operator=(const crc24&) = delete;

    int valid() const { return pvalid; }
    // Not valid because reading only from memory was asked for and not possible.
    bool waited_for_disk() const { return pwaited; }
    // The checksum when valid; the initial register when not.
    crcword value() const;

private:
    crcword accum;
    std::int32_t pvalid;
    bool pwaited = false;
};
