// Argument preparation, before the command itself runs: splitting a command line that
// arrives as one string, and replacing wildcard arguments by the names they match.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/directories.h"

namespace startup {

// One argument as it was typed.
struct typed_argument {
    std::string text;
    bool expandable;  // false when quoting protects its wildcards
};

// The program name and the arguments after it, before any wildcard is expanded: the
// command chooses its mode from the first argument in this form.
struct typed_command {
    std::string program;
    std::vector<typed_argument> arguments;
};

// Some of a command's arguments, seen where they are.
using typed_arguments = std::span<const typed_argument>;

// Splits the raw command line of a platform that hands a process one string: program
// is copied byte for byte, command_tail is split at blanks and tabs by the quoting
// rules, and an argument whose first character is a double quote is not expandable.
// An empty program stays empty: no other string is looked at to stand in for the name.
typed_command _setuparg(const char* program, const char* command_tail);

// The vector that a shell has split, every byte taken as it is and every argument
// expandable. Without a program name the command calls itself crc24.
typed_command from_shell(int argc, const char* const* argv);

// A directory that a pattern searches and that could not be opened or listed to its end.
struct unlisted_directory {
    std::string directory;  // as the pattern gives it: empty for the current one
    int system_error;
};

struct expanded_arguments {
    std::vector<std::string> names;
    std::vector<unlisted_directory> unlisted;  // in the order met
};

// The names to check, from the arguments in order: an expandable argument that holds
// '*' or '?' and is not itself the name of an existing entry is replaced in place by
// the names of the files that it matches, in ascending byte order, or kept as typed
// when nothing matches. A directory that cannot be opened or listed to its end (one
// that does not exist aside) is told in unlisted, and the names found before that are
// kept. With wanted so, patterns match directories as well.
expanded_arguments _wildcard(typed_arguments arguments,
                             platform::pattern_matches wanted = platform::pattern_matches::files);

// The strings that _wildcard collects, in groups: one group per argument, each group
// sorted on its own and placed after the groups before it.
class argument_list {
public:
    // Its sorted place within the current group is settled when the group closes.
    void _insertarg(std::string text);
    // Adds the names of the files that entry matches, prefix kept, or entry itself when
    // there are none. Tells the directory when it could not be opened or listed to its end.
    std::optional<unlisted_directory> _expandarg(
        const std::string& entry, std::size_t first_wildcard,
        platform::pattern_matches wanted = platform::pattern_matches::files);
    // Orders the current group by unsigned bytes, equal strings in the order they came;
    // whatever is inserted next starts a new group after it.
    void close_group();
    void reserve(std::size_t strings_count) { strings.reserve(strings_count); }
    // Hands over every string and leaves the list empty.
    std::vector<std::string> release();

private:
    void sort_group();

    std::vector<std::string> strings;
    std::size_t group_start = 0;  // the index where the current group begins
};

// Writes the out-of-memory line on standard error and ends the process with status 8;
// the command installs it as the new-handler before it prepares its arguments.
[[noreturn]] void out_of_memory();

}  // namespace startup
