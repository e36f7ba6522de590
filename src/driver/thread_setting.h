// How many threads the command uses: the CRC24_THREADS setting and the default.
#pragma once

#include <optional>
#include <string>

struct thread_setting {
    std::optional<unsigned> threads;  // no value: the default
    std::string error;                // not empty: the setting is refused, and why
};

// Reads the value of CRC24_THREADS, null when it is unset. Unset or empty leaves the
// default; otherwise it must be a whole number from 1 to 1024 in plain decimal digits.
// The error is one sentence, without the program's name or a line end; it quotes the
// value as a result line writes a name, so that no control in it reaches the terminal.
thread_setting parse_thread_setting(const char* value);

// The thread count when none is set, for a process that may run on usable_cpus CPUs:
// one a CPU from three CPUs on, up to the count past which more threads stop making
// reads faster; on fewer, one.
unsigned default_threads(unsigned usable_cpus);
