/*
 * Answers yes-or-no questions about devices from a table that grows at its end. Look-ups of known
 * facts take no lock; learning one takes it, searches again and asks only if the fact is still
 * unknown.
 */
#include "platform/device_facts.h"

namespace platform {

namespace {

constexpr signed char unknown = -1;

std::optional<bool> as_fact(signed char value)
{
    if (value == unknown)
        return std::nullopt;
    return value == 1;
}

}  // namespace

std::size_t device_facts::find(std::string_view key, std::size_t count) const
{
    std::size_t at = 0;
    while (at < count && devices[at].key != key)
        ++at;
    return at;
}

std::optional<bool> device_facts::known(std::string_view key, fact which) const
{
    const std::size_t count = counted.load(std::memory_order_acquire);
    const std::size_t at = find(key, count);
    return as_fact(at < count ? devices[at].facts[static_cast<std::size_t>(which)].load() : unknown);
}

std::optional<bool> device_facts::learn(std::string_view key, fact which,
                                        const std::function<std::optional<bool>()>& ask)
{
    // Asked under the lock, so that no two threads ask about one device at once.
    const std::lock_guard lock(learning);
    const std::size_t count = counted.load(std::memory_order_relaxed);
    const std::size_t at = find(key, count);
    // The table is full and lacks this key: the answer is passed on but not kept.
    if (at == most_devices)
        return ask();
    if (at == count) {
        devices[at].key = key;
        // Raised only after the key is written: the release pairs with the acquire in known, so a
        // reader never compares a half-written key.
        counted.store(count + 1, std::memory_order_release);
    }
    std::atomic<signed char>& slot = devices[at].facts[static_cast<std::size_t>(which)];
    // Another thread may have stored the fact while this one waited for the lock.
    if (slot.load() == unknown)
        if (const auto told = ask())
            slot.store(*told ? 1 : 0);
    return as_fact(slot.load());
}

}  // namespace platform
