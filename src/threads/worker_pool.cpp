#include "threads/worker_pool.h"

#include <system_error>

#include "platform/platform.h"

worker_pool::worker_pool(unsigned count)
{
    threads.reserve(count);
    platform::with_interrupts_held_off([this, count] {
        for (unsigned i = 0; i < count; ++i) {
            try {
                threads.emplace_back([this] { work(); });
            } catch (const std::system_error&) {
                break;  // a thread limit: go on with the threads there are
            }
        }
    });
}

worker_pool::~worker_pool()
{
    {
        const std::lock_guard guard(lock);
        stopping = true;
    }
    wake.notify_all();
    for (auto& t : threads)
        t.join();
}

void worker_pool::post(std::function<void()> task)
{
    bool any_asleep;
    {
        const std::lock_guard guard(lock);
        tasks.push_back(std::move(task));
        any_asleep = sleeping > 0;
    }
    // A busy thread finds the task when it is done; waking costs more than the task itself
    // when files are small.
    if (any_asleep)
        wake.notify_one();
}

void worker_pool::post_all(std::vector<std::function<void()>>& batch)
{
    bool any_asleep;
    {
        const std::lock_guard guard(lock);
        for (auto& task : batch)
            tasks.push_back(std::move(task));
        any_asleep = sleeping > 0;
    }
    batch.clear();
    if (any_asleep)
        wake.notify_all();
}

void worker_pool::work()
{
    std::unique_lock guard(lock);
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
        guard.unlock();
        task();
        guard.lock();
    }
}
