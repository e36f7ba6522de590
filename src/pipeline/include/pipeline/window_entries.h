// The entries of the window of ordered reads: one name each, with its place in the run,
// the state that its readers claim it by, and its result.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "reader/read_file.h"

namespace pipeline {

// How far the read of a file read ahead has got, for the indicator that the
// calling thread draws.
class progress_cell final : public reader::read_progress {
public:
    void advanced(std::uint64_t done_bytes, std::uint64_t total_bytes) override
    {
        total.store(total_bytes, std::memory_order_relaxed);
        done.store(done_bytes, std::memory_order_relaxed);
    }
    std::atomic<std::uint64_t> done{0}, total{0};
};

// What the sink is to know of an entry besides its name, handed in with the name: in
// check mode the value that the report holds for it.
using entry_tag = crc24::crcword;

// What an entry stands for: a file to read ahead or at its turn, standard input to read at
// its turn, a name handed on unread, or a note for standard error, which is its name.
enum class entry_kind { file, standard_input, unread, note };

struct window_entry {
    // A slot that holds no name is finished: nothing claims it.
    enum class state : std::uint64_t { queued, claimed, on_its_turn, finished };

    // Only while it is queued for the name of that turn.
    bool claim(std::uint64_t of_turn);
    state now() const { return static_cast<state>(stamped.load() & state_mask); }
    std::uint64_t turn() const { return stamped.load() >> state_bits; }
    // By the thread that claimed it, or that handed it out.
    void set(state s) { stamped.store(stamp(turn(), s)); }
    // Its name is that of the given place in the run; from then on, while queued, it may be
    // claimed.
    void queue(std::uint64_t of_turn, state s) { stamped.store(stamp(of_turn, s)); }

    std::string name;
    entry_tag tag = 0;
    entry_kind what = entry_kind::file;
    reader::file_checksum result;    // written before it becomes finished
    bool looked_up_regular = false;  // written before it goes to its turn
    progress_cell read_so_far;

private:
    static constexpr unsigned state_bits = 2;
    static constexpr std::uint64_t state_mask = (1u << state_bits) - 1;
    static std::uint64_t stamp(std::uint64_t turn, state s)
    {
        return turn << state_bits | static_cast<std::uint64_t>(s);
    }
    // The state and the turn in one word: a worker whose batch still points at a slot
    // that now holds a later name can claim nothing there.
    std::atomic<std::uint64_t> stamped = stamp(0, state::finished);
};

// The entries of the window in the order of their names: a ring of slots, made as the
// window first grows and used again after, so that a name needs no allocation of its
// own.
class entry_ring {
public:
    explicit entry_ring(std::size_t capacity) : capacity(capacity) {}
    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    window_entry& at(std::size_t k) { return slots[(head + k) % capacity]; }
    window_entry& front() { return at(0); }
    // Whether push_back has a slot to fill. Each slot after the first is made only where
    // there is memory for it: a ring that finds none grows no more, and holds as many
    // entries from then on as it has slots.
    bool has_room();
    // With fewer than capacity entries in the ring.
    void push_back(std::string name, entry_tag tag, entry_kind what);
    void pop_front();

private:
    std::size_t capacity;
    std::deque<window_entry> slots;  // never moved, as workers point at them
    std::size_t head = 0;
    std::size_t count = 0;
    std::uint64_t turns = 0;  // names added so far
};

}  // namespace pipeline
