// The computing modes: a result line for each name given, or for each name in a list.
#pragma once

#include "args/args.h"
#include "driver/output.h"

// Checks the names that the arguments give, patterns expanded, or with a list-file
// argument the names in that list; returns the exit status. With recursive, every
// name that is a directory is walked, and patterns match directories too.
int compute(const startup::typed_command& command, bool list_mode, bool recursive, run_output& output);
