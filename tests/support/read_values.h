// What the reader's tests hold a read against.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files.h"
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

// Waits until the file no longer counts as changed just now, so that it is read once.
inline void settle(const std::filesystem::path& name)
{
    platform::input_file file;
    ASSERT_TRUE(file.open(name.string().c_str())) << name;
    for (auto v = file.version(); v && platform::changed_lately(*v); v = file.version())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
