// The pool starts a thread only for a task that no thread is free for, never more
// than its limit, and runs every task posted, even while it is being destroyed.
#include "threads/worker_pool.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using threads::worker_pool;

using namespace std::chrono_literals;

// Holds every task that passes it until opened.
class gate {
public:
    void pass()
    {
        std::unique_lock guard(lock);
        ++waiting;
        opened.wait(guard, [this] { return open; });
    }
    void open_all()
    {
        {
            const std::lock_guard guard(lock);
            open = true;
        }
        opened.notify_all();
    }
    unsigned held()
    {
        const std::lock_guard guard(lock);
        return waiting;
    }

private:
    std::mutex lock;
    std::condition_variable opened;
    unsigned waiting = 0;
    bool open = false;
};

// Until count tasks are held, or a generous while has passed.
void wait_until_held(gate& g, unsigned count)
{
    for (int i = 0; i < 1000 && g.held() < count; ++i)
        std::this_thread::sleep_for(5ms);
}

TEST(WorkerPool, StartsNoThreadBeforeATask)
{
    worker_pool pool(8);
    EXPECT_EQ(pool.started(), 0u);
    EXPECT_EQ(pool.limit(), 8u);
}

// Tasks that all wait at once, one at a time or as one batch: as many threads as
// tasks, up to the limit.
TEST(WorkerPool, AThreadForEachTaskThatWaitsUpToTheLimit)
{
    struct pool_case {
        unsigned limit, tasks;
        bool as_batch;
    };
    const pool_case cases[] = {{4, 1, false}, {4, 3, false}, {4, 10, false}, {4, 3, true}, {4, 10, true}};
    for (const pool_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tasks) + " tasks, limit " + std::to_string(c.limit) +
                     (c.as_batch ? ", as a batch" : ""));
        gate held;
        std::atomic<unsigned> done{0};
        const unsigned expected = std::min(c.tasks, c.limit);
        {
            worker_pool pool(c.limit);
            std::vector<std::function<void()>> batch;
            for (unsigned i = 0; i < c.tasks; ++i)
                batch.emplace_back([&] {
                    held.pass();
                    ++done;
                });
            if (c.as_batch)
                pool.post_all(batch);
            else
                for (auto& task : batch)
                    pool.post(std::move(task));
            wait_until_held(held, expected);
            EXPECT_EQ(held.held(), expected);
            EXPECT_EQ(pool.started(), expected);
            held.open_all();
        }
        EXPECT_EQ(done, c.tasks);
    }
}

// A task still queued when the pool goes may post more; those run too.
TEST(WorkerPool, TasksPostedWhileStoppingStillRun)
{
    std::atomic<int> ran{0};
    gate held;
    {
        worker_pool pool(3);
        pool.post([&] { held.pass(); });
        wait_until_held(held, 1);
        for (int i = 0; i < 5; ++i)
            pool.post([&] {
                pool.post([&] { ++ran; });
                ++ran;
            });
        held.open_all();
    }
    EXPECT_EQ(ran, 10);
}

// What each thread does first (the command gives it a descriptor table of its own there)
// comes before every task it runs, on every thread started, once.
TEST(WorkerPool, EachThreadRunsItsFirstStepBeforeItsTasks)
{
    static thread_local bool prepared = false;
    std::atomic<unsigned> first_steps{0}, unprepared_tasks{0};
    gate held;
    {
        worker_pool pool(4, [&] {
            EXPECT_FALSE(prepared);
            prepared = true;
            ++first_steps;
            return true;
        });
        for (int i = 0; i < 4; ++i)
            pool.post([&] {
                unprepared_tasks += prepared ? 0 : 1;
                held.pass();
            });
        wait_until_held(held, 4);
        for (int i = 0; i < 20; ++i)
            pool.post([&] { unprepared_tasks += prepared ? 0 : 1; });
        held.open_all();
    }
    EXPECT_EQ(first_steps, 4u);
    EXPECT_EQ(unprepared_tasks, 0u);
}

// Until cond holds, or a generous while has passed.
template <class Condition>
void wait_until(Condition cond)
{
    for (int i = 0; i < 1000 && !cond(); ++i)
        std::this_thread::sleep_for(5ms);
}

// A thread whose first step fails (the command's finds no memory for its read buffer) takes
// no task and is the last that starts: the others run what is posted, and where none is
// left, what is posted is dropped rather than left for a thread that never comes.
TEST(WorkerPool, AThreadThatCannotWorkTakesNoTaskAndNoMoreStart)
{
    struct refusal_case {
        unsigned first_unable;  // the thread, counted from 1, whose first step fails
        unsigned usable, ran;   // the threads that the pool can use then, and the tasks run
    };
    const refusal_case cases[] = {{1, 0, 0}, {2, 1, 12}};
    for (const refusal_case& c : cases) {
        SCOPED_TRACE("thread " + std::to_string(c.first_unable) + " cannot work");
        std::atomic<unsigned> first_steps{0}, ran{0};
        gate held;
        {
            worker_pool pool(4, [&] { return ++first_steps < c.first_unable; });
            pool.post([&] {
                held.pass();
                ++ran;
            });
            if (c.first_unable > 1) {
                wait_until_held(held, 1);
                pool.post([&] { ++ran; });  // starts the thread that cannot work
            }
            wait_until([&] { return pool.usable() == c.usable; });
            EXPECT_EQ(pool.usable(), c.usable);
            for (int i = 0; i < 10; ++i)
                pool.post([&] { ++ran; });
            EXPECT_EQ(pool.started(), c.first_unable);
            held.open_all();
        }
        EXPECT_EQ(first_steps, c.first_unable);
        EXPECT_EQ(ran, c.ran);
    }
}

}  // namespace
