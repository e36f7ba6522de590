// -C: the names that a run opens are taken from other directories, while the lists and
// reports typed on the command line stay where the command started. The process enters
// the directories once, before any thread starts, so that every open, walk and pattern
// takes its names from there as it would from the current directory.
#pragma once

#include <string>
#include <vector>

#include "modes/output.h"

#include "input_sources.h"

namespace modes {

// Makes each file among sources open from the current directory wherever the process
// goes next; false when that cannot be done, which was reported.
bool anchor_here(std::vector<input_source>& sources, run_output& output);

// Enters each directory in turn, each from the last; false when one cannot be entered,
// which was reported.
bool enter_directories(const std::vector<std::string>& directories, run_output& output);

}  // namespace modes
