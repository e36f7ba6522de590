#include "walk/tree_walk.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace walk {

namespace {

// Listings made ahead in each directory on the way down: enough that the next one is
// ready when its turn comes, though its task waits behind a window's worth of checks
// in the workers' queue; few enough that a wide tree is not held in memory.
constexpr std::size_t listings_ahead = 16;

}  // namespace

// One directory's entries, sorted, made once by whichever thread begins first, and once
// more at its turn where the first was left for it.
struct tree_walk::listing {
    explicit listing(std::string directory) : directory(std::move(directory)) {}

    // On another thread, unless one has begun already.
    void make_ahead(const listing_steps& list)
    {
        if (claimed.exchange(true))
            return;
        const std::optional<int> ended = list.ahead(directory, entries);
        if (ended) {
            error = *ended;
            sort();
        } else {
            entries.clear();
        }
        {
            const std::lock_guard guard(lock);
            made = true;
            left_for_turn = !ended;
        }
        made_now.notify_one();
    }

    // At its turn, on the walk's thread.
    void make_at_turn(const listing_steps& list)
    {
        if (claimed.exchange(true)) {
            std::unique_lock guard(lock);
            made_now.wait(guard, [this] { return made; });
            if (!left_for_turn)
                return;
        }
        error = list.now(directory, entries);
        sort();
    }

    const std::string directory;
    std::vector<platform::walk_entry> entries;  // written before made, or at its turn
    int error = 0;                              // written before made, or at its turn

private:
    void sort()
    {
        std::sort(
            entries.begin(), entries.end(),
            [](const platform::walk_entry& a, const platform::walk_entry& b) { return a.name < b.name; });
    }

    std::atomic<bool> claimed{false};
    std::mutex lock;
    std::condition_variable made_now;
    bool made = false;           // guarded by lock
    bool left_for_turn = false;  // guarded by lock
};

tree_walk::tree_walk(const std::string& root, listing_steps list, runner ahead)
    : list(std::move(list)), ahead(std::move(ahead))
{
    // The root stands as the one entry of a directory above it, whose names have no prefix.
    frames.emplace_back(std::string(), std::vector<platform::walk_entry>{{root, true}});
    post_ahead(frames.back());
}

void tree_walk::post_ahead(frame& f)
{
    while (f.listings.size() < listings_ahead && f.posted < f.entries.size()) {
        const platform::walk_entry& e = f.entries[f.posted++];
        if (!e.is_directory)
            continue;
        auto l = std::make_shared<listing>(f.prefix + e.name);
        f.listings.push_back(l);
        // The task keeps what it needs alive: it may run after the walk is over.
        if (ahead)
            ahead([l, list = list] { l->make_ahead(list); });
    }
}

// The listing of the directory that is f's entry next in turn.
std::shared_ptr<tree_walk::listing> tree_walk::made_listing(frame& f)
{
    post_ahead(f);  // the directory's own listing, if it was not yet posted
    std::shared_ptr<listing> l = std::move(f.listings.front());
    f.listings.pop_front();
    post_ahead(f);
    l->make_at_turn(list);
    return l;
}

std::optional<std::string> tree_walk::next()
{
    while (!frames.empty()) {
        frame& f = frames.back();
        if (f.next == f.entries.size()) {
            frames.pop_back();
            continue;
        }
        const platform::walk_entry& e = f.entries[f.next];
        std::string name = f.prefix + e.name;
        if (!e.is_directory) {
            ++f.next;
            unlisted = false;
            return name;
        }
        const std::shared_ptr<listing> below = made_listing(f);
        ++f.next;
        if (below->error) {
            unlisted = true;
            return name;
        }
        frames.emplace_back(platform::entry_prefix(name), std::move(below->entries));
        post_ahead(frames.back());
    }
    return std::nullopt;
}

}  // namespace walk
