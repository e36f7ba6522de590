// How the command checks one named file: at its turn, or ahead of it on a worker.
#pragma once

#include "driver/ordered_checks.h"

// The file's result, read on the calling thread.
file_result check_now(const std::string& name, read_progress* progress);

// Only a regular file on a file system where reading has no side effects is read
// before its turn, and of a spinning disk only what is in memory; a name that names
// nothing gets its error at once; no value otherwise.
std::optional<file_result> check_ahead(const std::string& name, read_progress& progress,
                                       helper_threads& helpers);

inline check_steps file_checks()
{
    return {check_now, check_ahead};
}
