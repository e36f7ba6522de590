#include "threads/worker_pool.h"

#include <cstddef>
#include <system_error>
#include <utility>

#include "platform/console.h"
#include "platform/process.h"

namespace threads {

worker_pool::worker_pool(unsigned limit, std::function<void()> first) : most(limit), first(std::move(first))
{
    platform::settle_before_threads();
}

worker_pool::~worker_pool()
{
    std::unique_lock guard(lock);
    stopping = true;
    wake.notify_all();
    // A task still queued may post another and so start a thread: each one started
    // is in the list before the thread that started it can end.
    for (std::size_t i = 0;; ++i) {
        start_done.wait(guard, [this] { return !starting; });
        if (i == threads.size())
            return;
        std::thread joining = std::move(threads[i]);
        guard.unlock();
        joining.join();
        guard.lock();
    }
}

unsigned worker_pool::started()
{
    const std::lock_guard guard(lock);
    return static_cast<unsigned>(threads.size());
}

// Under lock. One start at a time; a thread that takes a task starts the next while
// tasks still wait, and so does whoever finishes a start.
bool worker_pool::should_start()
{
    if (starting || refused || threads.size() >= most || tasks.size() <= sleeping + fresh)
        return false;
    starting = true;
    ++fresh;
    return true;
}

void worker_pool::start_thread()
{
    for (bool more = true; more;) {
        std::thread started_thread;
        platform::with_interrupts_held_off([&] {
            try {
                started_thread = std::thread([this] { work(); });
            } catch (const std::system_error&) {
                // a thread limit: go on with the threads there are
            }
        });
        {
            const std::lock_guard guard(lock);
            if (started_thread.joinable()) {
                threads.push_back(std::move(started_thread));
            } else {
                refused = true;
                --fresh;
            }
            starting = false;
            // A thread that looked while this start went on left the next one to it.
            more = should_start();
        }
        start_done.notify_all();
    }
}

void worker_pool::post(std::function<void()> task)
{
    bool any_asleep, start;
    {
        const std::lock_guard guard(lock);
        tasks.push_back(std::move(task));
        any_asleep = sleeping > 0;
        start = should_start();
    }
    // A busy thread finds the task when it is done; waking costs more than the task itself
    // when files are small.
    if (any_asleep)
        wake.notify_one();
    if (start)
        start_thread();
}

void worker_pool::post_all(std::vector<std::function<void()>>& batch)
{
    unsigned asleep;
    bool start;
    {
        const std::lock_guard guard(lock);
        for (auto& task : batch)
            tasks.push_back(std::move(task));
        asleep = sleeping;
        start = should_start();
    }
    if (asleep > 0 && batch.size() >= asleep)
        wake.notify_all();
    else
        for (std::size_t i = 0; i < batch.size() && i < asleep; ++i)
            wake.notify_one();
    batch.clear();
    if (start)
        start_thread();
}

void worker_pool::work()
{
    if (first)
        first();
    std::unique_lock guard(lock);
    --fresh;  // from now on it takes a task or sleeps
    for (;;) {
        if (!stopping && tasks.empty()) {
            ++sleeping;
            wake.wait(guard, [this] { return stopping || !tasks.empty(); });
            --sleeping;
        }
        if (tasks.empty())
            return;  // stopping, with nothing left to do
        auto task = std::move(tasks.front());
        tasks.pop_front();
        const bool start = should_start();
        guard.unlock();
        if (start)
            start_thread();
        task();
        guard.lock();
    }
}

}  // namespace threads
