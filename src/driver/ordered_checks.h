// Checks files on many threads while their results come out strictly in the order
// of their names.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <condition_variable>
#include <optional>
#include <string>
#include <vector>

#include "driver/progress.h"
#include "reader/read_file.h"
#include "threads/worker_pool.h"

// How far the read of a file checked ahead has got, for the indicator that the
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

// What checking one file gave.
struct file_result {
    bool valid;
    crc24::crcword value;  // when valid
    int code;              // the error code, when not
    bool changed = false;  // code 60 because the file changed each time it was read
};

// How one name is checked.
struct check_steps {
    // At the name's turn, on the calling thread.
    std::function<file_result(const std::string& name, reader::read_progress* progress)> now;
    // On a worker, ahead of the name's turn, with threads to borrow for a large file;
    // no value when the name must wait for its turn.
    std::function<std::optional<file_result>(const std::string& name, reader::read_progress& progress,
                                             reader::helper_threads& helpers)>
        ahead;
};

// Where the results go, on the calling thread, in the order of the names.
class result_sink {
public:
    virtual void take(const std::string& name, const file_result& result) = 0;
    // Follows each run of results taken: they may go out now.
    virtual void flush() = 0;

protected:
    ~result_sink() = default;
};

// Takes names in order into a bounded window. Until a name goes ahead (a regular
// file that could be read before its turn), the calling thread checks each name
// itself as it comes, and no worker starts. From then on workers try the names of
// the window ahead of their turn; a name that must wait (a FIFO, a device, a /proc
// file, a file on a spinning disk) is checked on the calling thread when its turn
// comes, as is a name that no worker has taken by then. After a run of names that
// could not go ahead the calling thread checks them alone again. With one thread
// everything happens on the calling thread, one name after another.
class ordered_checks {
public:
    ordered_checks(unsigned threads, check_steps steps, progress_meter* progress, result_sink& results);
    ~ordered_checks();
    ordered_checks(const ordered_checks&) = delete;
    ordered_checks& operator=(const ordered_checks&) = delete;

    // Takes the next name; may hand over the results that are ready and wait for
    // the oldest ones while the window is full.
    void add(std::string name);
    // Hands over every result still to come; then the window is empty.
    void finish_all();
    // The workers, for other work that runs ahead of the names; null with one thread.
    reader::helper_threads* workers_to_lend() const { return helpers.get(); }

private:
    struct entry {
        // A slot that holds no name is finished: nothing takes it.
        enum class state : std::uint64_t { queued, taken, on_its_turn, finished };

        // Only while it is queued for the name of that turn.
        bool take(std::uint64_t of_turn);
        state now() const { return static_cast<state>(stamped.load() & state_mask); }
        std::uint64_t turn() const { return stamped.load() >> state_bits; }
        // By the thread that took it, or that handed it out.
        void set(state s) { stamped.store(stamp(turn(), s)); }
        // Its name is that of the given place in the run; from then on it may be taken.
        void queue(std::uint64_t of_turn) { stamped.store(stamp(of_turn, state::queued)); }

        std::string name;
        file_result result{};  // written before it becomes finished
        progress_cell read_so_far;

    private:
        static constexpr unsigned state_bits = 2;
        static constexpr std::uint64_t state_mask = (1u << state_bits) - 1;
        static std::uint64_t stamp(std::uint64_t turn, state s)
        {
            return turn << state_bits | static_cast<std::uint64_t>(s);
        }
        // The state and the turn in one word: a worker whose batch still points at a slot
        // that now holds a later name can take nothing there.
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
        entry& at(std::size_t k) { return slots[(head + k) % capacity]; }
        entry& front() { return at(0); }
        // With fewer than capacity entries in the ring.
        void push_back(std::string name);
        void pop_front();

    private:
        const std::size_t capacity;
        std::deque<entry> slots;  // never moved, as workers point at them
        std::size_t head = 0;
        std::size_t count = 0;
        std::uint64_t turns = 0;  // names taken in so far
    };

    void settle_front();
    void post_pending();
    bool check_here(entry& front);
    void check_at_turn(entry& front);
    entry::state wait_for(entry& front);
    void hand_over_ready();
    void settle(entry& e, std::optional<file_result> result);
    void check_ahead(entry& e, std::uint64_t turn);
    void count_settled(bool read_ahead);

    // The workers, lent to the reads of large files.
    class lent_workers final : public reader::helper_threads {
    public:
        explicit lent_workers(threads::worker_pool& pool) : pool(pool) {}
        unsigned count() const override { return pool.limit(); }
        void lend(std::function<void()> task) override { pool.post(std::move(task)); }

    private:
        threads::worker_pool& pool;
    };

    const check_steps steps;
    progress_meter* const progress;
    result_sink& results;
    const std::size_t window_limit;
    const std::size_t batch_limit;  // of the names handed to the workers at once

    entry_ring window;                              // this thread's alone, as are the three below
    std::size_t unposted = 0;                       // the newest entries of window, not yet handed out
    bool alone = true;                              // this thread checks each name as it comes
    std::size_t not_ahead_in_a_row = 0;             // names settled since the last that went ahead
    std::mutex lock;                                // for waiting on settled
    std::condition_variable settled;                // the awaited entry's state changed
    std::atomic<const entry*> awaited = nullptr;    // what the calling thread waits for
    std::unique_ptr<lent_workers> helpers;          // over workers
    std::unique_ptr<threads::worker_pool> workers;  // none with one thread; last, so it stops first
};
