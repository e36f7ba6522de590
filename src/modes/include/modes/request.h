// What a mode is asked to do, as the face of the command has read it from the command
// line and the environment.
#pragma once

#include <string>
#include <vector>

#include "args/args.h"
#include "crc24/kernels.h"
#include "reader/ahead_reads.h"

namespace modes {

// How a run reads its files, read once before anything is checked.
struct run_settings {
    unsigned threads;               // that read files at once
    crc24::kernel_function kernel;  // that every read runs its bytes through
    reader::io_path io = reader::io_path::threads;
};

// Whether a name, typed first, would be read as one of the command's options.
using option_test = bool (*)(const std::string& name);

// The names to checksum: files, patterns and "-", or with lists @LIST operands.
struct names_request {
    args::typed_arguments operands;  // within the typed command, which outlives it
    bool recursive = false;          // -r: every name that is a directory is walked
    bool nul_lists = false;          // -0: every list is a NUL list, whatever its first separator
    // -C: the directories entered in turn before anything is opened, each from the last.
    std::vector<std::string> directories = {};
    // For the hint on a typed name that was not found; null gives none.
    option_test spelled_as_option = nullptr;
};

// How the check mode writes its verdicts.
struct check_options {
    bool quiet = false;           // -q: no OK lines
    bool status_only = false;     // --status: no verdict lines and no summaries
    bool ignore_missing = false;  // a file that does not exist gets no line
    // --new: the directories whose files the reports must all name.
    std::vector<std::string> new_directories;
};

}  // namespace modes
