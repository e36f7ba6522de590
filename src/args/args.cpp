#include "args/args.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "args/wildcard_match.h"
#include "platform/console.h"
#include "platform/directories.h"

namespace startup {

void out_of_memory()
{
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

expanded_arguments _wildcard(typed_arguments arguments, platform::pattern_matches wanted)
{
    argument_list list;
    list.reserve(arguments.size());  // at least one string an argument
    std::vector<unlisted_directory> unlisted;
    for (const auto& [text, expandable] : arguments) {
        // A name that exists as typed is that name, even where it holds a wildcard.
        const std::size_t wildcard = text.find_first_of("*?");
        if (expandable && wildcard != std::string::npos && !platform::is_existing_entry(text.c_str())) {
            if (auto failure = list._expandarg(text, wildcard, wanted))
                unlisted.push_back(std::move(*failure));
        } else {
            list._insertarg(text);
        }
        list.close_group();
    }
    return {list.release(), std::move(unlisted)};
}

void argument_list::_insertarg(std::string text)
{
    strings.push_back(std::move(text));
}

namespace {

// Keeps the names of a search that its pattern matches, by the platform's rule, and
// adds them to the list with the entry's directory in front.
class expansion final : public platform::search_results {
public:
    expansion(argument_list& list, std::string_view entry, std::size_t prefix_length)
        : list(list),
          prefix(entry.substr(0, prefix_length)),
          pattern(platform::compared_form(entry.substr(prefix_length))),
          rule(platform::search_match_rule())
    {
    }

    bool keeps(std::string_view compared) override
    {
        return rule == platform::match_rule::command_prompt ? args::command_prompt_match(pattern, compared)
                                                            : args::wildcard_match(pattern, compared);
    }

    void found(const char* name) override
    {
        std::string joined;
        joined.reserve(prefix.size() + std::strlen(name));
        list._insertarg(joined.append(prefix).append(name));
    }

    std::string_view directory() const { return prefix; }

private:
    argument_list& list;
    std::string_view prefix;
    std::string pattern;  // in the platform's compared form
    platform::match_rule rule;
};

}  // namespace

std::optional<unlisted_directory> argument_list::_expandarg(const std::string& entry,
                                                            std::size_t first_wildcard,
                                                            platform::pattern_matches wanted)
{
    const std::size_t before = strings.size();
    std::optional<unlisted_directory> failure;
    if (const auto prefix = platform::wildcard_prefix(entry, first_wildcard)) {
        expansion into(*this, entry, *prefix);
        if (const int error = platform::find_files(entry, *prefix, into, wanted))
            failure = unlisted_directory{std::string(into.directory()), error};
    }
    if (strings.size() == before)
        _insertarg(entry);
    return failure;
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

void argument_list::close_group()
{
    if (strings.size() - group_start > 1)
        sort_group();
    group_start = strings.size();
}

// A stable sort, n log n comparisons where sorting each name in as it arrives would
// cost n². The keys, taken after the prefix that the whole group shares, keep most
// comparisons inside one compact array instead of reaching into every string.
void argument_list::sort_group()
{
    std::string* const group = strings.data() + group_start;
    const std::size_t size = strings.size() - group_start;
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

std::vector<std::string> argument_list::release()
{
    group_start = 0;
    return std::exchange(strings, {});
}

}  // namespace startup
