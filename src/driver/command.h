// What the command is asked to do: the options, then the names, lists or reports.
// Options are read from the arguments as they were typed, so no name that a pattern
// yields is ever an option.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "args/args.h"

namespace driver {

enum class command_mode {
    usage,           // no argument
    help,            // --help
    version,         // --version
    version_switch,  // -v, or any option of two bytes or more starting so
    refused,         // an option that is unknown or does not fit; nothing is read
    check,           // --check REPORT...
    list,            // @LIST...
    names,           // every operand is a name
};

// How the check mode writes its verdicts.
struct check_options {
    bool quiet = false;           // -q: no OK lines
    bool status_only = false;     // --status: no verdict lines and no summaries
    bool ignore_missing = false;  // a file that does not exist gets no line
};

struct parsed_command {
    command_mode mode = command_mode::usage;
    // The arguments after the options: names, @LIST arguments or reports.
    args::typed_arguments operands;  // within the typed command, which outlives it
    check_options check;
    std::string refusal;     // for refused: the message line, without its line end
    bool recursive = false;  // -r: every name that is a directory is walked
};

// Options are the leading arguments that start with '-' and are not "-" alone; they end
// at the first other argument, or at "--", which is dropped. --help and --version win
// over every other option, and the version switch over the rest.
parsed_command parse_command(const args::typed_command& command);

// True when name is spelled as one of the options, so that typed first it would have been
// one: a hint for a name that was not found.
bool looks_like_option(std::string_view name);

}  // namespace driver
