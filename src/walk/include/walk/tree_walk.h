// The names below a directory, in the order in which a walk through the tree gives them.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/directories.h"

namespace walk {

// How a directory is listed, as platform::list_directory lists it; the tests put in their own.
struct listing_steps {
    // At the directory's turn, on the walk's thread: 0 or the error that ended the listing.
    std::function<int(const std::string& directory, std::vector<platform::walk_entry>& entries)> now;
    // Ahead of its turn, on another thread; no value where the listing is to be made again
    // at its turn, as when it ran short of what the work beside it holds.
    std::function<std::optional<int>(const std::string& directory,
                                     std::vector<platform::walk_entry>& entries)>
        ahead;
};

// Runs a task on another thread; empty where there is none.
using runner = std::function<void(std::function<void()> task)>;

// Depth first, each directory's entries sorted by their bytes, so that the names below
// a subdirectory come where its own name sorts. Each name is the directory's name, the
// platform's separator and the entry's name. A directory that cannot be listed to its
// end gives its own name in its place and nothing below it, since nothing there can be
// told for sure; so does the root.
// The listings of the next few subdirectories are made ahead on the runner; one that
// no thread has begun when its turn comes, or that was left for its turn, is made by
// the caller.
class tree_walk {
public:
    tree_walk(const std::string& root, listing_steps list, runner ahead);
    tree_walk(const tree_walk&) = delete;
    tree_walk& operator=(const tree_walk&) = delete;

    // The next name, or none when the walk is over.
    std::optional<std::string> next();
    // True when the name that next gave last is a directory that could not be listed.
    bool gave_unlisted() const { return unlisted; }

private:
    struct listing;
    struct frame {
        frame(std::string prefix, std::vector<platform::walk_entry> entries)
            : prefix(std::move(prefix)), entries(std::move(entries))
        {
        }
        std::string prefix;  // of the names of its entries
        std::vector<platform::walk_entry> entries;
        std::size_t next = 0;    // the entry next in turn
        std::size_t posted = 0;  // the entries before this one have had their listings posted
        std::deque<std::shared_ptr<listing>> listings;  // of the directories in [next, posted), in order
    };

    void post_ahead(frame& f);
    std::shared_ptr<listing> made_listing(frame& f);

    const listing_steps list;
    const runner ahead;
    std::vector<frame> frames;  // from the root down to the directory being walked
    bool unlisted = false;
};

}  // namespace walk
