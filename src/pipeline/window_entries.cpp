#include "pipeline/window_entries.h"

#include "platform/memory.h"

namespace pipeline {

// Whichever thread comes to a queued entry first reads it.
bool window_entry::claim(std::uint64_t of_turn)
{
    auto queued = stamp(of_turn, state::queued);
    return stamped.compare_exchange_strong(queued, stamp(of_turn, state::claimed));
}

bool entry_ring::has_room()
{
    if (count == capacity)
        return false;
    if ((head + count) % capacity < slots.size() || slots.empty() ||
        platform::with_memory([this] { slots.emplace_back(); }))
        return true;
    // Until the ring is first full, its entries run from head up to the last slot without
    // wrapping: the ring is as large as that from here on.
    capacity = slots.size();
    head %= capacity;
    return count < capacity;
}

namespace {

// Only a file may be read ahead; standard input waits for its turn, and the rest need no read.
window_entry::state first_state(entry_kind what)
{
    switch (what) {
    case entry_kind::file:
        return window_entry::state::queued;
    case entry_kind::standard_input:
        return window_entry::state::on_its_turn;
    case entry_kind::unread:
    case entry_kind::note:
        break;
    }
    return window_entry::state::finished;
}

}  // namespace

void entry_ring::push_back(std::string name, entry_tag tag, entry_kind what)
{
    const std::size_t place = (head + count) % capacity;
    if (place == slots.size())
        slots.emplace_back();
    window_entry& e = slots[place];
    e.name = std::move(name);
    e.tag = tag;
    e.what = what;
    e.looked_up_regular = false;
    e.read_so_far.done = 0;
    e.read_so_far.total = 0;
    e.queue(turns++, first_state(what));  // last: from here on a worker handed this turn may claim it
    ++count;
}

void entry_ring::pop_front()
{
    head = (head + 1) % capacity;
    --count;
}

}  // namespace pipeline
