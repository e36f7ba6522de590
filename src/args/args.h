// Argument preparation, before the command itself runs: splitting a command line that
// arrives as one string, and replacing wildcard arguments by the names they match.
#pragma once

#include <cstddef>
#include <string_view>

namespace startup {

// An argument count and a vector of that many strings followed by a null entry.
struct arguments {
    int argc;
    char** argv;
};

// Splits the raw command line of a platform that hands a process one string: program
// is copied byte for byte as the first argument, command_tail is split at blanks and
// tabs by the quoting rules, and the result goes through _wildcard. An empty program
// stays an empty first argument and command_tail is split as usual: no other string
// is looked at to stand in for the name.
arguments _setuparg(const char* program, const char* command_tail);

// The vector that the command sees, built from argc entries of argv in order: an entry
// whose first byte is the quote mark 0x01 loses that byte and is kept as it is; any
// other entry holding '*' or '?' is replaced in place by the names of the files that
// it matches, in ascending byte order, or kept as typed when nothing matches. The
// result and its strings live until the process ends.
arguments _wildcard(int argc, char* const* argv);

// The strings that _wildcard collects, in groups: one group per entry, each group
// sorted on its own and placed after the groups before it.
class argument_list {
public:
    argument_list() = default;
    ~argument_list();
    argument_list(const argument_list&) = delete;
    argument_list& operator=(const argument_list&) = delete;

    // Takes over a string from allocate(). Its sorted place within the current group
    // is settled when the group closes.
    void _insertarg(char* string);
    // Adds the names of the files that entry matches, prefix kept, or a copy of entry
    // when there are none. first_wildcard points at entry's first '*' or '?'.
    void _expandarg(const char* entry, const char* first_wildcard);
    // Orders the current group by unsigned bytes, equal strings in the order they came;
    // whatever is inserted next starts a new group after it.
    void close_group();
    // Hands over every string in a null-terminated vector and leaves the list empty.
    arguments release();

private:
    void make_room();
    void sort_group();

    // An array rather than a chain of nodes: the vector is ready at the end, and a
    // group of many names sorts without chasing pointers.
    char** strings = nullptr;  // from allocate()
    std::size_t count = 0;
    std::size_t capacity = 0;
    std::size_t group_start = 0;  // the index where the current group begins
};

// Where argument preparation takes its memory from; tests swap it to make one fail.
extern void* (*allocation)(std::size_t size);

// Memory from allocation, or the end of the process through out_of_memory.
void* allocate(std::size_t size);
// A NUL-terminated copy of text in memory from allocate().
char* copy_of(std::string_view text);

// Writes the out-of-memory line on standard error and ends the process with status 8.
[[noreturn]] void out_of_memory();

}  // namespace startup
