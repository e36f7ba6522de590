// What the command is asked to do: the options, then the names, lists or reports.
// Options are read from the arguments as they were typed, so no name that a pattern
// yields is ever an option.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "args/args.h"
#include "modes/request.h"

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

using modes::check_options;

struct parsed_command {
    command_mode mode = command_mode::usage;
    // The arguments after the options: names, @LIST arguments or reports.
    args::typed_arguments operands;  // within the typed command, which outlives it
    check_options check;
    std::string refusal;     // for refused: the message line, without its line end
    bool recursive = false;  // -r: every name that is a directory is walked
    // -C: the directories entered in turn before anything is opened, each from the last.
    std::vector<std::string> directories = {};
    bool nul_lists = false;  // -0: every list is a NUL list, whatever its first separator
};

// Options are the leading arguments that start with '-' and are not "-" alone; they end
// at the first other argument, or at "--", which is dropped. Short options bundle, and one
// that takes a value takes the rest of its argument or the next argument; a long option
// may be shortened to any prefix that no other shares, and takes its value after '=' or as
// the next argument. --help and --version win over every other option, and the version
// switch over the rest.
parsed_command parse_command(const args::typed_command& command);

// True when name, typed first, would be read as one of the options (its value aside):
// a name spelled so most likely stands where an option was meant.
bool looks_like_option(const std::string& name);

}  // namespace driver
