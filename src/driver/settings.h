// The settings that the environment gives a run, refused with a message on
// standard error.
#pragma once

#include <optional>

#include "driver/output.h"

// The number of threads to check with; no value when CRC24_THREADS is refused.
std::optional<unsigned> thread_count(run_output& output);

// Makes the checksum run on the kernel that CRC24_KERNEL names; false when it is
// refused. Before any thread that checks files starts.
bool choose_kernel(run_output& output);
