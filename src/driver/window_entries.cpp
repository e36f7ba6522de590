#include "driver/window_entries.h"

namespace driver {

// Whichever thread comes to a queued entry first reads it.
bool window_entry::claim(std::uint64_t of_turn)
{
    auto queued = stamp(of_turn, state::queued);
    return stamped.compare_exchange_strong(queued, stamp(of_turn, state::claimed));
}

void entry_ring::push_back(std::string name, entry_tag tag)
{
    const std::size_t place = (head + count) % capacity;
    if (place == slots.size())
        slots.emplace_back();
    window_entry& e = slots[place];
    e.name = std::move(name);
    e.tag = tag;
    e.looked_up_regular = false;
    e.read_so_far.done = 0;
    e.read_so_far.total = 0;
    e.queue(turns++);  // last: from here on a worker handed this turn may claim it
    ++count;
}

void entry_ring::pop_front()
{
    head = (head + 1) % capacity;
    --count;
}

}  // namespace driver
