// How the command reads one named file. At its turn a file is read on the calling
// thread, as one thread reads it. Ahead of its turn, only a regular file on a file system
// where reading has no side effects is read, and of a spinning disk only what is in
// memory; a name that names nothing gets its error at once, and a file that fails there
// for any other reason is read again at its turn.
#pragma once

#include "driver/ordered_reads.h"
#include "crc24/kernels.h"
#include "platform/files.h"

#include "work_ahead.h"

namespace driver {

// The reads of one run, and what they share: what is learnt of the devices, and the gate
// of the run's work ahead, which the run owns. Outlives the window that uses its steps.
class file_reads {
public:
    file_reads(work_ahead& ahead, crc24::kernel_function kernel) : ahead(ahead), kernel(kernel) {}
    read_steps steps();

private:
    work_ahead& ahead;
    const crc24::kernel_function kernel;
    platform::device_facts devices;
};

}  // namespace driver
