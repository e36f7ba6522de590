#include "driver/name_feed.h"

#include <utility>

#include "platform/platform.h"
#include "walk/tree_walk.h"

void name_feed::add(std::string name)
{
    if (!recursive || !platform::is_directory(name.c_str())) {
        checks.add(std::move(name));
        return;
    }
    walk::runner ahead;
    if (helper_threads* const workers = checks.workers_to_lend())
        ahead = [workers](std::function<void()> task) { workers->lend(std::move(task)); };
    walk::tree_walk walk(name, platform::list_directory, std::move(ahead));
    while (auto below = walk.next())
        checks.add(std::move(*below));
}
