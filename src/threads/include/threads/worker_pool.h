// Threads that run queued tasks, in the order posted: the file reader borrows them
// for the chunks of a large file, the command for checks ahead. A thread is started
// only when a task waits that no thread is free for, so a run with little to do
// starts few threads or none.
#pragma once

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
    // thread runs first, where given, before it takes a task.
    explicit worker_pool(unsigned limit, std::function<void()> first = {});
    // Runs what is still queued, then joins every thread.
    ~worker_pool();
    worker_pool(const worker_pool&) = delete;
    worker_pool& operator=(const worker_pool&) = delete;

    // Queues a task for the next free thread, in the order posted.
    void post(std::function<void()> task);
    // Queues every task and empties tasks, waking at most one sleeping thread a task.
    void post_all(std::vector<std::function<void()>>& batch);
    // How many threads it may run.
    unsigned limit() const { return most; }
    // How many it has started so far.
    unsigned started();

private:
    bool should_start();
    void start_thread();
    void work();

    const unsigned most;
    const std::function<void()> first;  // read-only once threads start
    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable start_done;
    std::deque<std::function<void()>> tasks;  // guarded by lock, as is everything below
    bool stopping = false;
    unsigned sleeping = 0;  // threads waiting for a task
    unsigned fresh = 0;     // threads started or being started that have not looked for one yet
    bool starting = false;  // a thread is being started
    bool refused = false;   // the system would start no more
    std::vector<std::thread> threads;
};

}  // namespace threads
