// The engine's kernels, each callable on its own so that tests and benchmarks
// can hold every one of them against the bit-serial definition.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "crc24/checksum.h"

namespace crc24 {

constexpr crcword generator = 0x864CFB;  // x^24 implicit

// Each kernel runs len bytes through the register and returns the new register; any
// split of the data gives the same result.
using kernel_function = crcword (*)(crcword accum, const byte* data, std::size_t len);

crcword portable(crcword accum, const byte* data, std::size_t len);
#ifdef CRC24_X86_KERNELS
crcword pclmul(crcword accum, const byte* data, std::size_t len);
crcword vpclmul(crcword accum, const byte* data, std::size_t len);
crcword avx512(crcword accum, const byte* data, std::size_t len);

// What the CPU offers and the operating system saves across task switches.
bool cpu_runs_pclmul();
bool cpu_runs_vpclmul();
bool cpu_runs_avx512();
// The kernel to take here, which is not always the widest that runs (see x86_choice.h).
kernel_function cpu_x86_best();
#endif
#ifdef CRC24_ARM_KERNELS
crcword pmull(crcword accum, const byte* data, std::size_t len);
bool cpu_runs_pmull();
#endif

struct kernel {
    const char* name;     // as CRC24_KERNEL names it
    kernel_function run;  // null where this build lacks it
    bool usable;          // built in, and this CPU and operating system run it
    const char* needs;    // what a CPU must offer to run it
    const char* builds;   // the CPUs whose builds have it
};

// Every kernel that any build may have, plainest first; the portable one is first
// and always usable. The best that runs here is the last usable one, but for the
// 512-bit kernel on the CPUs that lower their clock for it.
std::span<const kernel> all();

// The best usable kernel, which a run takes unless told otherwise: chosen once, at the
// first call.
kernel_function best();

}  // namespace crc24
