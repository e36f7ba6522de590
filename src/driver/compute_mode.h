// The computing modes: a result line for each name given, or for each name in the lists.
#pragma once

#include <string>
#include <vector>

#include "args/args.h"
#include "driver/output.h"
#include "driver/settings.h"

// Checks the names that the operands give, patterns expanded, or in list mode the names
// in each list in turn; returns the exit status. With recursive, every name that is a
// directory is walked, and patterns match directories too.
int compute(args::typed_arguments operands, bool list_mode, bool recursive, const char* program,
            const run_settings& settings, run_output& output);
