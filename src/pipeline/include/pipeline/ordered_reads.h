// Reads files on many threads while their results come out strictly in the order
// of their names.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <condition_variable>
#include <optional>
#include <span>
#include <string>

#include "pipeline/read_meter.h"
#include "pipeline/window_entries.h"
#include "reader/ahead_reads.h"
#include "reader/read_file.h"
#include "threads/worker_pool.h"

namespace pipeline {

using reader::ahead_outcome;

// How one name is read, at its turn and ahead of it.
struct turn_reads {
    // At the name's turn, on the calling thread; looked_up_regular when a read ahead found
    // a regular file there.
    std::function<reader::file_checksum(const std::string& name, reader::read_progress* progress,
                                        bool looked_up_regular)>
        at_turn;
    // On a worker, ahead of the name's turn, with threads to borrow for a large file.
    std::function<ahead_outcome(const std::string& name, reader::read_progress& progress,
                                reader::helper_threads& helpers)>
        ahead_of_turn;
    // Where set, many names at once ahead of their turn, as ahead_of_turn reads each:
    // results[i] for names[i]. A worker then claims the names of a batch in groups of
    // group_size, where grouping_now is not set or, asked as the batch is handed out, says so.
    std::function<void(std::span<const std::string* const> names, reader::helper_threads& helpers,
                       std::span<ahead_outcome> results)>
        group_ahead_of_turn = nullptr;
    std::size_t group_size = 1;
    std::function<bool()> grouping_now = nullptr;
    // What is left of standard input, at its turn.
    std::function<reader::file_checksum(reader::read_progress* progress)> standard_input = nullptr;
};

// Where the results go, on the calling thread, in the order of the names.
// Each gets its entries at their turns, one after another.
class result_sink {
public:
    // The result of a file, or of standard input as "-".
    virtual void put(const std::string& name, entry_tag tag, const reader::file_checksum& result) = 0;
    // A name handed on without a read.
    virtual void put_unread(const std::string& name) = 0;
    // A message for standard error, which must follow everything put before it.
    virtual void note(const std::string& text) = 0;
    // Follows each run of entries: what was put may go out now.
    virtual void flush() = 0;

protected:
    ~result_sink() = default;
};

// Holds names in order in a bounded window. Until a name goes ahead (a regular
// file that could be read before its turn), the calling thread reads each name
// itself as it comes, and no worker starts. From then on workers try the names of
// the window ahead of their turn; a name that must wait (a FIFO, a device, a /proc
// file, a file on a spinning disk) is read on the calling thread when its turn
// comes, as is a name that no worker has claimed by then. After a run of names that
// could not go ahead the calling thread reads them alone again. With one thread
// everything happens on the calling thread, one name after another.
//
// The workers are lent by the run, none with one thread. Tasks of the window may wait in
// their queue after its last result: finish_all comes before they stop, and they stop
// before the window goes.
class ordered_reads {
public:
    ordered_reads(threads::worker_pool* workers, turn_reads steps, read_meter* progress,
                  result_sink& results);
    ordered_reads(const ordered_reads&) = delete;
    ordered_reads& operator=(const ordered_reads&) = delete;

    // Adds the next name; may hand over the results that are ready and wait for
    // the oldest ones while the window is full. The entries below go in the same order.
    void add(std::string name, entry_tag tag = 0);
    // Standard input, read at its turn on this thread.
    void add_standard_input();
    // A name that the sink gets at its turn without a read.
    void add_unread(std::string name);
    // A message that the sink gets at its turn, after every result before it.
    void add_note(std::string text);
    // Hands over every entry still to come; then the window is empty. For a caller about
    // to wait for more names, or to count what was handed over.
    void finish_all();

private:
    using entry = window_entry;

    void add_entry(std::string name, entry_tag tag, entry_kind what);
    void settle_front();
    void post_pending();
    bool read_here(entry& front);
    void read_at_turn(entry& front);
    entry::state wait_for(entry& front);
    void hand_over_ready();
    void settle(entry& e, const ahead_outcome& outcome);
    void read_ahead(entry& e, std::uint64_t turn);
    struct handed {
        entry* e;
        std::uint64_t turn;  // the name it held when handed out
    };
    void read_ahead_group(std::span<const handed> group);
    void count_settled(bool went_ahead);

    // The workers, lent on to the reads of large files.
    class lent_workers final : public reader::helper_threads {
    public:
        explicit lent_workers(threads::worker_pool& pool) : pool(pool) {}
        unsigned count() const override { return pool.usable(); }
        void lend(std::function<void()> task) override { pool.post(std::move(task)); }

    private:
        threads::worker_pool& pool;
    };

    threads::worker_pool* const workers;
    std::optional<lent_workers> helpers;  // over workers, when there are any
    const turn_reads steps;
    read_meter* const progress;
    result_sink& results;
    const std::size_t window_limit;
    const std::size_t batch_limit;  // of the names handed to the workers at once

    entry_ring window;                            // this thread's alone, as are the three below
    std::size_t unposted = 0;                     // the newest entries of window, not yet handed out
    bool alone = true;                            // this thread reads each name as it comes
    std::size_t not_ahead_in_a_row = 0;           // names settled since the last that went ahead
    std::mutex lock;                              // for waiting on settled
    std::condition_variable settled;              // the awaited entry's state changed
    std::atomic<const entry*> awaited = nullptr;  // what the calling thread waits for
};

}  // namespace pipeline
