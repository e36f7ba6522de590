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

#include "crc24/crc24.h"
#include "crc24/workers.h"
#include "driver/progress.h"

// How far the read of a file checked ahead has got, for the indicator that the
// calling thread draws.
class progress_cell final : public read_progress {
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
    crcword value;  // when valid
    int code;       // the error code, when not
};

// Takes names in order into a bounded window. Workers check the regular files of the
// window ahead of their turn; every other name (a FIFO, a device, a /proc file, a file
// on a spinning disk) is opened on the calling thread when its turn comes. Results go
// to `done` on the calling thread, in order, and `flush` follows each run of them.
// With one thread everything happens on the calling thread, one file after another.
class ordered_checks {
public:
    using result_handler = std::function<void(const std::string& name, const file_result& result)>;

    ordered_checks(unsigned threads, progress_meter* progress, result_handler done,
                   std::function<void()> flush);
    ~ordered_checks();
    ordered_checks(const ordered_checks&) = delete;
    ordered_checks& operator=(const ordered_checks&) = delete;

    // Takes the next name; may hand over the results that are ready and wait for
    // the oldest ones while the window is full.
    void add(std::string name);
    // Hands over every result still to come; then the window is empty.
    void finish_all();

private:
    struct entry {
        enum class state { queued, on_its_turn, finished };
        explicit entry(std::string name) : name(std::move(name)) {}

        const std::string name;
        std::atomic<state> now = state::queued;
        file_result result{};  // written before now becomes finished
        progress_cell read_so_far;
    };

    void settle_front();
    void post_pending();
    entry::state wait_for(entry& front);
    void hand_over_ready();
    void settle(entry& e, std::optional<file_result> result);
    void check_ahead(entry& e);

    progress_meter* const progress;
    const result_handler done;
    const std::function<void()> flush;
    const std::size_t window_limit;

    std::deque<std::unique_ptr<entry>> window;    // this thread's alone
    std::mutex lock;                              // for waiting on settled
    std::condition_variable settled;              // the awaited entry's state changed
    std::atomic<const entry*> awaited = nullptr;  // what the calling thread waits for
    std::vector<entry*> pending;                  // not yet handed to the workers
    std::unique_ptr<worker_pool> workers;         // none with one thread; last, so it stops first
};
