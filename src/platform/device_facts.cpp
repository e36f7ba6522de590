#include "platform/device_facts.h"

#include <mutex>

namespace platform {

std::optional<bool> device_facts::known(const std::string& key, fact which) const
{
    const std::shared_lock lock(guard);
    const auto device = devices.find(key);
    if (device == devices.end())
        return std::nullopt;
    return device->second[static_cast<std::size_t>(which)];
}

std::optional<bool> device_facts::learn(const std::string& key, fact which,
                                        const std::function<std::optional<bool>()>& ask)
{
    // Asked under the lock, so that no two threads ask about one device at once.
    const std::unique_lock lock(guard);
    std::optional<bool>& slot = devices[key][static_cast<std::size_t>(which)];
    if (!slot)
        slot = ask();
    return slot;
}

}  // namespace platform
