#include "platform/memory.h"

#include <atomic>
#include <cstddef>
#include <mutex>

#include "address_space.h"

namespace platform {

namespace {

// Enough for what a run that has workers needs beyond what one thread needs once they
// stop growing: the entries of its window, the tasks in flight, each thread's share of
// what the C library keeps.
constexpr std::size_t set_aside_bytes = std::size_t{4} << 20;

std::atomic<void*> held{nullptr};
std::atomic<bool> ever_held{false};
std::atomic<bool> gone{false};  // taken back, or there was not enough to set aside
std::mutex taking;

// A plain counter: with_memory may be entered again inside itself, and a thread-local
// object with a destructor would be torn down after its storage under MinGW.
thread_local unsigned fallible_depth = 0;

}  // namespace

bool take_back_memory()
{
    if (!ever_held.load())
        return false;
    {
        // Threads that find no memory at once all wait until it is given back: a second
        // try before that would fail again.
        const std::lock_guard guard(taking);
        gone.store(true);
        if (void* const region = held.exchange(nullptr))
            release_address_space(region, set_aside_bytes);
    }
    thread_local bool tried_again = false;
    if (tried_again)
        return false;
    tried_again = true;
    return true;
}

bool allocations_may_fail()
{
    return fallible_depth > 0;
}

namespace memory_detail {

bool set_aside()
{
    if (held.load(std::memory_order_relaxed))
        return true;
    const std::lock_guard guard(taking);
    if (held.load() || gone.load())
        return held.load() != nullptr;
    void* const region = hold_address_space(set_aside_bytes);
    if (!region) {
        gone.store(true);  // not asked again: the run is one thread's
        return false;
    }
    ever_held.store(true);
    held.store(region);
    return true;
}

may_fail::may_fail()
{
    ++fallible_depth;
}

may_fail::~may_fail()
{
    --fallible_depth;
}

}  // namespace memory_detail

}  // namespace platform
