#include "pipeline/ordered_reads.h"

#include <atomic>
#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "platform/memory.h"

namespace pipeline {

namespace {

// Enough names ahead to keep every worker busy past a run of tiny files, and past a
// worker that the system holds up for a millisecond or two, which stops the hand-over
// of the names behind it: 20,000 small files took 0.8 of the time with 128 a thread
// that they took with 32, on a busy machine, and 0.95 of that again with 512.
constexpr std::size_t names_ahead_per_thread = 512;
// Waking a thread costs more than reading a small file: the names go to the workers
// in batches.
constexpr std::size_t names_per_batch_per_thread = 64;

}  // namespace

ordered_reads::ordered_reads(threads::worker_pool* workers, turn_reads steps, read_meter* progress,
                             result_sink& results)
    : workers(workers),
      steps(std::move(steps)),
      progress(progress),
      results(results),
      window_limit(workers ? names_ahead_per_thread * workers->limit() : 1),
      batch_limit(workers ? names_per_batch_per_thread * workers->limit() : 1),
      window(window_limit)
{
    if (workers)
        helpers.emplace(*workers);
}

void ordered_reads::add(std::string name, entry_tag tag)
{
    add_entry(std::move(name), tag, entry_kind::file);
}

void ordered_reads::add_standard_input()
{
    add_entry("-", 0, entry_kind::standard_input);
}

void ordered_reads::add_unread(std::string name)
{
    add_entry(std::move(name), 0, entry_kind::unread);
}

void ordered_reads::add_note(std::string text)
{
    add_entry(std::move(text), 0, entry_kind::note);
}

void ordered_reads::add_entry(std::string name, entry_tag tag, entry_kind what)
{
    // Only this thread changes the window; workers reach their entries through batches. A
    // window short of memory for another entry is full at the size it has.
    while (!window.has_room())
        settle_front();
    window.push_back(std::move(name), tag, what);
    ++unposted;  // the entries not handed out stay the newest ones, in every mode
    if (alone) {
        finish_all();
        return;
    }
    // Whatever is left of a batch goes before this thread waits.
    if (unposted >= batch_limit)
        post_pending();
    hand_over_ready();
    while (window.size() >= window_limit)
        settle_front();
}

// The workers claim the entries of a batch one by one, or a group at a time, from a shared
// count, so that a batch costs each of them one turn at the pool's queue rather than one an
// entry.
void ordered_reads::post_pending()
{
    if (unposted == 0)
        return;
    struct batch {
        std::vector<handed> entries;
        std::atomic<std::size_t> next{0};  // the index of the entry to try next
    };
    const std::size_t group =
        steps.group_ahead_of_turn && (!steps.grouping_now || steps.grouping_now()) ? steps.group_size : 1;
    std::vector<std::function<void()>> tasks;
    // Short of memory for the batch, its names wait here, each for its turn.
    platform::with_memory([&] {
        const auto shared = std::make_shared<batch>();
        shared->entries.reserve(unposted);
        for (std::size_t k = window.size() - unposted; k < window.size(); ++k) {
            entry& e = window.at(k);
            shared->entries.push_back({&e, e.turn()});
        }
        const std::size_t sharing = std::min<std::size_t>(workers->usable(), shared->entries.size());
        tasks.assign(sharing, [this, shared, group] {
            const std::span<const handed> all = shared->entries;
            for (std::size_t i; (i = shared->next.fetch_add(group)) < all.size();) {
                if (group == 1)
                    read_ahead(*all[i].e, all[i].turn);
                else
                    read_ahead_group(all.subspan(i, std::min(group, all.size() - i)));
            }
        });
    });
    unposted = 0;
    workers->post_all(tasks);
}

void ordered_reads::finish_all()
{
    while (!window.empty())
        settle_front();
}

void ordered_reads::read_ahead(entry& e, std::uint64_t turn)
{
    if (e.claim(turn))
        settle(e, steps.ahead_of_turn(e.name, e.read_so_far, *helpers));
}

void ordered_reads::read_ahead_group(std::span<const handed> group)
{
    std::vector<entry*> claimed;
    std::vector<const std::string*> names;
    for (const handed& h : group)
        if (h.e->claim(h.turn)) {
            claimed.push_back(h.e);
            names.push_back(&h.e->name);
        }
    if (claimed.empty())
        return;
    std::vector<ahead_outcome> results(claimed.size());
    steps.group_ahead_of_turn(names, *helpers, results);
    for (std::size_t i = 0; i < claimed.size(); ++i)
        settle(*claimed[i], results[i]);
}

// Publishes a worker's answer; the calling thread is woken only when it waits for this entry.
void ordered_reads::settle(entry& e, const ahead_outcome& outcome)
{
    if (outcome.result)
        e.result = *outcome.result;
    e.looked_up_regular = outcome.regular;
    e.set(outcome.result ? entry::state::finished : entry::state::on_its_turn);
    // Both sides store first and load second, so one of them sees the other: either the
    // waiting thread finds the state changed, or this one finds it waiting.
    if (awaited.load() != &e)
        return;
    {
        const std::lock_guard guard(lock);
    }  // the waiter is inside its wait, or has not looked yet
    settled.notify_one();
}

void ordered_reads::settle_front()
{
    entry& front = window.front();
    if (unposted == window.size())
        --unposted;  // claimed here below, never handed out
    if (front.what != entry_kind::file) {
        if (front.what == entry_kind::standard_input)
            read_at_turn(front);
    } else if (front.claim(front.turn())) {
        // The names behind it may go ahead meanwhile, once one has.
        if (!alone)
            post_pending();
        if (!read_here(front))
            read_at_turn(front);
    } else if (wait_for(front) == entry::state::on_its_turn) {
        read_at_turn(front);
    } else {
        count_settled(front.result.code == 0);
    }
    hand_over_ready();
}

// The front entry on this thread, as a worker would read it, with the workers to
// help with a large file; false when it must be read as at its turn.
bool ordered_reads::read_here(entry& front)
{
    if (!helpers)
        return false;
    if (progress)
        progress->start(front.name);
    reader::read_progress* const told =
        progress ? static_cast<reader::read_progress*>(progress) : &front.read_so_far;
    const ahead_outcome outcome = steps.ahead_of_turn(front.name, *told, *helpers);
    if (progress)
        progress->finish();
    front.looked_up_regular = outcome.regular;
    if (!outcome.result)
        return false;
    front.result = *outcome.result;
    front.set(entry::state::finished);
    count_settled(outcome.result->code == 0);
    return true;
}

void ordered_reads::read_at_turn(entry& front)
{
    if (progress)
        progress->start(front.name);
    const bool file = front.what == entry_kind::file;
    front.result =
        file ? steps.at_turn(front.name, progress, front.looked_up_regular) : steps.standard_input(progress);
    if (progress)
        progress->finish();
    front.set(entry::state::finished);
    if (file)
        count_settled(false);
}

// Workers are worth their wake-ups only while files are read ahead: after a batch of
// names that were not, this thread reads the names alone until one is.
void ordered_reads::count_settled(bool went_ahead)
{
    if (!helpers)
        return;
    // A pool that the system left no thread that can work reads nothing ahead.
    const bool any_worker = workers->usable() > 0;
    if (went_ahead && any_worker) {
        alone = false;
        not_ahead_in_a_row = 0;
    } else if (!any_worker || ++not_ahead_in_a_row >= batch_limit) {
        alone = true;
    }
}

// Until a worker is done with the front entry, drawing its progress meanwhile.
ordered_reads::entry::state ordered_reads::wait_for(entry& front)
{
    using namespace std::chrono_literals;
    const auto settled_now = [&front] {
        const entry::state now = front.now();
        return now == entry::state::on_its_turn || now == entry::state::finished;
    };
    if (settled_now())
        return front.now();
    post_pending();
    std::unique_lock guard(lock);
    awaited.store(&front);
    if (!progress) {
        settled.wait(guard, settled_now);
        awaited.store(nullptr);
        return front.now();
    }
    progress->start(front.name);
    while (!settled.wait_for(guard, 50ms, settled_now)) {
        guard.unlock();  // the terminal is this thread's alone
        progress->advanced(front.read_so_far.done.load(std::memory_order_relaxed),
                           front.read_so_far.total.load(std::memory_order_relaxed));
        guard.lock();
    }
    awaited.store(nullptr);
    const entry::state now = front.now();
    guard.unlock();
    progress->finish();
    return now;
}

void ordered_reads::hand_over_ready()
{
    bool any = false;
    while (!window.empty() && window.front().now() == entry::state::finished) {
        const entry& front = window.front();
        switch (front.what) {
        case entry_kind::file:
        case entry_kind::standard_input:
            results.put(front.name, front.tag, front.result);
            break;
        case entry_kind::unread:
            results.put_unread(front.name);
            break;
        case entry_kind::note:
            results.note(front.name);
        }
        window.pop_front();
        any = true;
    }
    if (any)
        results.flush();
}

}  // namespace pipeline
