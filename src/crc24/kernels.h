// The engine's kernels, each callable on its own so that tests and benchmarks
// can hold every one of them against the bit-serial definition.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "crc24/crc24.h"

namespace crc24_kernels {

constexpr crcword generator = 0x864CFB;  // x^24 implicit

// The reading loop's block. Small enough to stay in the level-2 cache between
// the read() copy and the kernel; the benchmark baseline reads with it too.
constexpr std::size_t read_block = std::size_t{256} * 1024;

// A file that still has this much to give after its first block is read by several
// threads at once. Measured on a cached file: 8 threads read 8 MiB in 0.5 of one
// thread's time, 4 MiB in 0.85, and at 2 MiB and below they lose.
constexpr std::uint64_t split_threshold = std::uint64_t{8} << 20;
// Each thread takes the next chunk in file order, so the readers stay close together.
// One block a chunk: larger chunks were no faster and would need larger buffers.
constexpr std::uint64_t split_chunk = read_block;

// Each kernel has the contract of crc24_block.
using kernel_function = crcword (*)(crcword accum, const byte* data, std::size_t len);

crcword portable(crcword accum, const byte* data, std::size_t len);
#ifdef CRC24_X86_KERNELS
crcword pclmul(crcword accum, const byte* data, std::size_t len);
crcword vpclmul(crcword accum, const byte* data, std::size_t len);

// What the CPU offers and the operating system saves across task switches.
bool cpu_runs_pclmul();
bool cpu_runs_vpclmul();
#endif
#ifdef CRC24_ARM_KERNELS
crcword pmull(crcword accum, const byte* data, std::size_t len);
bool cpu_runs_pmull();
#endif

struct kernel {
    const char* name;
    kernel_function run;
    bool usable;        // on this CPU and operating system
    const char* needs;  // what a CPU must offer to run it
};

// Every kernel built into this program, best first; the portable one is last.
std::span<const kernel> all();

// Makes crc24_block run `run` instead of the best kernel of all(). Only before any
// thread that checks files starts.
void force(kernel_function run);

}  // namespace crc24_kernels
