#include "args/args.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "args/wildcard_match.h"
#include "platform/console.h"
#include "platform/directories.h"
#include "platform/memory.h"

namespace args {

void out_of_memory()
{
    // What a run can go on without is made under with_memory: only that allocation fails.
    if (platform::allocations_may_fail())
        throw std::bad_alloc();
    // What was set aside for this: the allocation tries again with it.
    if (platform::take_back_memory())
        return;
    platform::write(platform::console::err, "crc24: out of memory\n");
    std::_Exit(8);
}

namespace {

// Reads a command line by the quoting rules.
class splitter {
public:
    std::vector<typed_argument> split(const char* line)
    {
        for (const char* p = line; *p;) {
            if ((*p == ' ' || *p == '\t') && !in_quotes) {
                in_argument = false;
                ++p;
            } else if (*p == '"') {
                open(false);
                in_quotes = !in_quotes;
                ++p;
            } else if (*p == '\\') {
                open(true);
                p = backslashes(p);
            } else {
                open(true);
                put(*p++);
            }
        }
        return std::move(found);  // an unterminated quote runs to the end of the line
    }

private:
    // Writes a run of backslashes and returns where reading goes on. Only a run that
    // precedes a double quote is halved, and an odd one then makes the quote literal.
    const char* backslashes(const char* run)
    {
        const std::size_t n = std::strspn(run, "\\");
        const char* after = run + n;
        if (*after != '"') {
            put('\\', n);
            return after;
        }
        put('\\', n / 2);
        if (n % 2 == 0)
            return after;  // the quote opens or closes quoting as usual
        put('"');
        return after + 1;
    }

    // Only the first character of an argument decides whether it may be expanded.
    void open(bool expandable)
    {
        if (in_argument)
            return;
        in_argument = true;
        found.push_back({{}, expandable});
    }

    void put(char c, std::size_t times = 1) { found.back().text.append(times, c); }

    std::vector<typed_argument> found;
    bool in_argument = false;
    bool in_quotes = false;
};

}  // namespace

typed_command _setuparg(const char* program, const char* command_tail)
{
    return {program, splitter().split(command_tail)};
}

typed_command from_shell(int argc, const char* const* argv)
{
    typed_command command{argc > 0 && argv[0] ? argv[0] : "crc24", {}};
    command.arguments.reserve(argc > 1 ? static_cast<std::size_t>(argc - 1) : 0);
    for (int i = 1; i < argc; ++i)
        command.arguments.push_back({argv[i], true});
    return command;
}

namespace {

// Keeps the names of a search that its pattern matches, by the platform's rule, with
// the entry's directory in front.
class pattern_search final : public platform::search_results {
public:
    pattern_search(std::vector<std::string>& names, std::string_view entry, std::size_t prefix_length)
        : names(names),
          prefix(entry.substr(0, prefix_length)),
          pattern(platform::compared_form(entry.substr(prefix_length))),
          rule(platform::search_match_rule())
    {
    }

    bool keeps(std::string_view compared) override
    {
        return rule == platform::match_rule::command_prompt ? command_prompt_match(pattern, compared)
                                                            : wildcard_match(pattern, compared);
    }

    void found(const char* name) override
    {
        std::string joined;
        joined.reserve(prefix.size() + std::strlen(name));
        names.push_back(joined.append(prefix).append(name));
    }

    std::string_view directory() const { return prefix; }

private:
    std::vector<std::string>& names;
    std::string_view prefix;
    std::string pattern;  // in the platform's compared form
    platform::match_rule rule;
};

// The names of the entries that entry, a pattern, matches, or entry itself when there are none.
expansion _expandarg(const std::string& entry, std::size_t first_wildcard, platform::pattern_matches wanted)
{
    expansion expanded;
    if (const auto prefix = platform::wildcard_prefix(entry, first_wildcard)) {
        pattern_search search(expanded.names, entry, *prefix);
        if (const int error = platform::find_files(entry, *prefix, search, wanted))
            expanded.unlisted = unlisted_directory{std::string(search.directory()), error};
    }
    if (expanded.names.empty())
        expanded.names.push_back(entry);
    else
        order_names(expanded.names);
    return expanded;
}

}  // namespace

std::optional<expansion> _wildcard(const typed_argument& argument, platform::pattern_matches wanted)
{
    const auto& [text, expandable] = argument;
    // A name that exists as typed is that name, even where it holds a wildcard.
    const std::size_t wildcard = text.find_first_of("*?");
    if (!expandable || wildcard == std::string::npos || platform::is_existing_entry(text.c_str()))
        return std::nullopt;
    return _expandarg(text, wildcard, wanted);
}

namespace {

// How many leading bytes text shares with first, at most limit.
std::size_t shared_length(const std::string& first, const std::string& text, std::size_t limit)
{
    std::size_t n = 0;
    while (n < limit && n < text.size() && first[n] == text[n])
        ++n;
    return n;
}

// Eight bytes from text + offset as one big-endian number, zeros past the end: two
// keys that differ order their strings as a byte-wise comparison would.
std::uint64_t sort_key(const std::string& text, std::size_t offset)
{
    std::uint64_t key = 0;
    for (std::size_t i = offset; i < offset + 8; ++i)
        key = key << 8 | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0u);
    return key;
}

struct sort_entry {
    std::uint64_t key;
    std::size_t from;  // where the string stands before the sort
};

// Puts the string that entries[i] names at place i, one cycle of the order at a time,
// so that the strings need no second array.
void reorder(std::string* group, std::vector<sort_entry>& entries)
{
    for (std::size_t start = 0; start < entries.size(); ++start) {
        if (entries[start].from == start)
            continue;
        std::string held = std::move(group[start]);
        std::size_t at = start;
        while (entries[at].from != start) {
            const std::size_t from = entries[at].from;
            group[at] = std::move(group[from]);
            entries[at].from = at;
            at = from;
        }
        group[at] = std::move(held);
        entries[at].from = at;
    }
}

}  // namespace

// A stable sort, n log n comparisons where sorting each name in as it arrives would
// cost n². The keys, taken after the prefix that all names share, keep most
// comparisons inside one compact array instead of reaching into every string.
void order_names(std::vector<std::string>& names)
{
    if (names.size() < 2)
        return;
    std::string* const group = names.data();
    const std::size_t size = names.size();
    std::size_t prefix = group[0].size();
    for (std::size_t i = 1; i < size; ++i)
        prefix = shared_length(group[0], group[i], prefix);

    std::vector<sort_entry> entries;
    entries.reserve(size);
    for (std::size_t i = 0; i < size; ++i)
        entries.push_back({sort_key(group[i], prefix), i});
    std::stable_sort(
        entries.begin(), entries.end(), [group, prefix](const sort_entry& a, const sort_entry& b) {
            return a.key != b.key
                       ? a.key < b.key
                       : group[a.from].compare(prefix, std::string::npos, group[b.from], prefix) < 0;
        });
    reorder(group, entries);
}

}  // namespace args
