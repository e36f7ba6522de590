// The kernels of the kernel table that this build has, for suites run once per kernel.
#pragma once

#include <algorithm>
#include <ostream>
#include <vector>

#include "crc24/kernels.h"

namespace crc24_kernels {
// Names the kernel in test listings instead of dumping its bytes.
inline void PrintTo(const kernel& k, std::ostream* os)
{
    *os << k.name;
}
}  // namespace crc24_kernels

inline std::vector<crc24_kernels::kernel> built_kernels()
{
    std::vector<crc24_kernels::kernel> built;
    std::ranges::copy_if(crc24_kernels::all(), std::back_inserter(built), &crc24_kernels::kernel::run);
    return built;
}
