#include "driver/ordered_checks.h"

#include <atomic>
#include <algorithm>
#include <chrono>
#include <optional>

namespace {

// Enough names ahead to keep every worker busy past a run of tiny files.
constexpr std::size_t names_ahead_per_thread = 32;

}  // namespace

ordered_checks::ordered_checks(unsigned threads, check_steps steps, progress_meter* progress,
                               result_sink& results)
    : steps(std::move(steps)),
      progress(progress),
      results(results),
      window_limit(threads > 1 ? names_ahead_per_thread * threads : 1)
{
    if (threads > 1) {
        workers = std::make_unique<worker_pool>(threads);
        helpers = std::make_unique<lent_workers>(*workers);
    }
}

ordered_checks::~ordered_checks()
{
    finish_all();
}

void ordered_checks::add(std::string name)
{
    // Only this thread changes the window; workers reach their entries by address.
    window.push_back(std::make_unique<entry>(std::move(name)));
    entry& e = *window.back();
    if (workers && workers->size() > 0)
        pending.push_back(&e);
    else
        e.now = entry::state::on_its_turn;  // no worker will see it
    // Waking a thread costs more than checking a small file: hand the checks over in
    // batches of half a window, and whatever is left before this thread waits.
    if (pending.size() >= window_limit / 2)
        post_pending();
    hand_over_ready();
    while (window.size() >= window_limit)
        settle_front();
}

// The workers take the entries of a batch one by one from a shared count, so that a
// batch costs each of them one turn at the pool's queue rather than one an entry.
void ordered_checks::post_pending()
{
    if (pending.empty())
        return;
    struct batch {
        std::vector<entry*> entries;
        std::atomic<std::size_t> taken{0};
    };
    const auto shared = std::make_shared<batch>();
    shared->entries.swap(pending);
    const std::size_t takers = std::min<std::size_t>(workers->size(), shared->entries.size());
    std::vector<std::function<void()>> tasks(takers, [this, shared] {
        for (std::size_t i; (i = shared->taken++) < shared->entries.size();)
            check_ahead(*shared->entries[i]);
    });
    workers->post_all(tasks);
}

void ordered_checks::finish_all()
{
    while (!window.empty())
        settle_front();
}

void ordered_checks::check_ahead(entry& e)
{
    settle(e, steps.ahead(e.name, e.read_so_far, *helpers));
}

// Publishes a worker's answer; the calling thread is woken only when it waits for this entry.
void ordered_checks::settle(entry& e, std::optional<file_result> result)
{
    if (result)
        e.result = *result;
    e.now.store(result ? entry::state::finished : entry::state::on_its_turn);
    // Both sides store first and load second, so one of them sees the other: either the
    // waiting thread finds the state changed, or this one finds it waiting.
    if (awaited.load() != &e)
        return;
    {
        const std::lock_guard guard(lock);
    }  // the waiter is inside its wait, or has not looked yet
    settled.notify_one();
}

void ordered_checks::settle_front()
{
    post_pending();
    entry& front = *window.front();
    if (wait_for(front) == entry::state::on_its_turn) {
        if (progress)
            progress->start(front.name);
        front.result = steps.now(front.name, progress);
        if (progress)
            progress->finish();
        front.now = entry::state::finished;
    }
    hand_over_ready();
}

// Until a worker is done with the front entry, drawing its progress meanwhile.
ordered_checks::entry::state ordered_checks::wait_for(entry& front)
{
    using namespace std::chrono_literals;
    if (front.now != entry::state::queued)
        return front.now;
    const auto settled_now = [&front] { return front.now != entry::state::queued; };
    std::unique_lock guard(lock);
    awaited.store(&front);
    if (!progress) {
        settled.wait(guard, settled_now);
        awaited.store(nullptr);
        return front.now;
    }
    progress->start(front.name);
    while (!settled.wait_for(guard, 50ms, settled_now)) {
        guard.unlock();  // the terminal is this thread's alone
        progress->advanced(front.read_so_far.done.load(std::memory_order_relaxed),
                           front.read_so_far.total.load(std::memory_order_relaxed));
        guard.lock();
    }
    awaited.store(nullptr);
    const entry::state now = front.now;
    guard.unlock();
    progress->finish();
    return now;
}

void ordered_checks::hand_over_ready()
{
    bool any = false;
    while (!window.empty() && window.front()->now == entry::state::finished) {
        results.take(window.front()->name, window.front()->result);
        window.pop_front();
        any = true;
    }
    if (any)
        results.flush();
}
