// The kernels of the kernel table that this build has, for suites run once per kernel.
#pragma once

#include <algorithm>
#include <ostream>
#include <vector>

#include "crc24/kernels.h"

namespace crc24 {
// Names the kernel in test listings instead of dumping its bytes.
inline void PrintTo(const kernel& k, std::ostream* os)
{
    *os << k.name;
}
}  // namespace crc24

inline std::vector<crc24::kernel> built_kernels()
{
    std::vector<crc24::kernel> built;
    std::ranges::copy_if(crc24::all(), std::back_inserter(built), &crc24::kernel::run);
    return built;
}
