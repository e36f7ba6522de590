// The settings that the environment gives a run: CRC24_THREADS, CRC24_KERNEL and CRC24_IO. Each
// is read against its rules, and a refused one is told on standard error.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "crc24/kernels.h"
#include "modes/output.h"
#include "modes/request.h"
#include "reader/ahead_reads.h"

namespace driver {

using modes::run_output;
using modes::run_settings;
using reader::io_path;

// The settings, threads first; no value when one is refused, which is then told.
std::optional<run_settings> read_settings(run_output& output);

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

struct kernel_setting {
    const crc24::kernel* kernel = nullptr;  // null: the best this CPU runs
    std::string error;                      // not empty: the setting is refused, and why
};

// Reads the value of CRC24_KERNEL, null when it is unset, against the kernel table.
// Unset, empty or "best" leaves the best; otherwise it must name a kernel that is built
// in and runs on this CPU. The error is one sentence, without the program's name or a
// line end; it quotes the value as a result line writes a name.
kernel_setting parse_kernel_setting(const char* value, std::span<const crc24::kernel> known);

struct io_setting {
    io_path path = io_path::threads;
    std::string error;  // not empty: the setting is refused, and why
};

// Reads the value of CRC24_IO, null when it is unset: "threads", "uring", or "best", which
// unset or empty is too. ring_unavailable gives why io_uring cannot be used here, or
// nothing; it is asked only for "uring", which is refused where the ring cannot be used.
// "best" takes the ring for files not in memory, and the threads where its set-up fails
// then. The error is as above.
io_setting parse_io_setting(const char* value, std::string (*ring_unavailable)());

}  // namespace driver
