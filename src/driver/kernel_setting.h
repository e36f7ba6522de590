// Which kernel the command checks with: the CRC24_KERNEL setting.
#pragma once

#include <span>
#include <string>

#include "crc24/kernels.h"

struct kernel_setting {
    const crc24::kernel* kernel = nullptr;  // null: the best this CPU runs
    std::string error;                      // not empty: the setting is refused, and why
};

// Reads the value of CRC24_KERNEL, null when it is unset, against the kernel table.
// Unset, empty or "best" leaves the best; otherwise it must name a kernel that is built
// in and runs on this CPU. The error is one sentence, without the program's name or a
// line end; it quotes the value as a result line writes a name.
kernel_setting parse_kernel_setting(const char* value, std::span<const crc24::kernel> known);
