// Whether this CPU can run the PMULL kernel. Built without extra instruction sets.
#include "crc24/kernels.h"

#if defined(__linux__)
#include <asm/hwcap.h>
#include <sys/auxv.h>
#endif

namespace crc24 {

bool cpu_runs_pmull()
{
#if defined(__ARM_FEATURE_AES)
    return true;  // the whole build targets CPUs that have it, as on Apple silicon
#elif defined(__linux__)
    return (getauxval(AT_HWCAP) & HWCAP_PMULL) != 0;
#else
    return false;
#endif
}

}  // namespace crc24
