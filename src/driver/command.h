// What the command is asked to do. The mode comes from the first argument as it was
// typed, so no name that a pattern yields is ever a switch.
#pragma once

#include "args/args.h"

enum class command_mode {
    usage,           // no argument
    help,            // --help
    version,         // --version
    version_switch,  // -v, or any first argument of two bytes or more starting so
    check,           // --check REPORT...
    list,            // @LIST; later arguments are ignored
    names,           // every argument is a name
};

command_mode mode_of(const startup::typed_command& command);
