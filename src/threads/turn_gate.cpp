#include "threads/turn_gate.h"

namespace threads {

bool turn_gate::enter()
{
    inside.fetch_add(1);
    if (!held.load())
        return true;
    leave();
    return false;
}

// Both sides store first and load second, so one of them sees the other: either hold
// finds none inside, or the last to leave finds it held and wakes it.
void turn_gate::leave()
{
    if (inside.fetch_sub(1) != 1 || !held.load())
        return;
    {
        const std::lock_guard guard(lock);
    }  // hold is inside its wait, or has not looked yet
    left.notify_all();
}

void turn_gate::hold()
{
    held.store(true);
    std::unique_lock guard(lock);
    left.wait(guard, [this] { return inside.load() == 0; });
}

}  // namespace threads
