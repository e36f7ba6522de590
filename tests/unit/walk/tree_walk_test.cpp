// The walk through a tree of the test's own: the order, the names, directories that
// cannot be listed, and listings made ahead on other threads, each exactly once.
#include "walk/tree_walk.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <optional>
#include <set>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using strings = std::vector<std::string>;

#ifdef _WIN32
constexpr char separator = '\\';
#else
constexpr char separator = '/';
#endif

// A name written with '/' as this platform writes it.
std::string native(std::string name)
{
    std::replace(name.begin(), name.end(), '/', separator);
    return name;
}

strings native(strings names)
{
    for (auto& name : names)
        name = native(name);
    return names;
}

// A directory's entries, in an order that no sorted listing has, and how its listing ends.
struct fake_directory {
    std::vector<platform::walk_entry> entries;
    int error = 0;
};
using fake_directories = std::map<std::string, fake_directory>;  // by their names with '/'

struct fake_tree {
    // Listings of the directories in left_for_turn made ahead give their entries, then
    // leave them for their turn, as one that ran short of descriptors does.
    explicit fake_tree(fake_directories directories, std::set<std::string> left_for_turn = {})
        : directories(std::move(directories)), left_for_turn(std::move(left_for_turn))
    {
    }
    const fake_directories directories;
    const std::set<std::string> left_for_turn;
    std::mutex lock;
    std::map<std::string, int> listed;          // how often each directory was listed; guarded by lock
    std::map<std::string, int> listed_at_turn;  // of those, at its turn; guarded by lock

    walk::listing_steps steps()
    {
        return {[this](const std::string& name, std::vector<platform::walk_entry>& entries) {
                    return list(name, entries, true);
                },
                [this](const std::string& name,
                       std::vector<platform::walk_entry>& entries) -> std::optional<int> {
                    const int error = list(name, entries, false);
                    if (left_for_turn.count(key(name)))
                        return std::nullopt;
                    return error;
                }};
    }

private:
    static std::string key(const std::string& name)
    {
        std::string key = name;
        std::replace(key.begin(), key.end(), '\\', '/');
        while (key.size() > 1 && key.ends_with('/'))
            key.pop_back();
        return key;
    }

    int list(const std::string& name, std::vector<platform::walk_entry>& entries, bool at_turn)
    {
        {
            const std::lock_guard guard(lock);
            ++listed[key(name)];
            listed_at_turn[key(name)] += at_turn ? 1 : 0;
        }
        const auto found = directories.find(key(name));
        if (found == directories.end())
            return ENOENT;
        // Added to what the entries hold, as a listing adds them.
        entries.insert(entries.end(), found->second.entries.begin(), found->second.entries.end());
        return found->second.error;
    }
};

// The names in walk order; unlisted, where given, gets those that stand for a directory
// that could not be listed.
strings walked(const std::string& root, fake_tree& tree, walk::runner ahead = {}, strings* unlisted = nullptr)
{
    walk::tree_walk walk(root, tree.steps(), std::move(ahead));
    strings names;
    while (auto name = walk.next()) {
        names.push_back(*name);
        if (unlisted && walk.gave_unlisted())
            unlisted->push_back(*name);
    }
    return names;
}

// The example tree: t/.d/e, t/B2/deep/z, t/a, t/a-b, t/b/c, and é, whose bytes sort after every ASCII one.
const fake_directories example = {
    {"t", {{{"b", true}, {"a-b", false}, {"\xC3\xA9", false}, {"a", false}, {".d", true}, {"B2", true}}}},
    {"t/b", {{{"c", false}}}},
    {"t/B2", {{{"deep", true}}}},
    {"t/B2/deep", {{{"z", false}}}},
    {"t/.d", {{{"e", false}}}},
};

const strings example_order = {"t/.d/e", "t/B2/deep/z", "t/a", "t/a-b", "t/b/c", "t/\xC3\xA9"};

TEST(TreeWalk, DepthFirstWithEachDirectorySortedByBytes)
{
    fake_tree tree(example);
    EXPECT_EQ(walked("t", tree), native(example_order));
}

TEST(TreeWalk, NamesStartWithTheRootAsGivenAndItsSeparatorIsNotDoubled)
{
    struct root_case {
        std::string root, shown;  // how the names of t's entries start
    };
    std::vector<root_case> cases = {{"t", native("t/")}, {native("t/"), native("t/")}};
#ifdef _WIN32
    cases.push_back({"t/", "t/"});  // either separator ends a directory there
#endif
    for (const auto& [root, shown] : cases) {
        fake_tree tree(example);
        strings expected;
        for (const auto& name : example_order)
            expected.push_back(shown + native(name.substr(2)));
        EXPECT_EQ(walked(root, tree), expected) << root;
    }
}

TEST(TreeWalk, DirectoryThatCannotBeListedStandsInItsPlaceWithNothingBelow)
{
    struct unlisted_case {
        const char* label;
        fake_directories directories;
        strings expected;
        strings unlisted;  // the names among them that the walk marks so
    };
    const unlisted_case cases[] = {
        {"refused",
         {{"t", {{{"y", false}, {"x", true}, {"a", false}}}}, {"t/x", {{}, EACCES}}},
         {"t/a", "t/x", "t/y"},
         {"t/x"}},
        {"broken off part-way: the names found are not guessed at",
         {{"t", {{{"x", true}, {"y", false}}}}, {"t/x", {{{"p", false}, {"q", true}}, EIO}}},
         {"t/x", "t/y"},
         {"t/x"}},
        {"deep down",
         {{"t", {{{"u", true}}}}, {"t/u", {{{"v", true}, {"w", false}}}}, {"t/u/v", {{}, EACCES}}},
         {"t/u/v", "t/u/w"},
         {"t/u/v"}},
        {"the root itself", {{"t", {{{"a", false}}, EACCES}}}, {"t"}, {"t"}},
        {"gone", {}, {"t"}, {"t"}},
        {"empty directories give nothing", {{"t", {{{"e", true}, {"f", false}}}}, {"t/e", {}}}, {"t/f"}, {}},
        {"an empty root gives nothing", {{"t", {}}}, {}, {}},
    };
    for (const auto& c : cases) {
        fake_tree tree(c.directories);
        strings unlisted;
        EXPECT_EQ(walked("t", tree, {}, &unlisted), native(c.expected)) << c.label;
        EXPECT_EQ(unlisted, native(c.unlisted)) << c.label;
    }
}

// Tasks kept until the test runs them.
struct held_tasks {
    std::vector<std::function<void()>> tasks;
    walk::runner runner()
    {
        return [this](std::function<void()> task) { tasks.push_back(std::move(task)); };
    }
    void run_all()
    {
        for (auto& task : tasks)
            task();
    }
};

// Wherever a listing is made, on the runner's thread or on the walk's own because no
// thread began it in time, the names are the same and each directory is listed once; a
// listing left for its turn is made again there, and what it gave ahead is dropped.
TEST(TreeWalk, EachDirectoryIsListedOnceOnWhicheverThreadBeginsFirstOrAgainAtItsTurn)
{
    std::vector<std::thread> threads;
    held_tasks never_in_time;
    const std::pair<const char*, walk::runner> runners[] = {
        {"no runner", {}},
        {"at once", [](std::function<void()> task) { task(); }},
        {"on threads of their own",
         [&threads](std::function<void()> task) { threads.emplace_back(std::move(task)); }},
        {"only after the walk", never_in_time.runner()},
    };
    const std::set<std::string> left_sets[] = {{}, {"t", "t/b", "t/B2/deep"}};
    for (const auto& left : left_sets)
        for (const auto& [label, runner] : runners) {
            SCOPED_TRACE(std::string(label) + (left.empty() ? "" : ", some left for their turn"));
            fake_tree tree(example, left);
            EXPECT_EQ(walked("t", tree, runner), native(example_order));
            never_in_time.run_all();
            never_in_time.tasks.clear();
            for (auto& thread : threads)
                thread.join();
            threads.clear();
            for (const auto& [directory, times] : tree.listed) {
                if (!left.count(directory)) {
                    EXPECT_EQ(times, 1) << directory;
                    continue;
                }
                EXPECT_EQ(tree.listed_at_turn[directory], 1) << directory;
                EXPECT_LE(times, 2) << directory;
            }
            EXPECT_EQ(tree.listed.size(), tree.directories.size());
        }
}

TEST(TreeWalk, AWideDirectoryIsNotListedAllAhead)
{
    fake_directories wide;
    for (int i = 0; i < 100; ++i) {
        const std::string name = std::string("d") + std::to_string(1000 + i);
        wide["t"].entries.push_back({name, true});
        wide["t/" + name].entries = {{"f", false}};
    }
    fake_tree tree(wide);
    held_tasks posted;
    walk::tree_walk walk("t", tree.steps(), posted.runner());
    ASSERT_EQ(walk.next(), native("t/d1000/f"));
    EXPECT_LT(posted.tasks.size(), 25u) << "of 100";
    std::size_t names = 1;
    while (walk.next())
        ++names;
    EXPECT_EQ(names, 100u);
    posted.run_all();
    EXPECT_EQ(tree.listed.size(), 101u);
}

}  // namespace
