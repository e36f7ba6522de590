// What the reader's tests hold a read against.
#pragma once

#include <optional>
#include <vector>

#include "reader/read_file.h"
#include "reference.h"

// What the command reports for data: the data, then one 0xFF.
inline crcword reported(std::vector<byte> data)
{
    data.push_back(0xFF);
    return reference(init, data);
}

// The value of a file that was read whole; none where it was not, for whatever reason.
inline std::optional<crcword> whole_value(const reader::file_checksum& sum)
{
    if (sum.code || sum.waited_for_disk || sum.changed)
        return std::nullopt;
    return sum.value;
}
