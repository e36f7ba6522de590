// The options' reading, before they are weighed against each other and the mode.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "args/args.h"
#include "driver/command.h"

namespace driver {

// What the options say, before they are weighed against each other.
struct options_seen {
    std::optional<command_mode> text;  // --help or --version, the first one typed
    bool version_switch = false;
    bool check = false;
    std::string wrong;       // why the first unknown or misspelled option was refused
    bool unknown = false;    // an option that names none, or more than one
    std::string check_only;  // the first option that needs --check
    std::string not_check;   // the first option that does not work with --check
    check_options asked;
    bool recursive = false;
    bool nul_lists = false;
    std::vector<std::string> directories;
};

// Reads the leading options of arguments into seen; returns where the operands start.
std::size_t read_leading_options(args::typed_arguments arguments, options_seen& seen);

// The argument in single quotes, escaped as a result line writes a name.
std::string quoted(std::string_view arg);

}  // namespace driver
