#include "new_files.h"

#include <utility>

namespace driver {

using pipeline::name_feed;
using pipeline::ordered_reads;

void find_new_files(const std::vector<std::string>& directories, const entry_names& entries, name_feed& feed,
                    ordered_reads& reads, const std::function<void(const std::string&)>& new_file)
{
    // An entry stored as missing still agrees with its report while its name names nothing
    // (a link that leads nowhere, too). It is looked up only when the walk finds its name,
    // so entries outside the directories cost nothing.
    const auto named = [&](const std::string& name) {
        return entries.named.contains(name) || (entries.missing.contains(name) && feed.names_nothing(name));
    };
    reads.finish_all();
    for (const std::string& directory : directories)
        feed.walk(directory, [&](std::string name, bool cannot_walk) {
            if (named(name))
                return;
            if (!cannot_walk) {
                new_file(name);
                return;
            }
            reads.add(std::move(name));
            reads.finish_all();  // its line comes before the next new file's
        });
}

}  // namespace driver
