// Threads that run queued tasks, in the order posted: the file reader borrows them
// for the chunks of a large file, the command for checks ahead. A thread is started
// only when a task waits that no thread is free for, so a run with little to do
// starts few threads or none. Once the system refuses a thread, or a thread what it needs
// first, the pool starts no more and goes on with those it has.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace threads {

class worker_pool {
public:
    // Starts no thread yet; later at most `limit`, fewer when the system refuses more. Each
    // thread runs first, where given, before it takes a task; a thread whose first gives
    // false takes none and ends.
    explicit worker_pool(unsigned limit, std::function<bool()> first = {});
    // Runs what is still queued on the threads it has, then joins every thread.
    ~worker_pool();
    worker_pool(const worker_pool&) = delete;
    worker_pool& operator=(const worker_pool&) = delete;

    // Queues a task for the next free thread, in the order posted. Once usable is 0 no
    // thread would ever run it, and it is dropped, as it is where there is no memory to
    // queue it: a task is only ever work that its caller can do without.
    void post(std::function<void()> task);
    // Queues every task and empties tasks, waking at most one sleeping thread a task.
    void post_all(std::vector<std::function<void()>>& batch);
    // How many threads it may run.
    unsigned limit() const { return most; }
    // How many it may still run at once: the limit until the system refuses, then the
    // threads it has that can work. Read without the lock.
    unsigned usable() const { return usable_now.load(std::memory_order_relaxed); }
    // How many it has started so far.
    unsigned started();

private:
    bool should_start();
    void start_thread();
    void work();
    void count_usable();
    void refuse();

    const unsigned most;
    const std::function<bool()> first;  // read-only once threads start
    std::atomic<unsigned> usable_now;
    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable start_done;
    std::deque<std::function<void()>> tasks;  // guarded by lock, as is everything below
    bool stopping = false;
    unsigned sleeping = 0;  // threads waiting for a task
    unsigned fresh = 0;     // threads started or being started that have not looked for one yet
    bool starting = false;  // a thread is being started
    bool refused = false;   // the system would start no more
    unsigned unable = 0;    // threads whose first step failed, which have ended or soon will
    std::vector<std::thread> threads;
};

}  // namespace threads
