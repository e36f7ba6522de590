// Address space held but never used: a region that no other mapping may take.
#pragma once

#include <cstddef>

namespace platform {

// Null where the process has not that much address space left.
void* hold_address_space(std::size_t bytes);
void release_address_space(void* held, std::size_t bytes);

}  // namespace platform
