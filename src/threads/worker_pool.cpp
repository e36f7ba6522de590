#include "threads/worker_pool.h"

#include <algorithm>
#include <cstddef>
#include <system_error>
#include <utility>

#include "platform/console.h"
#include "platform/memory.h"
#include "platform/process.h"

namespace threads {

worker_pool::worker_pool(unsigned limit, std::function<bool()> first)
    : most(limit), first(std::move(first)), usable_now(limit)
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
        bool room;
        {
            // Room for its handle first: a thread once started cannot go unrecorded.
            const std::lock_guard guard(lock);
            room = platform::with_memory([this] {
                if (threads.size() == threads.capacity())
                    threads.reserve(std::min(2 * threads.size() + 1, std::size_t{most}));
            });
        }
        if (room)
            platform::with_interrupts_held_off([&] {
                try {
                    // Its own record is allocated too: no memory for that, or for its stack,
                    // refuses it as a thread limit does.
                    platform::with_memory([&] { started_thread = std::thread([this] { work(); }); });
                } catch (const std::system_error&) {
                    // a thread limit: go on with the threads there are
                }
            });
        {
            const std::lock_guard guard(lock);
            starting = false;
            if (started_thread.joinable()) {
                threads.push_back(std::move(started_thread));
                if (refused)  // by a thread that could not work, while this one started
                    count_usable();
            } else {
                --fresh;
                refuse();
            }
            // A thread that looked while this start went on left the next one to it.
            more = should_start();
        }
        start_done.notify_all();
    }
}

// Under lock. A thread that is being started counts: it may be the one that could not work,
// before its start is recorded.
void worker_pool::count_usable()
{
    const auto threads_now = static_cast<unsigned>(threads.size()) + (starting ? 1 : 0);
    usable_now.store(threads_now - unable, std::memory_order_relaxed);
}

// Under lock. No more threads start; where none is left that can work, what waits would
// never run, and goes now: a task holds nothing that reaches back into the pool.
void worker_pool::refuse()
{
    refused = true;
    count_usable();
    if (usable() == 0)
        tasks.clear();
}

void worker_pool::post(std::function<void()> task)
{
    bool any_asleep, start;
    {
        const std::lock_guard guard(lock);
        // With no thread to run it, or no memory to queue it, the task is dropped: no task
        // is one that the caller cannot do without.
        if (usable() == 0 || !platform::with_memory([&] { tasks.push_back(std::move(task)); }))
            return;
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
    unsigned asleep = 0;
    bool start = false;
    {
        const std::lock_guard guard(lock);
        if (usable() > 0) {
            // Those that find no memory to be queued are dropped, as post drops them.
            platform::with_memory([&] {
                for (auto& task : batch)
                    tasks.push_back(std::move(task));
            });
            asleep = sleeping;
            start = should_start();
        }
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
    const bool able = !first || first();
    std::unique_lock guard(lock);
    --fresh;  // from now on it takes a task or sleeps, or it has ended
    if (!able) {
        // What it lacked, the system would refuse the next thread too.
        ++unable;
        refuse();
        return;
    }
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
