#include "pipeline/name_feed.h"

#include <utility>

#include "platform/directories.h"
#include "platform/errors.h"

namespace pipeline {

namespace {

// A listing that ran short of descriptors or memory tells nothing of the directory: made
// ahead, it is made again at its turn; at its turn, once more when the work ahead is done.
walk::listing_steps listings(threads::turn_gate& gate)
{
    return {[&gate](const std::string& directory, std::vector<platform::walk_entry>& entries) {
                return gate.at_turn(
                    [&] {
                        entries.clear();
                        return platform::list_directory(directory, entries);
                    },
                    platform::ran_short);
            },
            [&gate](const std::string& directory, std::vector<platform::walk_entry>& entries) {
                return gate.ahead_of_turn([&]() -> std::optional<int> {
                    const int error = platform::list_directory(directory, entries);
                    if (platform::ran_short(error))
                        return std::nullopt;
                    return error;
                });
            }};
}

}  // namespace

// A name of PATH_MAX bytes or more is looked up one part at a time, which takes
// descriptors as the work ahead does: one that ran short is looked up once more.
bool name_feed::is_directory(const std::string& name, int& error)
{
    error = 0;
    return gate.at_turn([&] { return platform::is_directory(name.c_str(), &error); },
                        [&error](bool) { return platform::ran_short(error); });
}

bool name_feed::names_nothing(const std::string& name)
{
    int error = 0;
    is_directory(name, error);
    return error != 0 && platform::command_code(error) == platform::error_not_found;
}

void name_feed::add(std::string name)
{
    if (!recursive) {
        reads.add(std::move(name));
        return;
    }
    walk(std::move(name), [this](std::string below, bool) { reads.add(std::move(below)); });
}

void name_feed::walk(std::string name, const found_name& found)
{
    begun_walk begun = begin_walk(std::move(name));
    go_through(begun, found);
}

name_feed::begun_walk name_feed::begin_walk(std::string name)
{
    begun_walk begun{std::move(name), 0, nullptr};
    if (!is_directory(begun.name, begun.error))
        return begun;
    walk::runner ahead_of_turn;
    if (workers)
        ahead_of_turn = [pool = workers](std::function<void()> task) { pool->post(std::move(task)); };
    begun.tree = std::make_unique<walk::tree_walk>(begun.name, listings(gate), std::move(ahead_of_turn));
    return begun;
}

void name_feed::go_through(begun_walk& begun, const found_name& found)
{
    if (!begun.tree) {
        found(std::move(begun.name), begun.error != 0);
        return;
    }
    while (auto below = begun.tree->next())
        found(std::move(*below), begun.tree->gave_unlisted());
}

}  // namespace pipeline
