// A file's version as its status on POSIX tells it.
#pragma once

#include <optional>
#include <sys/stat.h>

#include "platform/files.h"

namespace platform {

// A size of 0 may only mean that it is not known: no version then.
std::optional<file_version> version_of(const struct stat& info);

}  // namespace platform
