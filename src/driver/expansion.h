// Wildcard arguments replaced by the names they match, for the command.
#pragma once

#include <vector>

#include "args/args.h"
#include "driver/output.h"

// The names of the arguments, patterns expanded to what wanted says. Every directory
// that a pattern could not list gets a line on standard error; all_listed becomes
// false then.
std::vector<std::string> expand_names(startup::typed_arguments arguments, platform::pattern_matches wanted,
                                      bool& all_listed, run_output& output);
