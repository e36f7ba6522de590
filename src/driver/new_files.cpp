#include "new_files.h"

#include <utility>

namespace driver {

void find_new_files(const std::vector<std::string>& directories, const known_names& known, name_feed& feed,
                    ordered_reads& reads, const std::function<void(const std::string&)>& new_file)
{
    reads.finish_all();
    for (const std::string& directory : directories)
        feed.walk(directory, [&](std::string name, bool cannot_walk) {
            if (known.contains(name))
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
