// Argument preparation, before the command itself runs: splitting a command line that
// arrives as one string, and replacing wildcard arguments by the names they match.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/directories.h"

namespace args {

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

// What a pattern stands for.
struct expansion {
    // The names of the entries that it matches, prefix kept, in ascending byte order, or
    // the pattern as typed when nothing matches.
    std::vector<std::string> names;
    // The directory that it searches, when that could not be opened or listed to its end
    // (one that does not exist aside); the names found before that are kept.
    std::optional<unlisted_directory> unlisted;
};

// What one argument stands for when it is a pattern: an expandable argument that holds
// '*' or '?' and is not itself the name of an existing entry. No value for any other
// argument, which stands for itself and is not copied. With wanted so, patterns match
// directories as well.
std::optional<expansion> _wildcard(const typed_argument& argument,
                                   platform::pattern_matches wanted = platform::pattern_matches::files);

// Orders names by unsigned bytes, as _wildcard orders the names of a pattern.
void order_names(std::vector<std::string>& names);

// Writes the out-of-memory line on standard error and ends the process with status 8;
// the command installs it as the new-handler before it prepares its arguments. Inside
// platform::with_memory it throws std::bad_alloc instead, and outside it first lets the
// allocation try again once with the memory that platform::with_memory set aside.
void out_of_memory();

}  // namespace args
