// The computing modes: a result line for each name given, or for each name in the lists.
#pragma once

#include <string>
#include <vector>

#include "args/args.h"
#include "driver/output.h"
#include "driver/settings.h"

namespace driver {

// Reads the names that the operands give, patterns expanded, and writes their result
// lines; returns the exit status. With recursive, every name that is a directory is
// walked, and patterns match directories too.
int compute_names(args::typed_arguments operands, bool recursive, const char* program,
                  const run_settings& settings, run_output& output);

// The same for the names in each list in turn, of the @LIST operands.
int compute_lists(args::typed_arguments lists, bool recursive, const char* program,
                  const run_settings& settings, run_output& output);

}  // namespace driver
