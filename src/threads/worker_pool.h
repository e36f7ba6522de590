// A fixed set of threads that run queued tasks, in the order posted: the file
// reader borrows them for the chunks of a large file, the command for checks ahead.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class worker_pool {
public:
    // Starts up to `count` threads; fewer when the system refuses more.
    explicit worker_pool(unsigned count);
    // Runs what is still queued, then joins every thread.
    ~worker_pool();
    worker_pool(const worker_pool&) = delete;
    worker_pool& operator=(const worker_pool&) = delete;

    // Queues a task for the next free thread, in the order posted.
    void post(std::function<void()> task);
    // Queues every task and empties tasks, waking the sleeping threads once for all.
    void post_all(std::vector<std::function<void()>>& batch);
    unsigned size() const { return static_cast<unsigned>(threads.size()); }

private:
    void work();

    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::function<void()>> tasks;  // guarded by lock
    bool stopping = false;                    // guarded by lock
    unsigned sleeping = 0;                    // threads waiting for a task; guarded by lock
    std::vector<std::thread> threads;
};
