/*
 * Asks once for each key and keeps the answer; the lock is held meanwhile, so other callers wait.
 */
#include "platform/platform.h"

namespace platform {

bool disk_kinds::rotational(const std::string& key, const std::function<bool()>& ask)
{
    const std::lock_guard lock(guard);
    const auto [entry, added] = known.try_emplace(key, false);
    if (added)
        entry->second = ask();
    return entry->second;
}

}  // namespace platform
