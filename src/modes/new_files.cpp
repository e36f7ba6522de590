#include "new_files.h"

#include <utility>

namespace modes {

using pipeline::name_feed;
using pipeline::ordered_reads;

void find_new_files(std::vector<name_feed::begun_walk>& walks, const entry_names& entries, name_feed& feed,
                    ordered_reads& reads)
{
    // An entry stored as missing still agrees with its report while its name names nothing
    // (a link that leads nowhere, too). It is looked up only when the walk finds its name,
    // so entries outside the directories cost nothing.
    const auto named = [&](const std::string& name) {
        return entries.named.contains(name) || (entries.missing.contains(name) && feed.names_nothing(name));
    };
    for (name_feed::begun_walk& walk : walks)
        feed.go_through(walk, [&](std::string name, bool cannot_walk) {
            if (named(name))
                return;
            if (cannot_walk)
                reads.add(std::move(name));
            else
                reads.add_unread(std::move(name));
        });
}

}  // namespace modes
