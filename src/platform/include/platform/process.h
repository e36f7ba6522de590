// What the process is given: its command line and the CPUs it may run on.
#pragma once

#include <optional>
#include <string>

namespace platform {

// How many CPUs this process may run on, which its affinity can make fewer than the
// machine has; at least 1.
unsigned usable_cpus();

// Settles, before the first thread of a pool starts, what the C library would otherwise
// look up later by opening a file on whichever thread first needs it, outside any work
// that a run holds off while it waits for descriptors.
void settle_before_threads();

// Gives the calling thread a descriptor table of its own, holding only standard input,
// output and error: descriptors that it opens after are not in the table that the other
// threads share, whose opens and closes then do not contend with its own. Where the system
// cannot, it goes on sharing the process's table.
void keep_descriptors_to_thread();

// Whether keep_descriptors_to_thread gave the calling thread a table of its own.
bool thread_has_own_descriptors();

// True when c introduces a command-line switch on this platform.
bool is_switch_char(char c);

// The command line as the process received it in one string: the program name,
// split off by the platform's rule, and the rest, the argument string.
struct raw_command_line {
    std::string program;
    std::string arguments;
};

// No value where the process receives its arguments already split.
std::optional<raw_command_line> command_line();

}  // namespace platform
