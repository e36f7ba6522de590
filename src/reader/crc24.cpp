#include "reader/crc24.h"

#include <cerrno>

crc24::crc24(const char* file_name, read_progress* progress, const read_options& options)
    : accum(crc24_init), pvalid(1)
{
    const file_checksum sum = read_file(file_name, options, progress);
    if (sum.code || sum.waited_for_disk) {
        pvalid = 0;
        pwaited = sum.waited_for_disk;
        if (sum.code)
            errno = sum.code;
        return;
    }
    accum = sum.value;
}

crc24::~crc24()
{
    accum = 0;
}

crcword crc24::value() const
{
    return accum;
}
