#include "work_ahead.h"

namespace driver {

bool work_ahead::enter()
{
    inside.fetch_add(1);
    if (!held.load())
        return true;
    leave();
    return false;
}

// Both sides store first and load second, so one of them sees the other: either hold
// finds none inside, or the last to leave finds it held and wakes it.
void work_ahead::leave()
{
    if (inside.fetch_sub(1) != 1 || !held.load())
        return;
    {
        const std::lock_guard guard(lock);
    }  // hold is inside its wait, or has not looked yet
    left.notify_all();
}

void work_ahead::hold()
{
    held.store(true);
    std::unique_lock guard(lock);
    left.wait(guard, [this] { return inside.load() == 0; });
}

}  // namespace driver
