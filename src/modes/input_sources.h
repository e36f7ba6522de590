// Where the names, lists and reports of a run come from: files, or standard input for
// a "-" as it was typed. A "-" that a list or a pattern yields is the file named "-".
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "args/args.h"
#include "modes/output.h"
#include "platform/directories.h"
#include "platform/files.h"

namespace modes {

struct input_source {
    std::string name;  // as it is shown
    bool standard_input;
    std::string path = {};  // where it opens, when that is not its name
};

// The operands as typed, and the names that each pattern among them gave instead of
// itself: an operand that is no pattern is its own name, and is not copied ahead.
struct expanded_operands {
    struct replaced_operand {
        std::size_t at;  // its place among the operands
        std::vector<std::string> names;
    };
    args::typed_arguments operands;
    std::vector<replaced_operand> replaced;  // in the order of the operands
};

// Every operand but "-" expanded as a file name, patterns matching what wanted says.
// every_directory_listed becomes false when a listing broke off, which was reported.
expanded_operands expand_operands(args::typed_arguments operands, bool& every_directory_listed,
                                  run_output& output,
                                  platform::pattern_matches wanted = platform::pattern_matches::files);

// Hands each name over to name and calls standard_input at each "-", in order.
void hand_over(expanded_operands& expanded, const std::function<void(std::string)>& name,
               const std::function<void()>& standard_input);

// The list files of @LIST operands: "@-" is standard input, and every other one names
// its file as it stands, never expanded.
std::vector<input_source> list_sources(args::typed_arguments operands);

// False when it cannot be opened, and file.system_error() tells why.
bool open_source(const input_source& source, platform::input_file& file);

}  // namespace modes
