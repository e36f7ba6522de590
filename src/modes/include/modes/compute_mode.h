// The computing modes: a result line for each name given, or for each name in the lists.
#pragma once

#include <string>
#include <vector>

#include "modes/output.h"
#include "modes/request.h"

namespace modes {

// Reads the names that the operands give, patterns expanded, and writes their result
// lines; returns the exit status. With recursive, every name that is a directory is
// walked, and patterns match directories too. The names are taken from the command's
// directories, entered first.
int compute_names(const names_request& command, const char* program, const run_settings& settings,
                  run_output& output);

// The same for the names in each list in turn, of the @LIST operands, which are opened
// from where the command started.
int compute_lists(const names_request& command, const char* program, const run_settings& settings,
                  run_output& output);

}  // namespace modes
